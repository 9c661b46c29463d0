// The tool dialogs the main window's commands open: the recording list, the
// three Morlap tools, the cut-out, the settings image and the About box.
#include "MainWindow/Frame/TonvistaDlg.h"

#include "ChildTools/ProgressDlg.h"
#include "Settings/SystemProfile.h"
#include "Tools/AboutDlg.h"
#include "Tools/DataListDlg.h"
#include "Tools/MorlapTools.h"
#include "Tools/PickUpDlg.h"
#include "Tools/PickUpJob.h"
#include "Tools/ToolText.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>

namespace Dialog {

namespace {

// String resource ids. kPickUpDone names a format text that takes two counts, the short pieces and
// then the long ones.
enum : UINT {
    kDataListCaption = 33400,
    kPickUpCaption = 33404,
    kAnalysingText = 130,
    kAnalysisCancelled = 26,
    kOverwriteQuestion = 34,
    kWriteCancelled = 35,
    kWriteFailed = 36,
    kPickUpDone = 37,
};

std::wstring Text(UINT id) { return GenericUtility::Utf8ToWide(GenericUtility::LoadResourceString(id)); }

// The recording list's order after the list dialog: the recording target,
// the kept rows, recordings without a row (never shown, never closed), then
// the deleted rows, so that closing them leaves the others' tabs in place.
std::vector<std::size_t> DataListOrder(const CDataListDlg& dialog, std::size_t count)
{
    // Index 0, the recording target, heads the order whatever the rows say, so the loops below
    // pass over dataId 0. Count must be at least 1. With count 5, rows 0, 3, 1, 4 and a kept count
    // of 3, recording 2 has no row and the result is 0, 3, 1, 2, 4.
    std::vector<std::size_t> order{0};
    std::vector<bool> listed(count, false);
    listed[0] = true;
    const std::vector<CDataListDlg::Row>& rows = dialog.GetRows();
    for (const CDataListDlg::Row& row : rows)
        if (row.dataId > 0 && static_cast<std::size_t>(row.dataId) < count)
            listed[static_cast<std::size_t>(row.dataId)] = true;
    // Ids outside 1 to count - 1 are dropped here, so each index in the result is valid for the
    // recording list.
    auto append = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (rows[k].dataId > 0 && static_cast<std::size_t>(rows[k].dataId) < count)
                order.push_back(static_cast<std::size_t>(rows[k].dataId));
    };
    // A negative kept count is taken as 0, and the calls below cap it at the number of rows, so
    // neither append reads past the rows.
    const auto kept = static_cast<std::size_t>(std::max(dialog.GetKeptCount(), 0));
    append(0, std::min(kept, rows.size()));
    for (std::size_t i = 1; i < count; ++i)
        if (!listed[i])
            order.push_back(i);
    append(std::min(kept, rows.size()), rows.size());
    return order;
}

} // namespace

// Runs the list dialog in Manage mode and applies its result in a fixed sequence: names, order,
// deletions, selected tab. Names come first because they are addressed by the indices the
// recordings had when the dialog opened, which the reordering makes stale.
void CTonvistaDlg::OnToolDataList()
{
    StopRecording(false);
    CDataListDlg& dialog = toolOwner.GetDataListDlg();
    dialog.Reset(LoadToolText(kDataListCaption, "録音データ一覧"),
                 static_cast<std::int64_t>(recordings.GetCurrentIndex()), DataListMode::Manage);
    for (std::size_t i = 0; i < recordings.GetCount(); ++i)
        toolOwner.AddDataListRow(dialog, i);
    if (dialog.DoModal() != IDOK)
        return;

    const std::vector<CDataListDlg::Row>& rows = dialog.GetRows();
    const std::size_t count = recordings.GetCount();
    // Row 0's id is the recording target, whose tab keeps its name; deleted rows are passed over,
    // as their tabs are about to go.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::int64_t id = rows[k].dataId;
        if (dialog.IsDeleted(k) || id <= 0 || static_cast<std::size_t>(id) >= count)
            continue;
        // Recording i sits on tab i + 1, since tab 0 is the live view. Only a changed name is
        // written.
        if (tab.GetTabName(static_cast<int>(id) + 1) != rows[k].name)
            tab.SetTabName(static_cast<int>(id) + 1, rows[k].name);
    }

    // The tab list starts at the second entry, as the live view and the target's tab stay put:
    // order 0, 3, 1, 2 gives tabs 4, 2, 3. Two rows with the same id would make the order longer
    // than count, which the size check below catches.
    const std::vector<std::size_t> order = DataListOrder(dialog, count);
    std::vector<int> tabOrder;
    for (std::size_t j = 1; j < order.size(); ++j)
        tabOrder.push_back(static_cast<int>(order[j]) + 1);
    // Both or neither: a list and tabs in different orders would show one
    // recording under another's name.
    if (order.size() == count && tab.Reorder(tabOrder))
        SoundData::ReorderRecordList(order, recordings.list);

    std::vector<int> closing;
    bool clearTarget = false;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!dialog.IsDeleted(k))
            continue;
        // The target has a fixed place at index 0, so deleting its row empties it through
        // OnSoundClear and does not close its tab.
        if (rows[k].dataId == 0) {
            clearTarget = true;
            continue;
        }
        const auto at = std::find(order.begin(), order.end(), static_cast<std::size_t>(rows[k].dataId));
        if (at != order.end())
            closing.push_back(static_cast<int>(at - order.begin()) + 1);
    }
    if (clearTarget)
        OnSoundClear(); // as the menu's command: the save question, then the target emptied
    if (!closing.empty())
        CloseDataTabs(closing);

    // A selection is followed only when it is a single row; with none or several the tabs stay as
    // they are.
    const std::vector<std::int64_t>& selected = dialog.GetSelectedPositions();
    if (selected.size() == 1) {
        const bool targetListed = !rows.empty() && rows.front().dataId == 0 && !dialog.IsDeleted(0);
        // Kept rows come first, so a row's position leads straight to its tab. With the target in
        // front, position 2 is recording 2 on tab 3; without it, position 0 is already recording
        // 1, so position 2 is tab 4.
        const int position = static_cast<int>(selected.front()) + (targetListed ? 1 : 2);
        if (position < tab.GetTabCount())
            tab.SetCurSel(position, false);
    }
}

// The Dialog:: qualifier is needed to reach the free function: the bare name would find this
// member, which takes no arguments.
void CTonvistaDlg::OnToolCorrelation() { Dialog::OnToolCorrelation(toolOwner); }

void CTonvistaDlg::OnToolSineWave() { Dialog::OnToolSineWave(toolOwner, toolOwner.GetSineWaveDlg()); }

void CTonvistaDlg::OnToolMorlap() { Dialog::OnToolMorlap(toolOwner, toolOwner.GetMorlapDlg()); }

// Cuts the current recording into short and long pieces and writes them to a folder. Analysis, the
// check of name lengths and the overwrite question all come before the first write, so leaving at
// any of them writes no piece. Each way out after the progress window has started closes it.
void CTonvistaDlg::OnToolPickUp()
{
    if (!recordings.GetCurrent().HasData())
        return;
    StopRecording(false);
    SoundData::CRecordDataCore& current = recordings.GetCurrent();
    CPickUpDlg& dialog = toolOwner.GetPickUpDlg();
    const int currentTab = static_cast<int>(recordings.GetCurrentIndex()) + 1;
    // The tab name becomes part of file names, so characters a file name cannot hold are dealt
    // with first. Prefix and folder are set at each opening, while threshold, interval, duration
    // and margin stay as the kept dialog last had them.
    dialog.prefix = GenericUtility::Utf8ToWide(
        GenericUtility::MakeValidFileName(GenericUtility::WideToUtf8(tab.GetTabName(currentTab))));
    // A recording whose name has no directory part falls back to the folder the file dialogs
    // visited last.
    std::string folder = GenericUtility::CSplitPath(current.name).directory;
    if (folder.empty())
        folder = GetCurrentSettings().System.GetFileDialogLastVisited();
    dialog.folder = GenericUtility::Utf8ToWide(folder);
    AddTrailingSlash(dialog.folder);
    if (dialog.DoModal() != IDOK)
        return;

    const std::wstring caption = LoadToolText(kPickUpCaption, "録音データ切り出し");
    auto show = [&](const std::wstring& text, UINT type) { return MessageBox(this, text, caption, type); };
    GenericUtility::CWaitCursorGuard wait(true);
    CProgressDlg progress(this);
    progress.StartWithTitle(GenericUtility::WideToUtf8(caption), 10,
                            GenericUtility::LoadResourceString(kAnalysingText).c_str());

    // The job keeps a pointer to the recording's format, not a copy, so the recording has to stay
    // in place until the job is done. The bytes worked on run from firstByte up to, but not
    // including, endByte.
    PickUpJob job;
    job.format = &current.GetFormat();
    job.bytes = current.GetData();
    current.GetRangeBytes(job.firstByte, job.endByte);
    const std::string folderUtf8 = GenericUtility::WideToUtf8(dialog.folder);
    if (!job.Analyze(dialog.threshold, dialog.interval, dialog.duration, dialog.margin,
                     GenericUtility::WideToUtf8(dialog.prefix), folderUtf8, &progress)) {
        progress.Close();
        show(Text(kAnalysisCancelled), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int s = static_cast<int>(job.shortPieces.size()), l = static_cast<int>(job.longPieces.size());
    auto doneText = [&] { return GenericUtility::Utf8ToWide(GenericUtility::FormatResourceString(kPickUpDone, s, l)); };
    // Finding nothing is no failure: the usual closing text is shown with both counts 0.
    if (s == 0 && l == 0) {
        progress.Close();
        show(doneText(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Short pieces are looked at first, and one name is enough to stop. Checking here keeps a run
    // from breaking off half way at such a name.
    std::string tooLong = job.shortPieces.FirstNameTooLong();
    if (tooLong.empty())
        tooLong = job.longPieces.FirstNameTooLong();
    if (!tooLong.empty()) {
        progress.Close();
        show(NameTooLongText(tooLong), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::string existingShort = job.shortPieces.ListNames(true), existingLong = job.longPieces.ListNames(true);
    if (!existingShort.empty() || !existingLong.empty()) {
        const std::string question =
            GenericUtility::LoadResourceString(kOverwriteQuestion) + "\n\n" + existingShort + "\n" + existingLong;
        // Asked with the progress window still open, because a Yes goes on using it. Any other
        // answer ends the command.
        if (show(GenericUtility::Utf8ToWide(question), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            progress.Close();
            return;
        }
    }
    // The analysis ran on 10 steps; writing counts one per piece and one more, so 3 short and 2
    // long pieces give 6.
    progress.SetStepCount(s + l + 1);
    // The long pieces are not begun when writing the short ones fails or is cancelled.
    const bool written = job.shortPieces.Write(recordings, &progress) && job.longPieces.Write(recordings, &progress);
    // Read before Close, so that the choice between the two messages rests on the state the
    // writing left.
    const bool cancelled = progress.IsCancelled();
    progress.Close();
    if (!written) {
        const UINT id = cancelled ? kWriteCancelled : kWriteFailed;
        show(Text(id) + L"\n\n" + dialog.folder, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    show(doneText() + GenericUtility::Utf8ToWide("\n\n" + job.shortPieces.ListNames(false) + "\n" +
                                                 job.longPieces.ListNames(false)),
         MB_OK | MB_ICONINFORMATION);
}

void CTonvistaDlg::OnEditCopySetting() { toolOwner.GetCopySettingDlg().DoModal(); }

void CTonvistaDlg::OnHelpVersion()
{
    CAboutDlg about;
    about.openHelp = [this] { OnHelpHelp(); };
    about.DoModal();
}

} // namespace Dialog
