// Pages 8-10: mouse modes, tool-bar buttons, keyboard shortcuts.
#include "Options/OptionDlg.h"
#include "Options/OptionPages.h"
#include "Options/OptionResources.h"
#include "Settings/CommandInfo.h"
#include "common/GenericUtility/Utf8.h"
#include "ui/WindowUtility/ListViewUtility.h"

namespace Dialog {

namespace {

// The top bit of a stored mouse word marks the context-menu choice, and the low two bits hold the
// modifier keys. So 0x80000002 means Shift (2) with the context menu.
constexpr int kContextMenuBit = static_cast<int>(0x80000000u);
// The order matters: an entry's position is the stored modifier value less one, so Ctrl is 1,
// Shift is 2 and Ctrl+Shift is 3.
const std::vector<const wchar_t*> kModifiers = {L"Ctrl", L"Shift", L"Ctrl+Shift"};

// The mask drops the context-menu bit before the shift to a combo index: 0x80000003 gives 2,
// Ctrl+Shift. A word without modifier bits gives -1, which selects nothing in a combo.
int Combination(int word) { return (word & 3) - 1; }
int RightIndex(int word) { return (word & kContextMenuBit) ? 1 : 0; }

} // namespace

// ---------------------------------------------------------------- page 8

COptionDlgMouse::COptionDlgMouse(COptionDlg* s) : COptionDlgPage(s, 129)
{
    // The control ids 1180 to 1187 are consecutive because DoDataExchange pairs control 1180 + i
    // with index[i].
    AddComboItems(1180, {L"なし"});
    AddComboItems(1181, {L"位置指定解除", L"コンテキストメニュー"});
    AddComboItems(1182, kModifiers);
    AddComboItems(1183, {L"全体を表示", L"コンテキストメニュー"});
    AddComboItems(1184, kModifiers);
    AddComboItems(1185, {L"コンテキストメニュー"});
    AddComboItems(1186, kModifiers);
    AddComboItems(1187, {L"縮小", L"コンテキストメニュー"});
}

// Splits each stored word into two combo indices, modifier and context-menu choice. Slots 0 and 5
// stay 0 because their combos have a single entry.
void COptionDlgMouse::LoadFromProfile(const CSystemProfile& p)
{
    const auto& s = p.System;
    index[0] = 0;
    index[1] = RightIndex(s.OperationIndicate);
    index[2] = Combination(s.OperationRange);
    index[3] = RightIndex(s.OperationRange);
    index[4] = Combination(s.OperationMove);
    index[5] = 0;
    index[6] = Combination(s.OperationZoom);
    index[7] = RightIndex(s.OperationZoom);
}

void COptionDlgMouse::DoDataExchange(CDataExchange* dx)
{
    for (int i = 0; i < 8; ++i)
        DDX_CBIndex(dx, 1180 + i, index[i]);
}

// Handles just the three modifier combos, which must not share a combination. A selection in
// another combo returns false and is left to the caller.
bool COptionDlgMouse::OnControl(UINT id, UINT code)
{
    if (code != CBN_SELCHANGE || (id != 1182 && id != 1184 && id != 1186))
        return false;
    if (UpdateData(true)) {
        // Adding 1 turns the combo indices back into stored modifier values. The context-menu
        // choices in index[3] and index[7] take no part. If the range combo is moved to Shift
        // while move already has Shift, the call gets 2 for both and range, passed first, keeps
        // it.
        int range = index[2] + 1, move = index[4] + 1, zoom = index[6] + 1;
        // The changed combo first: the first holder of a combination keeps it.
        if (id == 1182)
            CSystemProfile::System::NormalizeOperations(range, move, zoom);
        else if (id == 1184)
            CSystemProfile::System::NormalizeOperations(move, range, zoom);
        else
            CSystemProfile::System::NormalizeOperations(zoom, range, move);
        index[2] = Combination(range);
        index[4] = Combination(move);
        index[6] = Combination(zoom);
        // The other two combos may have been given new values, so the indices go back to the
        // screen before the change is reported.
        ShowValues();
    }
    OnChange();
    return true;
}

// Leaves the profile untouched when the page was never initialized or its controls can't be read.
void COptionDlgMouse::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    auto& s = p.System;
    s.OperationIndicate = index[1] != 0 ? kContextMenuBit : 0;
    // The reverse of the split on loading: index[2] = 1 and index[3] = 1 give 2 | 0x80000000,
    // which loads again as 1 and 1.
    s.OperationRange = (index[2] + 1) | (index[3] != 0 ? kContextMenuBit : 0);
    // No context-menu bit here, since combo 1185 offers no second choice to record.
    s.OperationMove = index[4] + 1;
    s.OperationZoom = (index[6] + 1) | (index[7] != 0 ? kContextMenuBit : 0);
    s.Normalize();
}

// ---------------------------------------------------------------- page 9

COptionDlgToolBar::COptionDlgToolBar(COptionDlg* s) : COptionDlgPage(s, 126) {}

void COptionDlgToolBar::InitControls()
{
    // The list must be attached to its control first, as the style, column and row calls below
    // work on that window.
    list.SubclassDlgItem(1137, this);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    list.InsertColumn(0, OptionString(96));
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        if (!c.ToolBarEnabled)
            continue;
        const int row = list.InsertItem(list.GetItemCount(), GenericUtility::Utf8ToWide(c.Caption));
        // Skipped commands make row numbers differ from table positions, so each row carries its
        // command id, and the exchange goes by that id.
        list.SetItemData(row, c.Id);
    }
    // The rows' width, besides the vertical scroll bar the rows will need
    // once laid out: the whole client width would bring a horizontal one.
    list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
    // Rows start out unchecked, so the values are shown once the rows exist.
    ShowValues();
}

void COptionDlgToolBar::LoadFromProfile(const CSystemProfile& p) { toolBar = p.ToolBar; }

// Moves check marks to or from the command set, by direction. Just the ids that have a row are
// inserted or erased, so an id in the set without a row survives a save.
void COptionDlgToolBar::DoDataExchange(CDataExchange* dx)
{
    if (!list.GetSafeHwnd())
        return;
    // SetCheck raises LVN_ITEMCHANGED, which OnNotify would take for a user's edit. The former
    // flag value is put back, not plain true, so an exchange running inside a blocked section
    // doesn't lift the block early.
    const bool saved = itemChangeEnabled;
    itemChangeEnabled = false;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const int id = static_cast<int>(list.GetItemData(i));
        if (!dx->m_bSaveAndValidate)
            list.SetCheck(i, toolBar.Commands.count(id) != 0);
        else if (list.GetCheck(i))
            toolBar.Commands.insert(id);
        else
            toolBar.Commands.erase(id);
    }
    itemChangeEnabled = saved;
}

bool COptionDlgToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == 1137 && hdr->code == LVN_ITEMCHANGED) {
        *result = 0;
        if (itemChangeEnabled) {
            // Checks set during the sync raise this same notification; the cleared flag keeps them
            // from starting another sync.
            itemChangeEnabled = false;
            if (WindowUtility::SyncCheckOfSelectedItems(reinterpret_cast<const NMLISTVIEW*>(lParam)))
                OnChange();
            itemChangeEnabled = true;
        }
        return true;
    }
    if (hdr && hdr->idFrom == 1137 && hdr->code == NM_CUSTOMDRAW) {
        // Commands without a button are drawn in grey.
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        *result = CDRF_DODEFAULT;
        // The list sends the per-row stage just when asked for it here; without this answer the
        // grey colour below would not be applied.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
            *result = CDRF_NOTIFYITEMDRAW;
        } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
                   !list.GetCheck(static_cast<int>(draw->nmcd.dwItemSpec))) {
            draw->clrText = 0xA0A0A0;
            *result = CDRF_NEWFONT;
        }
        return true;
    }
    return COptionDlgPage::OnNotify(wParam, lParam, result);
}

void COptionDlgToolBar::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    p.ToolBar = toolBar;
}

// ---------------------------------------------------------------- page 10

std::shared_ptr<COptionDlgPage> MakeAcceleratorPage(COptionDlg* sheet)
{
    return std::make_shared<COptionDlgAccelerator>(sheet);
}

namespace {

std::wstring Wide(const std::string& utf8) { return GenericUtility::Utf8ToWide(utf8); }

// The combination the edit holds as the table keeps it.
ACCEL Typed(const Control::CAcceleratorEdit& edit)
{
    ACCEL a = edit.GetAccel();
    a.fVirt |= FVIRTKEY;
    return a;
}

} // namespace

COptionDlgAccelerator::COptionDlgAccelerator(COptionDlg* s) : COptionDlgPage(s, 135) {}

void COptionDlgAccelerator::InitControls()
{
    list.SubclassDlgItem(1247, this);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
    RECT r{};
    list.GetClientRect(&r);
    list.InsertColumn(0, OptionString(93), LVCFMT_LEFT, r.right / 2);
    list.InsertColumn(1, OptionString(94), LVCFMT_LEFT, r.right / 2);
    edit.SubclassDlgItem(1248, this);
}

// The page edits its own copy of the table. Assign and RemoveSelected change that copy, and the
// profile sees it in StoreToProfile.
void COptionDlgAccelerator::LoadFromProfile(const CSystemProfile& p) { table = p.Accelerators; }

void COptionDlgAccelerator::UpdateControls()
{
    if (!IsInitialized())
        return;
    COptionDlgPage::UpdateControls();
    FillList();
    ShowAssignment();
    UpdateButtons();
}

// Inserts one row per command on the first call and afterwards rewrites just the shortcut column,
// so the selection survives a refresh. Row i stands for commands[i]; Assign and RemoveSelected
// rely on this.
void COptionDlgAccelerator::FillList()
{
    const CCommandInfoTable& commands = CCommandInfoTable::Get();
    const bool first = list.GetItemCount() == 0;
    if (first)
        for (const CCommandInfo& c : commands)
            list.InsertItem(list.GetItemCount(), Wide(c.Caption));
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // A command may have several shortcuts, but the column shows the first one, or nothing if
        // there is none.
        const std::vector<ACCEL> keys = table.GetByCommand(commands[i].Id);
        list.SetItemText(static_cast<int>(i), 1,
                         keys.empty() ? L"" : Wide(GenericUtility::AccelToString(keys.front())));
    }
    if (first) {
        // The half widths of the set-up cut the longer command names.
        list.SetColumnWidth(0, LVSCW_AUTOSIZE);
        list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
    }
    list.Invalidate(true);
}

// Shows which command already holds the typed combination. The text starts empty, so an incomplete
// or free combination clears the old caption.
void COptionDlgAccelerator::ShowAssignment()
{
    std::wstring caption;
    const ACCEL typed = Typed(edit);
    if (GenericUtility::IsDisplayableAccel(edit.GetAccel())) {
        for (const ACCEL& a : table.GetEntries()) {
            if (a.fVirt != typed.fVirt || a.key != typed.key)
                continue;
            if (const CCommandInfo* c = CCommandInfoTable::Get().FindById(a.cmd))
                caption = Wide(c->Caption);
            break;
        }
    }
    SetDlgItemText(1249, caption);
}

std::vector<int> COptionDlgAccelerator::SelectedRows()
{
    std::vector<int> rows;
    // The search starts before the first row with -1 and ends when GetNextItem returns -1, so rows
    // come out in ascending order.
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

void COptionDlgAccelerator::UpdateButtons()
{
    const std::size_t selected = SelectedRows().size();
    // Assigning needs exactly one target row and a usable key, while removal works on one row or
    // more. Assign checks its conditions again itself.
    EnableControls({1250}, selected == 1 && GenericUtility::IsDisplayableAccel(edit.GetAccel()));
    EnableControls({1251}, selected >= 1);
}

void COptionDlgAccelerator::Assign()
{
    const std::vector<int> rows = SelectedRows();
    const CCommandInfoTable& commands = CCommandInfoTable::Get();
    if (rows.size() != 1 || rows[0] >= static_cast<int>(commands.size()) ||
        !GenericUtility::IsDisplayableAccel(edit.GetAccel()))
        return;
    const ACCEL typed = Typed(edit);
    const WORD command = commands[static_cast<std::size_t>(rows[0])].Id;
    // A combination belongs to one command, and a command gets one shortcut here.
    table.Remove(typed.fVirt, typed.key);
    // Both removals come before Set. If Ctrl+S belongs to A and is given to B, which has Ctrl+T, A
    // loses Ctrl+S, B loses Ctrl+T, and B then gets Ctrl+S.
    table.RemoveCommand(command);
    table.Set(typed.fVirt, typed.key, command);
    FillList();
    ShowAssignment();
    UpdateButtons();
    OnChange();
}

void COptionDlgAccelerator::RemoveSelected()
{
    const CCommandInfoTable& commands = CCommandInfoTable::Get();
    // Removal goes by command, so shortcuts beyond the one shown in the list go too.
    for (int row : SelectedRows())
        if (row < static_cast<int>(commands.size()))
            table.RemoveCommand(commands[static_cast<std::size_t>(row)].Id);
    FillList();
    ShowAssignment();
    UpdateButtons();
    OnChange();
}

bool COptionDlgAccelerator::OnControl(UINT id, UINT code)
{
    if (code == BN_CLICKED && id == 1250) {
        Assign();
        return true;
    }
    if (code == BN_CLICKED && id == 1251) {
        RemoveSelected();
        return true;
    }
    // Typing a key is just a preview: the caption and buttons follow it, but the table stays as it
    // is and no change is reported until Assign runs.
    if (id == 1248 && code == EN_CHANGE) {
        ShowAssignment();
        UpdateButtons();
        return true;
    }
    return id == 1248; // the key edit's focus changes are no value edits
}

bool COptionDlgAccelerator::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == 1247 && hdr->code == LVN_ITEMCHANGED) {
        // Selecting or deselecting a row arrives as this notification, and the buttons depend on
        // the number of selected rows.
        UpdateButtons();
        *result = 0;
        return true;
    }
    return COptionDlgPage::OnNotify(wParam, lParam, result);
}

void COptionDlgAccelerator::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    p.Accelerators = table;
}

} // namespace Dialog
