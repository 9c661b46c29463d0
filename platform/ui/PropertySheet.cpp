/*
 * Runs a set of dialog pages behind one tab control, either as a plain child window or inside a
 * modal dialog with buttons. Sheet and page talk through WM_NOTIFY: the sheet sends a PSN_ code,
 * and the page's WindowProc turns it into a virtual call whose answer travels back as the message
 * result. A page change has two halves: the page being left agrees first (in SetActivePage, or at
 * TCN_SELCHANGING for a click on a tab), then Switch makes, asks and shows the next one. Page
 * windows are made late, so a page without a window is passed over when the sheet applies or
 * cancels.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/ui/Gdi.h"

#include <algorithm>

using namespace platform::ui;

// ---------------------------------------------------------------- page

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId) {}

void CPropertyPage::SetModified(bool changed)
{
    // The mark is set before the call, because UpdateApplyNow reads the marks of the pages to
    // decide about the button.
    modified = changed;
    if (sheet)
        sheet->UpdateApplyNow();
}

// Reads the caption from the template, not from a window, so a tab has its text before its page is
// made. Without resources or a matching template the text is empty.
std::wstring CPropertyPage::GetTemplateCaption() const
{
    const ResourceFile* res = GetResources();
    const DialogTemplate* t = res ? res->FindDialog(GetTemplateId()) : nullptr;
    return t ? t->caption : std::wstring();
}

bool CPropertyPage::OnApply()
{
    // Cleared directly and not through SetModified: the sheet's Apply re-evaluates the button
    // once, after the last page agreed. An override that neither calls this nor clears the mark
    // leaves Apply enabled.
    modified = false;
    return true;
}

LRESULT CPropertyPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY && sheet && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // Only notifications sent by the sheet itself are translated; those of the page's own
        // controls go on to CDialog.
        if (hdr->hwndFrom == sheet->GetSafeHwnd()) {
            switch (hdr->code) {
            case PSN_SETACTIVE:
                // Activation has its own pair of answers, 0 and -1, unlike the PSNRET_ values of
                // the others; Switch takes anything but 0 as a refusal.
                return OnSetActive() ? 0 : -1;
            case PSN_KILLACTIVE:
                return OnKillActive() ? PSNRET_NOERROR : PSNRET_INVALID;
            case PSN_APPLY:
                return OnApply() ? PSNRET_NOERROR : PSNRET_INVALID;
            case PSN_RESET:
                OnReset();
                return 0;
            default:
                break;
            }
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

// ---------------------------------------------------------------- modal frame

// The dialog a modal sheet runs in: the sheet above a row of OK, Cancel, Apply.
class SheetFrame : public CDialog {
public:
    explicit SheetFrame(CPropertySheet& s, CWnd* parent) : CDialog(0, parent), sheet(s)
    {
        t.caption = L"";
        t.style = WS_CAPTION | WS_SYSMENU;
        // The sizes and the zero button positions are provisional: OnInitDialog measures the sheet
        // and the buttons and lays out the frame again.
        t.cx = 100;
        t.cy = 60;
        t.controls = {
            {"Button", IDOK, 0, 0, 50, 14, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"Button", IDCANCEL, 0, 0, 50, 14, L"キャンセル", WS_TABSTOP},
            {"Button", ID_APPLY_NOW, 0, 0, 50, 14, L"適用(&A)", WS_TABSTOP},
        };
        UseTemplate(&t);
    }
    void SetCaption(const std::wstring& c) { t.caption = c; }

protected:
    bool OnInitDialog() override
    {
        if (!sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP))
            return false;
        RECT s{}, button{};
        sheet.GetClientRect(&s);
        GetDlgItem(IDOK)->GetClientRect(&button);
        const int bw = button.right, bh = button.bottom, gap = CPropertySheet::kMargin;
        // The frame is as wide as the sheet, but never too narrow for three buttons: with buttons
        // 75 wide and a gap of 7 the least is 3 * 82 + 7 = 253. The buttons need no gap above
        // them, as the sheet ends in a margin of its own.
        const int width = std::max<int>(s.right, 3 * (bw + gap) + gap), height = s.bottom + bh + gap;
        RECT outer{}, inner{};
        GetWindowRect(&outer);
        GetClientRect(&inner);
        // MoveWindow takes the outer size, so what caption and borders add to the client area is
        // measured and added.
        const int extraW = (outer.right - outer.left) - inner.right, extraH = (outer.bottom - outer.top) - inner.bottom;
        MoveWindow(RECT{outer.left, outer.top, outer.left + width + extraW, outer.top + height + extraH}, false);
        const bool noApply = (sheet.m_psh.dwFlags & PSH_NOAPPLYNOW) != 0;
        // Placed from the right: at width 253 Apply stands at 171, Cancel at 89, OK at 7. A hidden
        // Apply does not advance x, so Cancel takes the rightmost place.
        int x = width - gap - bw;
        for (UINT id : {ID_APPLY_NOW, static_cast<UINT>(IDCANCEL), static_cast<UINT>(IDOK)}) {
            CWnd* b = GetDlgItem(id);
            if (id == ID_APPLY_NOW && noApply) {
                b->ShowWindow(false);
                continue;
            }
            b->MoveWindow(RECT{x, s.bottom, x + bw, s.bottom + bh}, false);
            x -= bw + gap;
        }
        sheet.UpdateApplyNow();
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == ID_APPLY_NOW) {
            sheet.Apply();
            return true;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnOK() override
    {
        if (sheet.Apply())
            EndDialog(IDOK);
    }
    void OnCancel() override
    {
        // Pages never opened have nothing to take back and are skipped. The notification is built
        // here because the sheet's NotifyPage is private; it goes out before EndDialog, while the
        // pages still have their windows.
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            CPropertyPage* p = sheet.GetPage(i);
            if (p->GetSafeHwnd()) {
                PSHNOTIFY n;
                n.hdr = NMHDR{sheet.GetSafeHwnd(), 0, PSN_RESET};
                p->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
            }
        }
        EndDialog(IDCANCEL);
    }

private:
    CPropertySheet& sheet;
    DialogTemplate t;
};

// ---------------------------------------------------------------- sheet

CPropertySheet::CPropertySheet(const std::wstring& c, CWnd* parent, UINT selectPage)
    : caption(c), parentWnd(parent), startPage(selectPage)
{
}

// The sheet does not own its pages, but it writes to each one here, so they must still exist when
// it is destroyed. Afterwards a page's SetModified no longer reaches for the sheet.
CPropertySheet::~CPropertySheet()
{
    for (CPropertyPage* p : pages)
        p->sheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // Null and repeated pages are ignored, so the list holds neither and an index names exactly
    // one page. Tabs are appended in the same order, which keeps tab index and page index equal.
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->sheet = this;
    pages.push_back(page);
    if (tab.GetSafeHwnd())
        tab.InsertItem(GetPageCount() - 1, page->GetTemplateCaption());
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    const auto it = std::find(pages.begin(), pages.end(), page);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

CTabCtrl* CPropertySheet::GetTabControl() const { return tab.GetSafeHwnd() ? const_cast<CTabCtrl*>(&tab) : nullptr; }

SIZE CPropertySheet::LargestPage() const
{
    // Measured from the templates, since most pages have no window yet, each in the units of its
    // own font. Width and height grow separately: pages of 200x100 and 150x180 give 200x180.
    SIZE size{0, 0};
    const ResourceFile* res = GetResources();
    for (const CPropertyPage* p : pages) {
        const DialogTemplate* t = res ? res->FindDialog(p->GetTemplateId()) : nullptr;
        if (!t)
            continue;
        const RECT r = DialogUnitsToPixels(0, 0, t->cx, t->cy, DialogBaseUnits(t->fontFace, t->pointSize));
        size.cx = std::max<LONG>(size.cx, r.right);
        size.cy = std::max<LONG>(size.cy, r.bottom);
    }
    return size;
}

bool CPropertySheet::Create(CWnd* parent, DWORD style, DWORD)
{
    if (GetSafeHwnd() || pages.empty())
        return false;
    if (parent)
        parentWnd = parent;
    const SIZE page = LargestPage();
    // The sheet holds controls and is none itself: Tab goes to its tab row
    // and the shown page's controls, never to the sheet.
    if (!CWnd::Create(parentWnd, RECT{0, 0, page.cx + 4 * kMargin, page.cy + 4 * kMargin}, 0, caption,
                      style & ~(WS_VISIBLE | WS_TABSTOP)))
        return false;
    if (!tab.Create(WS_VISIBLE | WS_TABSTOP, RECT{kMargin, kMargin, kMargin + 100, kMargin + 100}, this,
                    AFX_IDC_TAB_CONTROL))
        return false;
    // The tabs must exist before the row is measured: the rectangle of item 0 supplies the row's
    // height.
    for (int i = 0; i < GetPageCount(); ++i)
        tab.InsertItem(i, pages[static_cast<std::size_t>(i)]->GetTemplateCaption());
    RECT row{0, 0, 0, 0};
    tab.SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    // For pages of 300x200 and a row ending at 22, the tab control becomes 314x236 and the sheet
    // 328x250; GetPageRect then gives back 300x200.
    const int w = page.cx + 2 * kMargin, h = page.cy + row.bottom + 2 * kMargin;
    tab.MoveWindow(RECT{kMargin, kMargin, kMargin + w, kMargin + h}, false);
    RECT r{0, 0, w + 2 * kMargin, h + 2 * kMargin};
    MoveWindow(r, false);
    // Done while the sheet is still hidden, so the first page is in place before anything shows.
    // If that page refuses, the sheet is still created, with no active page.
    SetActivePage(std::min<int>(static_cast<int>(startPage), GetPageCount() - 1));
    if (style & WS_VISIBLE)
        ShowWindow(true);
    return true;
}

RECT CPropertySheet::GetPageRect() const
{
    RECT t{0, 0, 0, 0};
    if (!tab.GetSafeHwnd())
        return t;
    // Goes through screen coordinates to find where the tab control stands now, so a moved tab
    // control takes the page area along.
    tab.GetWindowRect(&t);
    POINT a{t.left, t.top}, b{t.right, t.bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    RECT row{0, 0, 0, 0};
    const_cast<CTabCtrl&>(tab).SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    return RECT{a.x + kMargin, a.y + row.bottom + kMargin, b.x - kMargin, b.y - kMargin};
}

void CPropertySheet::PlacePage(CPropertyPage* page) { page->MoveWindow(GetPageRect(), false); }

bool CPropertySheet::CreatePageWindow(CPropertyPage* page)
{
    if (page->GetSafeHwnd())
        return true;
    if (!page->Create(page->GetTemplateId(), this) || !page->GetSafeHwnd())
        return false;
    page->ShowWindow(false);
    return true;
}

LRESULT CPropertySheet::NotifyPage(CPropertyPage* page, UINT code)
{
    PSHNOTIFY n;
    n.hdr = NMHDR{GetSafeHwnd(), 0, code};
    return page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

bool CPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return false;
    // Before the sheet has a window the index is only remembered, for Create to use.
    if (!GetSafeHwnd()) {
        startPage = static_cast<UINT>(index);
        return true;
    }
    CPropertyPage* current = GetActivePage();
    // Choosing the active page again asks nobody; Switch then just places and shows it once more.
    if (index != active && current && current->GetSafeHwnd() && NotifyPage(current, PSN_KILLACTIVE) != PSNRET_NOERROR)
        return false;
    return Switch(index);
}

// Shows the page once the page being left has agreed.
bool CPropertySheet::Switch(int index)
{
    CPropertyPage* next = GetPage(index);
    CPropertyPage* current = GetActivePage();
    // The next page is made and asked while the current one is still showing, so a refusal leaves
    // the sheet as it was. The tab selection is put back because a click has already moved it.
    if (!next || (index != active && (!CreatePageWindow(next) || NotifyPage(next, PSN_SETACTIVE) != 0))) {
        tab.SetCurSel(active);
        return false;
    }
    if (current && current != next && current->GetSafeHwnd())
        current->ShowWindow(false);
    active = index;
    tab.SetCurSel(index);
    PlacePage(next);
    next->ShowWindow(true);
    return true;
}

bool CPropertySheet::Apply()
{
    CPropertyPage* current = GetActivePage();
    // Asked first because the default OnKillActive moves the controls' data into the page, where
    // OnApply expects it.
    if (current && current->GetSafeHwnd() && NotifyPage(current, PSN_KILLACTIVE) != PSNRET_NOERROR)
        return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* p = GetPage(i);
        if (p->GetSafeHwnd() && NotifyPage(p, PSN_APPLY) != PSNRET_NOERROR) {
            // Switch and not SetActivePage: the current page has already agreed to be left. If
            // page 1 of three refuses, page 0 has been applied and page 2 is not asked.
            Switch(i);
            return false;
        }
    }
    UpdateApplyNow();
    return true;
}

void CPropertySheet::UpdateApplyNow()
{
    CWnd* owner = GetParent();
    // Only DoModal sets frame, so a modeless sheet leaves its owner's controls alone.
    CWnd* button = frame && owner ? owner->GetDlgItem(ID_APPLY_NOW) : nullptr;
    if (!button)
        return;
    const bool any = std::any_of(pages.begin(), pages.end(), [](const CPropertyPage* p) { return p->IsModified(); });
    button->EnableWindow(any);
}

INT_PTR CPropertySheet::DoModal()
{
    if (GetSafeHwnd() || pages.empty())
        return -1;
    SheetFrame f(*this, parentWnd);
    f.SetCaption(caption);
    frame = &f;
    const INT_PTR r = f.DoModal();
    frame = nullptr;
    // Resets the active index with the frame gone, so the next run opens at startPage again,
    // whatever page was showing last.
    active = -1;
    return r;
}

bool CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->hwndFrom == tab.GetSafeHwnd()) {
        // A result of 1 stops the tab control from changing its selection, so TCN_SELCHANGE
        // follows only after consent.
        if (hdr->code == TCN_SELCHANGING) {
            CPropertyPage* current = GetActivePage();
            const bool refuse =
                current && current->GetSafeHwnd() && NotifyPage(current, PSN_KILLACTIVE) != PSNRET_NOERROR;
            *result = refuse ? 1 : 0;
            return true;
        }
        if (hdr->code == TCN_SELCHANGE) {
            Switch(tab.GetCurSel()); // the page being left has already agreed
            *result = 0;
            return true;
        }
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

bool CPropertySheet::OnEraseBkgnd(CDC* dc)
{
    RECT r{};
    GetClientRect(&r);
    dc->FillSolidRect(r, 0xF0F0F0);
    return true;
}
