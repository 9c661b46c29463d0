/*
 * Lists the recordings with a check box each and lets the scale and the cuts be edited in the
 * cells. The rows are read only through a const pointer: edits live in the cells' text, and
 * FrontFrames and BackFrames read them back from there. Fill builds columns and items; when an
 * edit ends, OnChildNotify lets the base handle it and then calls NormalizeCell, which rewrites
 * the number and its counterpart in the other unit. Each item carries its row's index as item
 * data, which RowOf turns back into the row.
 */
#include "Tools/ListCtrlMorlap.h"

#include "Tools/ToolText.h"
#include "Tools/WaveProcessingCommand.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Numbers.h"
#include "platform/core/Resource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"

#include <algorithm>

namespace Dialog {

namespace {

std::wstring Unsigned(std::uint64_t value)
{
    return GenericUtility::Utf8ToWide(platform::FormatC("%llu", static_cast<unsigned long long>(value)));
}

double Seconds(std::uint64_t frames, const WAVEFORMATEX& format)
{
    // A format without a sample rate gives 0 instead of a division by zero. 22050 frames at 44100
    // Hz give 0.5.
    return format.nSamplesPerSec ? static_cast<double>(frames) / format.nSamplesPerSec : 0.0;
}

} // namespace

void CListCtrlMorlap::Fill()
{
    for (const int column : {kScale, kFrontSeconds, kBackSeconds, kFrontSamples, kBackSamples})
        AddEditableColumn(column);
    // Added to the label tips of the base, which show a cut cell's whole text.
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    // Columns are made only for an empty header, so filling again replaces the items and leaves
    // the column widths as they are.
    const bool makeColumns = GetHeaderCtrl() && GetHeaderCtrl()->GetItemCount() == 0;
    if (makeColumns) {
        RECT client{};
        GetClientRect(&client);
        const double w = client.right - client.left;
        struct ColumnSpec {
            UINT title;
            const char* builtIn;
            int format;
            double width;
        };
        // The entries stand in the order of the Column enum, because the loop index is used as the
        // column number. The first seven shares add up to 1.0, the list's client width; the three
        // sample columns come on top of it and make the list scroll.
        static const ColumnSpec kColumns[] = {
            {170, "番号", LVCFMT_RIGHT, 0.08},
            {171, "名前", LVCFMT_LEFT, 0.22},
            {172, "倍率", LVCFMT_RIGHT, 0.12},
            {173, "前側切り取り時間 (s)", LVCFMT_RIGHT, 0.12},
            {174, "後側切り取り時間 (s)", LVCFMT_RIGHT, 0.12},
            {175, "時間 (s)", LVCFMT_RIGHT, 0.11},
            {176, "フォーマット", LVCFMT_LEFT, 0.23},
            {177, "前側切り取りサンプル数", LVCFMT_RIGHT, 0.12},
            {178, "後側切り取りサンプル数", LVCFMT_RIGHT, 0.12},
            {179, "サンプル数", LVCFMT_RIGHT, 0.12},
        };
        const int count = showSamples ? 10 : 7;
        // A column is never narrower than its header: the cut columns' long
        // titles would otherwise show only their last word. The list scrolls.
        CClientDC dc(this);
        constexpr int kHeaderMargin = 16;
        for (int c = 0; c < count; ++c) {
            const std::wstring title = LoadToolText(kColumns[c].title, kColumns[c].builtIn);
            // With a client width of 600 a share of 0.12 is 72 pixels; a title 110 pixels wide
            // raises that to 126.
            const int width = std::max(static_cast<int>(kColumns[c].width * w),
                                       static_cast<int>(dc.GetTextExtent(title).cx) + kHeaderMargin);
            InsertColumn(c, title, kColumns[c].format, width);
        }
    }
    DeleteAllItems();
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const MorlapRow& row = (*rows)[i];
        const int item = InsertItem(static_cast<int>(i), Unsigned(row.dataIndex));
        // Row lookups go through this index and not through the item's position.
        SetItemData(item, static_cast<LPARAM>(i));
        SetItemText(item, kName, row.name);
        SetItemText(item, kScale, ShowCellNumber(row.scale));
        SetItemText(item, kFrontSeconds, ShowCellNumber(Seconds(row.frontCut, row.format)));
        SetItemText(item, kBackSeconds, ShowCellNumber(Seconds(row.backCut, row.format)));
        SetItemText(item, kSeconds, ShowCellNumber(Seconds(row.length, row.format)));
        SetItemText(item, kFormat,
                    GenericUtility::Utf8ToWide(platform::FormatC("%dch/%dHz/%dbits", row.format.nChannels,
                                                                 static_cast<int>(row.format.nSamplesPerSec),
                                                                 row.format.wBitsPerSample)));
        // Without the sample setting these three columns were never inserted, so there are no
        // cells to write.
        if (showSamples) {
            SetItemText(item, kFrontSamples, Unsigned(row.frontCut));
            SetItemText(item, kBackSamples, Unsigned(row.backCut));
            SetItemText(item, kSamples, Unsigned(row.length));
        }
    }
    // Runs only when the columns are new, so that a later fill does not undo widths changed since.
    if (makeColumns)
        WidenToTheCells();
}

// A column narrower than its widest cell at first grows to it, so that the
// formats and names read whole.
void CListCtrlMorlap::WidenToTheCells()
{
    for (int c = 0; c < GetHeaderCtrl()->GetItemCount(); ++c) {
        // Autosizing can also shrink a column, so the earlier width is put back when it was
        // larger: 72 stays 72 if the cells need 50, and becomes 95 if they need 95.
        const int share = GetColumnWidth(c);
        SetColumnWidth(c, LVSCW_AUTOSIZE);
        if (GetColumnWidth(c) < share)
            SetColumnWidth(c, share);
    }
}

const MorlapRow* CListCtrlMorlap::RowOf(int item)
{
    const auto index = static_cast<std::size_t>(GetItemData(item));
    // An index outside the rows gives null, which the callers treat as nothing to do or a cut of
    // 0.
    return index < rows->size() ? &(*rows)[index] : nullptr;
}

void CListCtrlMorlap::NormalizeCell(int item, int column)
{
    const MorlapRow* row = RowOf(item);
    if (!row)
        return;
    // The text is taken before any cell is written, since the seconds case uses it once more after
    // overwriting its own cell.
    const std::wstring text = GetItemText(item, column);
    switch (column) {
    case kScale:
        SetItemText(item, column, ShowCellNumber(ReadScaleCell(text)));
        break;
    case kFrontSeconds:
    case kBackSeconds:
        // A cut is never negative: "-1" would wrap to a huge frame count.
        SetItemText(item, column, ShowCellNumber(std::max(ReadScaleCell(text), 0.0)));
        // The frame count is worked out from the text as typed, not from the number just written
        // back, so the way the cell shows it has no influence on the count.
        if (showSamples)
            SetItemText(item, column == kFrontSeconds ? kFrontSamples : kBackSamples,
                        Unsigned(FramesOfSecondsCell(text, row->format)));
        break;
    case kFrontSamples:
    case kBackSamples: {
        // Here the count is the exact value and the seconds are derived from it: 22050 frames at
        // 44100 Hz write 0.5 into the seconds cell.
        const std::uint64_t frames = ReadFramesCell(text);
        SetItemText(item, column, Unsigned(frames));
        SetItemText(item, column == kFrontSamples ? kFrontSeconds : kBackSeconds,
                    ShowCellNumber(Seconds(frames, row->format)));
        break;
    }
    default:
        break;
    }
}

std::uint64_t CListCtrlMorlap::CutFrames(int item, int secondsColumn, int samplesColumn)
{
    const MorlapRow* row = RowOf(item);
    if (!row)
        return 0;
    // When the sample columns are shown their whole frame counts are used directly; otherwise the
    // seconds cell is converted with the row's own sample rate.
    if (showSamples)
        return ReadFramesCell(GetItemText(item, samplesColumn));
    return FramesOfSecondsCell(GetItemText(item, secondsColumn), row->format);
}

std::uint64_t CListCtrlMorlap::FrontFrames(int item) { return CutFrames(item, kFrontSeconds, kFrontSamples); }

std::uint64_t CListCtrlMorlap::BackFrames(int item) { return CutFrames(item, kBackSeconds, kBackSamples); }

bool CListCtrlMorlap::GetCellColor(int item, int subItem, COLORREF* textColor, COLORREF* backColor)
{
    // An unticked row is greyed in all its cells, on the list's ordinary background. Ticked rows
    // take whatever colours the base gives.
    if (!GetCheck(item)) {
        *textColor = kUncheckedText;
        *backColor = GetTextBkColor();
        return true;
    }
    return CListCtrlEx::GetCellColor(item, subItem, textColor, backColor);
}

bool CListCtrlMorlap::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (msg == WM_NOTIFY && hdr && hdr->code == LVN_ENDLABELEDITW) {
        const auto& info = *reinterpret_cast<const NMLVDISPINFOW*>(lParam);
        // The base goes first because NormalizeCell reads the cell, which must already hold the
        // new text. A null pszText means the edit was cancelled, and the cell is left alone.
        const bool handled = CListCtrlEx::OnChildNotify(msg, wParam, lParam, result);
        if (info.item.pszText)
            NormalizeCell(info.item.iItem, info.item.iSubItem);
        return handled;
    }
    if (msg == WM_NOTIFY && hdr && hdr->code == LVN_ITEMCHANGED) {
        // The list repaints only the check box; the row's colours follow the
        // check, so the whole row is painted again. The owner still sees it.
        const auto& change = *reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The check box is kept in the state image bits, so XOR of old and new state shows whether
        // the tick changed. Unticked 0x1000 to ticked 0x2000 leaves 0x3000 and repaints; a mere
        // change of selection leaves 0 in these bits.
        if ((change.uChanged & LVIF_STATE) && ((change.uOldState ^ change.uNewState) & LVIS_STATEIMAGEMASK) != 0)
            RedrawItems(change.iItem, change.iItem);
    }
    return CListCtrlEx::OnChildNotify(msg, wParam, lParam, result);
}

} // namespace Dialog
