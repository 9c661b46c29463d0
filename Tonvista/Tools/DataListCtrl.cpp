/*
 * Shows recordings as rows of a report list and lets them be selected, renamed, moved and deleted
 * in the manage mode. Fill rebuilds the list from the rows it points to, and InsertRow stores each
 * row's index as item data, so that a line still leads to its recording after others have moved or
 * gone. Moving and deleting change only the list's lines, not the rows behind them. The recording
 * with data id 0 is the recording target, whose name is read-only and which keeps its place when
 * lines are moved.
 */
#include "Tools/DataListCtrl.h"

#include "Tools/ToolText.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cinttypes>

namespace Dialog {

namespace {

// This table and the next two run in parallel, one entry for each column, and the loops over 6
// columns index them together; a new column needs an entry in each.
constexpr UINT kHeaderIds[] = {61, 62, 63, 64, 65, 66};
const wchar_t* const kHeaderFallbacks[] = {L"番号",     L"名前",       L"フォーマット",
                                           L"時間 (s)", L"総時間 (s)", L"ファイル名"};
constexpr int kFormats[] = {LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_LEFT};
constexpr int kCellMargin = 16;
constexpr int kMinNameWidth = 120;

} // namespace

// Tags 1 and 3 are the standard wave format tags for integer PCM and IEEE float. A typical result
// is "2 ch / 44100 Hz / 16 bits PCM".
std::wstring CDataListCtrl::FormatText(const WAVEFORMATEX& f)
{
    const char* kind = f.wFormatTag == 1 ? "PCM" : f.wFormatTag == 3 ? "Float" : "Unknown";
    return platform::ui::FormatCW("%d ch / %d Hz / %d bits %s", f.nChannels, static_cast<int>(f.nSamplesPerSec),
                                  f.wBitsPerSample, kind);
}

// A partial last frame counts as a whole one: 10 bytes in blocks of 4 give 13 / 4 = 3 frames, at
// 1000 Hz "0.003". A format with no block size or rate would divide by zero and gives the zero
// text instead.
std::wstring CDataListCtrl::SecondsText(std::uint64_t bytes, const WAVEFORMATEX& f)
{
    if (!f.nBlockAlign || !f.nSamplesPerSec)
        return L"0.000";
    const std::uint64_t frames = (bytes + f.nBlockAlign - 1) / f.nBlockAlign;
    return platform::ui::FormatCW("%.3f", static_cast<double>(frames) / f.nSamplesPerSec);
}

void CDataListCtrl::MakeColumns()
{
    for (int c = 0; c < 6; ++c)
        InsertColumn(c, LoadToolString(kHeaderIds[c], kHeaderFallbacks[c]), kFormats[c]);
}

void CDataListCtrl::SizeColumns()
{
    CClientDC dc(this);
    auto textWidth = [&](const std::wstring& text) { return dc.GetTextExtent(text).cx + kCellMargin; };
    std::vector<int> widths(6);
    for (int c = 0; c < 6; ++c)
        widths[c] = textWidth(LoadToolString(kHeaderIds[c], kHeaderFallbacks[c]));
    // The format column is measured by a long sample text, "2 ch / 192000 Hz / 64 bits Float",
    // rather than by its header or the rows present, so its width does not depend on the data.
    WAVEFORMATEX widest{};
    widest.wFormatTag = 3;
    widest.nChannels = 2;
    widest.nSamplesPerSec = 192000;
    widest.wBitsPerSample = 64;
    widths[2] = textWidth(FormatText(widest));
    int others = 0;
    for (int c = 0; c < 6; ++c)
        if (c != kNameColumn)
            others += widths[c];
    // The name takes the rest of the rows' width, besides the vertical scroll
    // bar the rows need; in a list too narrow for the other columns it keeps
    // a readable width, and the list scrolls.
    widths[kNameColumn] = std::max<int>(GetRowsWidth() - others, kMinNameWidth);
    for (int c = 0; c < 6; ++c)
        SetColumnWidth(c, widths[c]);
}

// The name comes separately from the row because MoveSelected passes on the text as edited in the
// list, which the row itself does not have.
void CDataListCtrl::InsertRow(int position, int row, const std::wstring& name)
{
    const DataListRow& r = (*rows)[static_cast<std::size_t>(row)];
    InsertItem(position, platform::ui::FormatCW("%" PRId64, r.dataId));
    SetItemData(position, row);
    SetItemText(position, 1, name);
    SetItemText(position, 2, FormatText(r.format));
    SetItemText(position, 3, SecondsText(r.shownBytes, r.format));
    SetItemText(position, 4, SecondsText(r.totalBytes, r.format));
    SetItemText(position, 5, r.fileName);
}

void CDataListCtrl::Select(int position)
{
    // Index -1 addresses all items, so the old selection goes first; in the manage mode, where
    // several lines can be selected, it would otherwise remain.
    SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetItemState(position, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(position, false);
}

void CDataListCtrl::Fill(std::int64_t currentId)
{
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    ReadOnlyRows().clear();
    const bool manage = mode == DataListMode::Manage;
    if (manage) {
        AddEditableColumn(kNameColumn);
        if (!rows->empty() && rows->front().dataId == 0)
            ReadOnlyRows().push_back(0); // the recording target keeps its name
    }
    // The first argument is the style to remove and the second the one to add: managing allows
    // several selected lines, the other modes just one.
    ModifyStyle(manage ? LVS_SINGLESEL : 0, manage ? 0 : LVS_SINGLESEL);
    const bool firstFill = GetHeaderCtrl() && GetHeaderCtrl()->GetItemCount() == 0;
    if (firstFill)
        MakeColumns();
    if (GetHeader())
        GetHeader()->UpdateToolTips();

    DeleteAllItems();
    for (std::size_t i = 0; i < rows->size(); ++i)
        InsertRow(static_cast<int>(i), static_cast<int>(i), (*rows)[i].name);
    if (firstFill)
        SizeColumns(); // once the rows tell whether a vertical scroll bar comes
    for (std::size_t i = 0; i < rows->size(); ++i)
        if ((*rows)[i].dataId == currentId)
            Select(static_cast<int>(i));
}

// The positions come in ascending order, which DeleteSelected relies on.
std::vector<int> CDataListCtrl::SelectedPositions()
{
    std::vector<int> positions;
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        positions.push_back(i);
    return positions;
}

bool CDataListCtrl::IsRecordingTargetAt(int position)
{
    return position >= 0 && position < GetItemCount() && (*rows)[static_cast<std::size_t>(RowOf(position))].dataId == 0;
}

// Works on exactly one selected line and refuses to pass either end, to move the recording target
// or to take its place.
bool CDataListCtrl::MoveSelected(int direction)
{
    const std::vector<int> selected = SelectedPositions();
    if (selected.size() != 1)
        return false;
    const int p = selected[0], q = p + direction;
    if (q < 0 || q >= GetItemCount() || IsRecordingTargetAt(q) || IsRecordingTargetAt(p))
        return false;
    const int row = RowOf(p);
    const std::wstring name = GetItemText(p, kNameColumn); // edits included
    // Removing first makes q the final position in both directions. With A, B, C and B moved down,
    // p is 1 and q is 2: removal leaves A, C, and inserting at 2 gives A, C, B.
    DeleteItem(p);
    InsertRow(q, row, name);
    Select(q);
    return true;
}

void CDataListCtrl::DeleteSelected()
{
    std::vector<int> selected = SelectedPositions();
    // Goes from the last position to the first, since each removal shifts the lines below it up.
    // With 1 and 3 selected, removing 1 first would turn 3 into 2.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        // The read-only mark belongs to position 0, not to the recording, so it must go along with
        // the target; otherwise the line moving up there could not be renamed. The check needs the
        // line still present.
        if (*it == 0 && IsRecordingTargetAt(0))
            ReadOnlyRows().clear();
        DeleteItem(*it);
    }
}

} // namespace Dialog
