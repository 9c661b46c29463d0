/*
 * Shows the settings as a set of pages chosen from a tree, and moves values between three places:
 * the live settings, the edits on the pages and two snapshots. Edits are collected into a copy and
 * reach the live settings through ApplySettings, which tells the owner, saves and refreshes the
 * pages. Loading a file or restoring a snapshot changes the pages alone, so the user still has to
 * apply. The tab control of the inner sheet is hidden but stays the source of the page captions
 * and the order of the tree.
 */
#include "Options/OptionDlg.h"

#include "ChildTools/WorkFiles.h"
#include "Options/OptionPages.h"
#include "Options/OptionResources.h"
#include "common/GenericUtility/AppUtility.h"
#include "ui/Dialog/FileDialogEx.h"

#include <filesystem>

namespace Dialog {

namespace {

constexpr UINT kTree = 1380, kFrame = 1076, kSaveFile = 1077, kLoadFile = 1078;
constexpr UINT kQuickSave = 1389, kQuickLoad = 1390, kUndoApply = 1391, kApply = 1079, kRevert = 1080;
constexpr const char* kIniFilter = "ini Files (*.ini)|*.ini|All Files (*.*)|*.*||";

// Gives the window's rectangle in the parent's client coordinates, the ones MoveWindow expects for
// a child.
RECT RectIn(CWnd& wnd, CWnd& parent)
{
    RECT r{};
    wnd.GetWindowRect(&r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    parent.ScreenToClient(&a);
    parent.ScreenToClient(&b);
    return RECT{a.x, a.y, b.x, b.y};
}

// Shifts a control by dx and dy; growBottom moves its lower edge further, making it taller. A null
// control is skipped, so GetDlgItem results can be passed directly.
void Offset(CWnd* wnd, CWnd& parent, int dx, int dy, int growBottom = 0)
{
    if (!wnd)
        return;
    const RECT r = RectIn(*wnd, parent);
    wnd->MoveWindow(RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy + growBottom}, false);
}

// The program file's name with the extension "ini", without its folder.
std::string DefaultIniName()
{
    // replace_extension supplies the dot itself: "tool.exe" becomes "tool.ini".
    return std::filesystem::path(GenericUtility::GetModulePath()).filename().replace_extension("ini").string();
}

} // namespace

// The first argument of AddPage is a fixed page number, the last the string id of its tree
// heading, or 0 for a page at the top level. The settings pointer must not be null, since it is
// read here and by nearly every later step.
COptionDlg::COptionDlg(IOptionDlgOwner* o, CSystemProfile* s)
    : COptionDlgBase(kTemplate, o ? o->GetOwnerWindow() : nullptr), owner(o), settings(s)
{
    AddPage(0, std::make_shared<COptionDlgCapture>(this), 0);
    AddPage(1, std::make_shared<COptionDlgRecord>(this), 0);
    AddPage(2, std::make_shared<COptionDlgAnalysis>(this), 0);
    AddPage(3, std::make_shared<COptionDlgAnalysis2>(this), 0);
    AddPage(4, std::make_shared<COptionDlgTime>(this), 205);
    AddPage(5, std::make_shared<COptionDlgFreq>(this), 205);
    AddPage(6, std::make_shared<COptionDlgSonograph>(this), 205);
    AddPage(7, std::make_shared<COptionDlgLevelMeter>(this), 0);
    AddPage(8, std::make_shared<COptionDlgMouse>(this), 206);
    AddPage(9, std::make_shared<COptionDlgToolBar>(this), 206);
    // Without this page the hidden pages keep their numbers 11 to 13 but sit at positions 10 to
    // 12, which is why numbers are mapped to positions.
    if (auto accelerators = MakeAcceleratorPage(this))
        AddPage(10, std::move(accelerators), 206);
    if (settings->System.EnableHiddenProfile) {
        AddPage(11, std::make_shared<COptionDlgHidden>(this), 207);
        AddPage(12, std::make_shared<COptionDlgHidden2>(this), 207);
        AddPage(13, std::make_shared<COptionDlgHidden3>(this), 207);
    }
    // Same order as in the page list: a tab's index must also be its index in that list, as
    // BuildPageTree and SelectPage rely on it.
    for (const PageEntry& e : pages)
        sheet.AddPage(e.page.get());
    // Slot 0 starts with the settings as they were when the sheet was made, so quick load has
    // something to return to before any quick save.
    SaveSnapshot(0);
}

COptionDlg::~COptionDlg() { DestroyWindow(); }

void COptionDlg::AddPage(int number, std::shared_ptr<COptionDlgPage> page, int group)
{
    // The size before the push is the position the new page will get.
    pageNumbers[number] = static_cast<int>(pages.size());
    pages.push_back({std::move(page), group});
}

COptionDlgPage* COptionDlg::GetPageByNumber(int number) const
{
    const auto it = pageNumbers.find(number);
    return it == pageNumbers.end() || it->second < 0 ? nullptr : pages[static_cast<std::size_t>(it->second)].page.get();
}

bool COptionDlg::CreateSheet(CWnd* parent) { return Create(kTemplate, parent); }

bool COptionDlg::OnInitDialog()
{
    COptionDlgBase::OnInitDialog();
    sheet.EnableStackedTabs(false);
    if (!sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP))
        return true;
    tree.SubclassDlgItem(kTree, this);
    BuildPageTree();
    LayoutControls();
    UpdateApplyButtons();
    UpdateSnapshotButtons();
    return true;
}

// Replaces the tabs by the tree. The tab control must exist already, since its size, row height
// and item texts are read here.
bool COptionDlg::BuildPageTree()
{
    CTabCtrl* tab = sheet.GetTabControl();
    if (!tab)
        return false;
    tab->ShowWindow(false);
    tab->EnableWindow(false);
    RECT t{}, row{}, s{};
    tab->GetClientRect(&t);
    tab->SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const int w = t.right, h = t.bottom, r = row.bottom - row.top;
    // Pushes the tab row and a 7 pixel border out of the sheet's visible area. With a tab control
    // of 400 x 300 and a row of 20, it moves to (-7, -27) and the sheet shrinks to 386 x 266,
    // cutting 7 pixels off at the right and bottom too.
    tab->MoveWindow(RECT{-7, -7 - r, -7 + w, -7 - r + h}, false);
    const RECT at = RectIn(sheet, *this);
    sheet.GetClientRect(&s);
    sheet.MoveWindow(RECT{at.left, at.top, at.left + w - 14, at.top + h - r - 14}, false);

    HTREEITEM parent = TVI_ROOT;
    int group = 0;
    for (int i = 0; i < tab->GetItemCount(); ++i) {
        wchar_t text[260] = {};
        TCITEMW item;
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 260;
        tab->SendMessage(TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        const int pageGroup = pages[static_cast<std::size_t>(i)].group;
        // A page of group 0 goes to the root and ends the current heading. Neighbouring pages of
        // one group share a heading: pages 4 to 6 fall under 205, page 7 stands alone, and page 8
        // opens 206.
        if (pageGroup == 0) {
            parent = TVI_ROOT;
            group = 0;
        } else if (pageGroup != group) {
            parent = tree.InsertItem(OptionString(static_cast<unsigned>(pageGroup)), TVI_ROOT, TVI_LAST);
            // Headings carry -1 instead of a page position; OnTreeSelChanging recognises them by
            // it.
            tree.SetItemData(parent, -1);
            group = pageGroup;
        }
        HTREEITEM page = tree.InsertItem(text, parent, TVI_LAST);
        tree.SetItemData(page, i);
        // Expanding has to follow the insertion, as an item without children cannot be expanded.
        if (parent != TVI_ROOT)
            tree.Expand(parent, TVE_EXPAND);
    }
    SelectTreeItem(sheet.GetActiveIndex());
    return true;
}

// Finds the tree item whose data is the given page position and selects it. If none matches, the
// selection stays as it was.
void COptionDlg::SelectTreeItem(int position)
{
    // Depth first: an item's children before its next sibling.
    std::vector<HTREEITEM> stack;
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
        stack.push_back(i);
    // The stack is read from its end, so reversing puts the first root item on top; children are
    // pushed in reverse for the same reason.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        HTREEITEM item = stack.back();
        stack.pop_back();
        if (tree.GetItemData(item) == position) {
            tree.SelectItem(item);
            return;
        }
        std::vector<HTREEITEM> children;
        for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c))
            children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

// Puts the sheet where the template's frame control is, then resizes the dialog by the difference
// and moves the other controls along. It needs the sheet size that BuildPageTree has set.
void COptionDlg::LayoutControls()
{
    CWnd* frame = GetDlgItem(kFrame);
    if (!frame)
        return;
    RECT s{}, f = RectIn(*frame, *this);
    sheet.GetClientRect(&s);
    f = RECT{f.left - 8, f.top - 8, f.right + 8, f.bottom + 8};
    const int w = s.right, h = s.bottom;
    sheet.MoveWindow(RECT{f.left, f.top, f.left + w, f.top + h}, false);
    // How much larger the sheet is than the frame widened by 8 on every side. If dx is 85, each
    // side of the window moves by 42 and the controls shift by 84, not 85.
    const int dx = w - (f.right - f.left), dy = h - (f.bottom - f.top);
    RECT win{};
    GetWindowRect(&win);
    MoveWindow(RECT{win.left - dx / 2, win.top - dy / 2, win.right + dx / 2, win.bottom + dy / 2}, false);
    // The window grew by twice the halves: the right and bottom edges moved that far.
    const int mx = 2 * (dx / 2), my = 2 * (dy / 2);
    // These follow both moved edges, the tree just grows downwards, and the quick buttons keep
    // their horizontal place.
    for (UINT id : {kApply, kRevert, static_cast<UINT>(IDCANCEL)})
        Offset(GetDlgItem(id), *this, mx, my);
    Offset(GetDlgItem(kTree), *this, 0, 0, my);
    for (UINT id : {kQuickSave, kQuickLoad, kUndoApply})
        Offset(GetDlgItem(id), *this, 0, my);
}

void COptionDlg::SelectPage(int number)
{
    const auto it = pageNumbers.find(number);
    if (it == pageNumbers.end() || it->second < 0)
        return;
    // The sheet switches before the tree follows. The tree has no window until OnInitDialog has
    // run, so a page may be chosen earlier.
    sheet.SetActivePage(it->second);
    if (tree.GetSafeHwnd())
        SelectTreeItem(it->second);
}

// Reads the text from the hidden tab control; an unknown number or a sheet without tabs gives an
// empty string.
std::wstring COptionDlg::GetPageCaption(int number)
{
    const auto it = pageNumbers.find(number);
    CTabCtrl* tab = sheet.GetTabControl();
    if (it == pageNumbers.end() || it->second < 0 || !tab)
        return {};
    wchar_t text[260] = {};
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 260;
    if (!tab->SendMessage(TCM_GETITEMW, static_cast<WPARAM>(it->second), reinterpret_cast<LPARAM>(&item)))
        return {};
    return text;
}

// Starts from the live settings and lets the initialised pages write over them, so the values of a
// page not yet initialised stay as they are.
CSystemProfile COptionDlg::CollectPageSettings() const
{
    CSystemProfile collected = *settings;
    for (const PageEntry& e : pages)
        if (e.page->IsInitialized())
            e.page->StoreToProfile(collected);
    return collected;
}

void COptionDlg::UpdateApplyButtons()
{
    if (!GetSafeHwnd())
        return;
    // Compares values rather than tracking edits, so typing the old value back disables both
    // buttons again.
    const bool changed = !CollectPageSettings().IsEqual(*settings);
    for (UINT id : {kApply, kRevert})
        if (CWnd* b = GetDlgItem(id))
            b->EnableWindow(changed);
}

// Makes the profile the live one. Equal settings return false without telling the owner or writing
// anything.
bool COptionDlg::ApplySettings(const CSystemProfile& profile)
{
    if (profile.IsEqual(*settings))
        return false;
    // Copied before the assignment, because the owner is given the previous and the new state
    // together.
    const CSystemProfile old = *settings;
    *settings = profile;
    if (owner)
        owner->ApplySystemProfile(old, *settings);
    settings->Save(CSystemProfile::kSections);
    PushSettingsToPages(*settings, false);
    UpdateSnapshotButtons();
    return true;
}

// Shows a profile on the pages without touching the live settings. Pages not initialised are
// passed over; activateEach therefore opens every page in turn first, then returns to the one that
// was active.
void COptionDlg::PushSettingsToPages(const CSystemProfile& profile, bool activateEach)
{
    const int remembered = sheet.GetActiveIndex();
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        COptionDlgPage* page = pages[static_cast<std::size_t>(i)].page.get();
        if (activateEach && sheet.GetSafeHwnd())
            sheet.SetActivePage(i);
        if (page->IsInitialized())
            page->ShowProfile(profile);
    }
    if (activateEach && sheet.GetSafeHwnd()) {
        sheet.SetActivePage(remembered);
        sheet.Invalidate(true);
    }
    UpdateApplyButtons();
}

void COptionDlg::OnApply()
{
    // Must come before the settings change, or undo would hold the new values.
    SaveSnapshot(1);
    ApplySettings(CollectPageSettings());
}

// Applies one change from outside without losing unapplied edits. If a page holds A = 5 unapplied
// and the change sets B = 2, the live settings get B alone, while the pages show both and A still
// waits for Apply.
void COptionDlg::ApplyModification(IModifySystemProfile* change)
{
    if (!change)
        return;
    CSystemProfile applied = *settings;
    // Collected before ApplySettings, which refreshes the pages and would wipe the edits.
    CSystemProfile pending = CollectPageSettings();
    change->Modify(applied);
    ApplySettings(applied);
    change->Modify(pending);
    PushSettingsToPages(pending, false);
}

void COptionDlg::BroadcastWaveFormat(const WAVEFORMATEX& format, int source)
{
    for (const PageEntry& e : pages)
        e.page->SetWaveFormat(format, source);
}

// Reads the file into a copy and visits all pages, since a value on an uninitialised page would be
// missing when the pages are collected. Nothing is live until Apply.
void COptionDlg::LoadFromFile(const std::string& path)
{
    CSystemProfile loaded = *settings;
    loaded.Load(CSystemProfile::kSections, path.c_str());
    PushSettingsToPages(loaded, true);
}

// Writes the live settings; edits not yet applied are left out.
bool COptionDlg::SaveToFile(const std::string& path) { return settings->Save(CSystemProfile::kSections, path.c_str()); }

// Slot 0 belongs to quick save, slot 1 to undoing an apply; other numbers are ignored.
void COptionDlg::SaveSnapshot(int slot)
{
    if (slot != 0 && slot != 1)
        return;
    snapshots[slot] = *settings;
    UpdateSnapshotButtons();
}

// Puts a snapshot back on the pages and leaves it to Apply to make it live. An empty slot or a
// wrong number returns false.
bool COptionDlg::RestoreSnapshot(int slot)
{
    if ((slot != 0 && slot != 1) || !snapshots[slot])
        return false;
    const CSystemProfile copy = *snapshots[slot];
    PushSettingsToPages(copy, false);
    return true;
}

void COptionDlg::UpdateSnapshotButtons()
{
    if (!GetSafeHwnd())
        return;
    // A slot equal to the live settings has nothing to save or load, so both quick buttons go grey
    // together. Edits on the pages do not count here.
    const bool quick = snapshots[0] && !snapshots[0]->IsEqual(*settings);
    const bool undo = snapshots[1] && !snapshots[1]->IsEqual(*settings);
    for (UINT id : {kQuickSave, kQuickLoad})
        if (CWnd* b = GetDlgItem(id))
            b->EnableWindow(quick);
    if (CWnd* b = GetDlgItem(kUndoApply))
        b->EnableWindow(undo);
}

void COptionDlg::OnSaveToFile()
{
    const std::string name = DefaultIniName();
    CFileDialogEx2 dlg(false, "ini", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                       kIniFilter, this);
    if (dlg.DoModal() == IDOK)
        SaveToFile(dlg.GetPathName());
}

void COptionDlg::OnLoadFromFile()
{
    const std::string name = DefaultIniName();
    CFileDialogEx2 dlg(true, "ini", name.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING, kIniFilter,
                       this);
    if (dlg.DoModal() == IDOK)
        LoadFromFile(dlg.GetPathName());
}

void COptionDlg::OnTreeBeginDrag()
{
    // Written only when a drop target of another process asks for the file.
    const GenericUtility::CSplitPath name(kExportFileName);
    Utils::DragWorkFileOut(this, name.name, name.extension,
                           [this](const std::string& path) { return SaveToFile(path); });
}

// Applies and leaves the sheet open.
void COptionDlg::OnOK() { OnApply(); }

// Switches the visibility through the owner instead of ending the dialog, so the sheet and its
// pages live on. Without an owner nothing happens.
void COptionDlg::OnCancel()
{
    if (owner)
        owner->ShowOptionDlg(!owner->IsOptionDlgShown());
}

bool COptionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kSaveFile:
            OnSaveToFile();
            return true;
        case kLoadFile:
            OnLoadFromFile();
            return true;
        case kQuickSave:
            SaveSnapshot(0);
            return true;
        case kQuickLoad:
            RestoreSnapshot(0);
            return true;
        case kUndoApply:
            RestoreSnapshot(1);
            return true;
        case kApply:
            OnApply();
            return true;
        case kRevert:
            // Overwrites the edits on the pages with the live settings.
            PushSettingsToPages(*settings, false);
            return true;
        default:
            break;
        }
    }
    return COptionDlgBase::OnCommand(wParam, lParam);
}

// Decides what a new tree selection shows. Returning 1 refuses the selection, which keeps the tree
// on the old item when the sheet does not switch pages.
LRESULT COptionDlg::OnTreeSelChanging(const NMTREEVIEWW& n)
{
    const auto data = static_cast<unsigned long long>(n.itemNew.lParam);
    const unsigned long long count = tree.GetCount();
    // The -1 of a heading turns into a huge unsigned value and exceeds the item count, so the
    // sheet is hidden. Page positions stay below the count, as each page has an item of its own.
    if (data > count) {
        sheet.ShowWindow(false);
        return 0;
    }
    sheet.ShowWindow(true);
    return sheet.SetActivePage(static_cast<int>(data)) ? 0 : 1;
}

bool COptionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr || hdr->idFrom != kTree)
        return COptionDlgBase::OnNotify(wParam, lParam, result);
    switch (hdr->code) {
    case TVN_SELCHANGING:
        *result = OnTreeSelChanging(*reinterpret_cast<const NMTREEVIEWW*>(lParam));
        return true;
    case TVN_SELCHANGED:
        // Takes the focus back after the page switch, so the arrow keys go on moving through the
        // tree.
        tree.SetFocus();
        *result = 0;
        return true;
    case TVN_BEGINDRAG:
        OnTreeBeginDrag();
        *result = 0;
        return true;
    default:
        return COptionDlgBase::OnNotify(wParam, lParam, result);
    }
}

} // namespace Dialog
