#include "ui/Control/InPlaceEdit.h"

#include <algorithm>

namespace Control {

CInPlaceEdit::CInPlaceEdit(int itemIndex, int subItemIndex, const std::wstring& text)
    : item(itemIndex), subItem(subItemIndex), startText(text)
{
}

CInPlaceEdit::~CInPlaceEdit() { *alive = false; }

// Enter and Escape end the edit here, before the dialog around the list
// could take them for its default button or for Cancel.
bool CInPlaceEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // The key's character, as translating the key would make it (the edit does nothing with the key itself).
        SendMessage(WM_CHAR, static_cast<WPARAM>(msg->wParam == VK_RETURN ? 13 : 27), msg->lParam);
        return true;
    }
    return CEdit::PreTranslateMessage(msg);
}

LRESULT CInPlaceEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
        if (r != -1)
            Start();
        return r;
    }
    case WM_KILLFOCUS: {
        const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
        EndEdit(); // the object is gone afterwards
        return r;
    }
    default:
        return CEdit::WindowProc(msg, wParam, lParam);
    }
}

// The editor shows the list's font: a control takes its parent's font.
void CInPlaceEdit::Start()
{
    SetWindowText(startText);
    SetFocus();
    SetSel(0, -1);
}

void CInPlaceEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == 27 || ch == 13) {
        cancelled = ch == 27;
        if (CWnd* list = GetParent())
            list->SetFocus(); // ends the edit
        return;
    }
    typed = true;
    CEdit::OnChar(ch, repeat, flags);
}

bool CInPlaceEdit::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The edit changes its text after the character message: widen on the change it reports.
    if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && typed) {
        typed = false;
        WidenToText();
    }
    return CEdit::OnChildNotify(msg, wParam, lParam, result);
}

void CInPlaceEdit::WidenToText()
{
    CWnd* list = GetParent();
    if (!list)
        return;
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    const int width = static_cast<int>(measure.GetTextExtent(GetWindowText()).cx);
    RECT rect;
    GetWindowRect(&rect);
    POINT topLeft{rect.left, rect.top}, bottomRight{rect.right, rect.bottom};
    list->ScreenToClient(&topLeft);
    list->ScreenToClient(&bottomRight);
    rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    if (rect.right - rect.left >= width + 5)
        return;
    RECT client;
    list->GetClientRect(&client);
    rect.right = std::min<LONG>(rect.left + width + 5, client.right);
    MoveWindow(rect);
}

void CInPlaceEdit::EndEdit()
{
    CWnd* list = GetParent();
    CWnd* owner = list ? list->GetParent() : nullptr;
    if (owner) {
        std::wstring text = GetWindowText();
        NMLVDISPINFOW nm;
        nm.hdr.hwndFrom = list->GetSafeHwnd();
        nm.hdr.idFrom = GetDlgCtrlID();
        nm.hdr.code = LVN_ENDLABELEDITW;
        nm.item.mask = LVIF_TEXT;
        nm.item.iItem = item;
        nm.item.iSubItem = subItem;
        nm.item.pszText = cancelled ? nullptr : text.data();
        nm.item.cchTextMax = static_cast<int>(text.size());
        const auto keep = alive;
        owner->SendMessage(WM_NOTIFY, list->GetDlgCtrlID(), reinterpret_cast<LPARAM>(&nm));
        if (!*keep)
            return;
    }
    DestroyWindow();
}

void CInPlaceEdit::PostNcDestroy() { delete this; }

} // namespace Control
