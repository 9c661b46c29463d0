/*
 * Runs the dialog over a vector of rows that the caller fills through Reset and AddRow before
 * showing it. The list control gets a pointer to that vector and stores row indices in its items,
 * so moving, deleting and renaming touch only the items while the dialog is open. OnOK then
 * rebuilds the vector from the items and records the selection; OnCancel leaves the vector as it
 * was. UpdateButtons runs after each button command and item change to keep the enabled buttons in
 * step with the selection. Window position and column widths are kept separately for the two
 * modes.
 */
#include "Tools/DataListDlg.h"

#include "Tools/ToolText.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ToolTip.h"
#include "ui/WindowUtility/ListViewUtility.h"
#include "ui/WindowUtility/Placement.h"

namespace Dialog {

namespace {
constexpr UINT kChooseTip = 1241;
}

CDataListDlg::CDataListDlg(CWnd* parent) : CResizableDialog(kTemplateId, parent) {}

void CDataListDlg::Reset(const std::wstring& newTitle, std::int64_t id, DataListMode newMode)
{
    // Window rectangles and column widths are left alone here, so a dialog object that is used
    // again reopens where that mode was last closed.
    title = newTitle;
    currentId = id;
    mode = newMode;
    rows.clear();
    keptCount = 0;
    selectedPositions.clear();
}

void CDataListDlg::AddRow(std::int64_t dataId, const std::wstring& name, const WAVEFORMATEX& format,
                          std::uint64_t shownBytes, std::uint64_t totalBytes, const std::wstring& fileName)
{
    rows.push_back(Row{dataId, name, format, shownBytes, totalBytes, fileName});
}

std::vector<std::size_t> CDataListDlg::RecordOrder() const
{
    // Index 0 is put in front by hand, so the loop skips the recording target wherever its row
    // stands. Rows with ids 0, 3, 1 give {0, 3, 1}.
    std::vector<std::size_t> order{0};
    for (const Row& row : rows)
        if (row.dataId > 0)
            order.push_back(static_cast<std::size_t>(row.dataId));
    return order;
}

void CDataListDlg::DoDataExchange(CDataExchange* dx)
{
    CResizableDialog::DoDataExchange(dx);
    DDX_Control(dx, kListId, *list);
}

bool CDataListDlg::OnInitDialog()
{
    // DoDataExchange dereferences list, so the control has to exist before the base initialisation
    // runs the exchange. It is made anew at each opening because the mode is fixed at
    // construction.
    list = std::make_unique<CDataListCtrl>(&rows, mode);
    CResizableDialog::OnInitDialog();

    // The list reaches to the right edge of OK (manage) or Cancel (choose,
    // where the side buttons are hidden).
    RECT listRect, edge;
    // GetWindowRect answers in screen coordinates while a child window is moved in its parent's
    // client coordinates, hence the two conversions.
    list->GetWindowRect(&listRect);
    GetDlgItem(mode == DataListMode::Manage ? IDOK : IDCANCEL)->GetWindowRect(&edge);
    POINT topLeft{listRect.left, listRect.top}, bottomRight{edge.right, listRect.bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    list->MoveWindow(RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    // The layout is captured again now that the list has its final width, so that resizing starts
    // from this width and not from the template's.
    if (sizeHelper)
        sizeHelper->CaptureLayout();

    list->Fill(currentId);
    SetWindowText(title);
    UpdateButtons();
    if (mode == DataListMode::Choose)
        for (UINT id : {kUpId, kDownId, kDeleteId})
            GetDlgItem(id)->ShowWindow(false);
    WindowUtility::RestoreWindowPlacement(this, windowRects[ModeIndex()], SW_SHOWNORMAL);
    auto& widths = columnWidths[ModeIndex()];
    // Kept widths are used only when there is one for each present column. This has to follow
    // Fill, which makes the columns.
    if (!widths.empty() && static_cast<int>(widths.size()) == list->GetHeaderCtrl()->GetItemCount())
        WindowUtility::SetColumnWidths(widths, list.get());
    return true;
}

void CDataListDlg::SetupLayout(DialogUtility::CDialogSizeHelper* helper)
{
    RECT window, listRect, ok, del;
    GetWindowRect(&window);
    GetDlgItem(kListId)->GetWindowRect(&listRect);
    GetDlgItem(IDOK)->GetWindowRect(&ok);
    GetDlgItem(kDeleteId)->GetWindowRect(&del);
    // The window may narrow until OK stands at the list's left edge, and get lower until the list
    // ends level with the delete button. With a 500 wide window, the list at 10 and OK at 300, the
    // least width is 500 - 290 = 210.
    minSize = SIZE{(window.right - window.left) - (ok.left - listRect.left),
                   (window.bottom - window.top) - (listRect.bottom - del.bottom)};
    helper->SetSizeLimits(&minSize, nullptr);
    helper->AddSize(list.get(), DialogUtility::FactorBoth, 1);
    for (UINT id : {kUpId, kDownId, kDeleteId})
        helper->AddPosition(GetDlgItem(id), DialogUtility::FactorHorizontal, 1);
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL)})
        helper->AddPosition(GetDlgItem(id), DialogUtility::FactorBoth, 1);
}

void CDataListDlg::UpdateButtons()
{
    if (!list || !list->GetSafeHwnd())
        return;
    const std::vector<int> selected = list->SelectedPositions();
    CWnd* focus = GetFocus();
    if (mode == DataListMode::Manage) {
        bool up = false, down = false;
        // Moving needs exactly one selected row. With the target at position 0 and three items,
        // position 1 can only go down, since the place above belongs to the target, and position 2
        // can only go up, since 2 < 3 - 1 is false.
        if (selected.size() == 1) {
            const int p = selected[0];
            up = p > 0 && !list->IsRecordingTargetAt(p - 1);
            down = !list->IsRecordingTargetAt(p) && p < list->GetItemCount() - 1;
        }
        GetDlgItem(kUpId)->EnableWindow(up);
        GetDlgItem(kDownId)->EnableWindow(down);
        GetDlgItem(kDeleteId)->EnableWindow(!selected.empty());
        // In manage mode OK needs no selection, as the whole list is the result; in choose mode
        // the selection is the result.
        GetDlgItem(IDOK)->EnableWindow(true);
    } else {
        GetDlgItem(IDOK)->EnableWindow(!selected.empty());
    }
    // A button that had the keyboard and is now disabled (上へ once its row is
    // at the top) passes it to the list, where the row it moved shows: the
    // next Return is the default button's, never another button's move.
    if (focus && focus != list.get() && focus->GetParent() == this && !focus->IsWindowEnabled())
        list->SetFocus();
}

bool CDataListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The handlers change the list first and call UpdateButtons after, because what is allowed
    // depends on the row's new position.
    if (HIWORD(wParam) == BN_CLICKED && list && mode == DataListMode::Manage) {
        switch (LOWORD(wParam)) {
        case kUpId:
            list->MoveSelected(-1);
            UpdateButtons();
            return true;
        case kDownId:
            list->MoveSelected(+1);
            UpdateButtons();
            return true;
        case kDeleteId:
            list->DeleteSelected();
            UpdateButtons();
            return true;
        }
    }
    return CResizableDialog::OnCommand(wParam, lParam);
}

bool CDataListDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == kListId && hdr->code == LVN_ITEMCHANGED)
        UpdateButtons();
    return CResizableDialog::OnNotify(wParam, lParam, result);
}

bool CDataListDlg::OnToolTipNeedText(UINT id, NMHDR* hdr, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
    // With TTF_IDISHWND set, idFrom carries a window handle instead of a control id, so it is
    // compared with the list's handle.
    const bool onList = info && (info->uFlags & TTF_IDISHWND) && list &&
                        reinterpret_cast<HWND>(info->hdr.idFrom) == list->GetSafeHwnd();
    if (mode == DataListMode::Choose && onList) {
        // The tip control reads the text through a pointer after this handler returns, so the
        // string is held in a member and not in a local.
        toolTipText = LoadToolString(kChooseTip);
        info->lpszText = toolTipText.data();
        if (result)
            *result = 0;
        return true;
    }
    return CResizableDialog::OnToolTipNeedText(id, hdr, result);
}

void CDataListDlg::SaveWindowState()
{
    // Needs the window and the list still alive, so both closing paths call it before EndDialog.
    WindowUtility::StoreNormalPosition(windowRects[ModeIndex()], this);
    if (list && list->GetSafeHwnd())
        WindowUtility::GetColumnWidths(columnWidths[ModeIndex()], list.get());
    sizeHelper.reset();
}

void CDataListDlg::OnOK()
{
    // Positions below this count are kept rows and those from it on are deleted ones, which is the
    // test IsDeleted makes.
    keptCount = list->GetItemCount();
    if (mode == DataListMode::Manage && !rows.empty()) {
        std::vector<Row> ordered;
        std::vector<bool> kept(rows.size(), false);
        // Rows A, B, C, D with the items D, B left give D, B, A, C and a kept count of 2.
        for (int p = 0; p < keptCount; ++p) {
            const auto row = static_cast<std::size_t>(list->RowOf(p));
            kept[row] = true;
            ordered.push_back(rows[row]);
            // The recording target keeps its stored name; for the other rows the cell's text,
            // edited or not, becomes the name.
            if (ordered.back().dataId != 0)
                ordered.back().name = list->GetItemText(p, CDataListCtrl::kNameColumn);
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!kept[i])
                ordered.push_back(rows[i]);
        // From here the indices held by the items refer to the old order, so RowOf no longer fits
        // rows. Positions do fit: the item at position p is now rows[p].
        rows = std::move(ordered);
    }
    selectedPositions.clear();
    for (int p : list->SelectedPositions())
        selectedPositions.push_back(p);
    SaveWindowState();
    EndDialog(IDOK);
}

void CDataListDlg::OnCancel()
{
    // Rows and kept count are not updated on this path, so the result getters are meaningful only
    // after OK. The placement is kept all the same.
    SaveWindowState();
    EndDialog(IDCANCEL);
}

} // namespace Dialog
