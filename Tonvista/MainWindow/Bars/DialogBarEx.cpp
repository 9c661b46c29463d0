/*
 * Builds a bar from a dialog template, fills its empty combo boxes from the template's texts, and
 * passes scroll messages to a bound handler before the base class sees them.
 */
#include "MainWindow/Bars/DialogBarEx.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Resource.h"

#include <string>

namespace Dialog {

namespace {

void FillListFromText(CWnd& combo, const std::wstring& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring item = text.substr(start, end - start);
        if (!item.empty() && item.back() == L'\r')
            item.pop_back();
        combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        // Steps over the newline. "A\r\nB" gives "A" and "B"; after B, start is past the end and
        // the loop stops. An empty line between others becomes an empty item.
        start = end + 1;
    }
}

} // namespace

bool CDialogBarAdapter::Create(CWnd* parent, UINT templateId, DWORD style, UINT id)
{
    if (!CDialogBar::Create(parent, templateId, style, id))
        return false;
    const platform::ui::ResourceFile* res = platform::ui::GetResources();
    const platform::ui::DialogTemplate* t = res ? res->FindDialog(templateId) : nullptr;
    // The bar itself exists by now; without a template there are only no lists to fill, so this is
    // still success.
    if (!t)
        return true;
    for (const platform::ui::ControlTemplate& c : t->controls) {
        if (c.className != "ComboBox" || c.text.empty())
            continue;
        CWnd* combo = GetDlgItem(c.id);
        // A list that already has items is left alone, so nothing is doubled.
        if (combo && combo->SendMessage(CB_GETCOUNT) == 0)
            FillListFromText(*combo, c.text);
    }
    return true;
}

CDialogBarEx::~CDialogBarEx()
{
    // The handler goes first: it may point into an owner that is being destroyed.
    vScrollHandler.clear();
}

void CDialogBarEx::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    // Calling an empty boost::function throws.
    if (vScrollHandler)
        vScrollHandler(code, pos, scrollBar);
    CDialogBarExBase::OnVScroll(code, pos, scrollBar);
}

} // namespace Dialog
