// Saving recordings from the main window: Save As of the current item, the
// question about unsaved items before they are closed, and closing all
// data tabs.
#include "MainWindow/Frame/TonvistaDlg.h"

#include "ChildTools/ProgressDlg.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "platform/ui/MessageBox.h"
#include "ui/Dialog/FileDialogEx.h"

#include <cstdio>

namespace Dialog {

namespace {

// String table ids for LoadResourceString and FormatResourceString. kSaveOneQuestion is formatted
// with a single tab name, while the text of kSaveListQuestion is followed by a list of names.
enum : UINT {
    kSaveFailedText = 31,
    kSavingText = 164,
    kSaveOneQuestion = 166,
    kSaveListQuestion = 167,
    kSaveAsCaption = 57604,
};

constexpr const char* kWaveFilter = "Wave Files (*.wav)|*.wav|All Files (*.*)|*.*||";

std::wstring ProductName() { return GenericUtility::Utf8ToWide(GenericUtility::kProductName); }

} // namespace

// Saves the current item, so a caller that wants another one selects it first, as
// ConfirmSaveBeforeClose does. Both out parameters may be null. After a cancelled file dialog the
// path is empty, but after a failed write it still holds the chosen name, so only the return value
// tells whether the file was written.
bool CTonvistaDlg::SaveDataAs(std::size_t* index, std::string* path)
{
    const std::size_t i = recordings.GetCurrentIndex();
    if (index)
        *index = i;
    // Item 0 is the recording target, so recording is stopped before its data is named and
    // written.
    if (i == 0)
        StopRecording(false);

    // Tab numbers run one ahead of item numbers because tab 0 is the live view: item 0 is on tab
    // 1, item 3 on tab 4.
    const std::string tabName = GenericUtility::WideToUtf8(tab.GetTabName(static_cast<int>(i) + 1));
    std::string suggested = recordings.GetCurrent().name;
    if (suggested.empty())
        suggested = GenericUtility::MakeValidFileName(tabName);
    // With OFN_OVERWRITEPROMPT the dialog itself asks before an existing file is replaced, so the
    // code below does not ask again.
    CFileDialogEx2 dialog(false, "wav", suggested.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING,
                          kWaveFilter, this);
    if (dialog.DoModal() != IDOK) {
        if (path)
            path->clear();
        return false;
    }
    const std::string chosen = dialog.GetPathName();
    if (path)
        *path = chosen;

    bool saved = false;
    bool cancelled = false;
    {
        // The wait cursor and the progress dialog live only in this block, so both are gone before
        // a failure message can appear.
        GenericUtility::CWaitCursorGuard wait(true);
        CProgressDlg progress(this);
        const std::string text = GenericUtility::LoadResourceString(kSavingText) + tabName;
        progress.StartWithTitle(GenericUtility::LoadResourceString(kSaveAsCaption), 1, text.c_str());
        // The writer fills a temporary file and renames it over the target
        // only when complete: a failed or cancelled save leaves an existing
        // file as it was.
        saved = recordings.SaveCurrent(chosen, false, &progress);
        cancelled = progress.IsCancelled();
        progress.Close();
    }
    if (saved) {
        // The recording target keeps no name: its next take replaces the data.
        if (i != 0)
            recordings.GetCurrent().name = chosen;
        // The mark is copied from the item's flag instead of just being cleared, so the tab agrees
        // with whatever state the save left behind.
        tab.SetUnsavedMark(static_cast<int>(i) + 1, recordings.GetCurrent().modified);
        GenericUtility::GetRecentFileList().Add(chosen);
        GenericUtility::WriteRecentFileList();
        menu.UpdateRecentFileMenu();
    } else if (!cancelled) {
        // Only a real failure is reported; a save the user cancelled ends without a message.
        MessageBox(this, GenericUtility::Utf8ToWide(GenericUtility::LoadResourceString(kSaveFailedText)), ProductName(),
                   MB_OK | MB_ICONEXCLAMATION);
    }
    return saved;
}

// Returns true when closing may go on. A failed save and a cancelled file dialog both count as
// SaveFailed and bring the question up again, with the unsaved items gathered afresh each round.
// The user gets out by saving everything, by No or by Cancel, and only Cancel gives false.
bool CTonvistaDlg::QuerySaveUnsavedData(SaveQueryKind kind, const std::vector<std::size_t>* indices)
{
    SaveAnswer answer;
    do
        answer = ConfirmSaveBeforeClose(kind, indices);
    while (answer == SaveAnswer::SaveFailed);
    return answer == SaveAnswer::GoOn;
}

// Returns the indices of the candidates whose modified flag is set. Listed checks the given
// indices, or item 0 alone when there is no list. With three items, All checks 0, 1 and 2, while
// AllButRecording checks 1 and 2.
std::vector<std::size_t> CTonvistaDlg::UnsavedData(SaveQueryKind kind, const std::vector<std::size_t>* indices)
{
    std::vector<std::size_t> candidates;
    if (kind == SaveQueryKind::Listed)
        candidates = indices ? *indices : std::vector<std::size_t>{0};
    else
        for (std::size_t n = kind == SaveQueryKind::All ? 0 : 1; n < recordings.GetCount(); ++n)
            candidates.push_back(n);
    std::vector<std::size_t> unsaved;
    for (std::size_t n : candidates) {
        const SoundData::CRecordDataCore* item = recordings.GetAt(n);
        if (item && item->modified)
            unsaved.push_back(n);
    }
    return unsaved;
}

// Asks nothing and saves nothing: each modified item, the recording target included, is only named
// on stderr.
void CTonvistaDlg::ReportUnsavedData()
{
    for (std::size_t n : UnsavedData(SaveQueryKind::All, nullptr))
        std::fprintf(stderr, "Korvex: the session ended; not saved: %s\n",
                     GenericUtility::WideToUtf8(tab.GetTabName(static_cast<int>(n) + 1)).c_str());
}

// One round of the question. GoOn means that nothing was unsaved, that the user said No, or that
// each save worked. The first save that returns false ends the round with SaveFailed, and items
// saved before it stay saved.
CTonvistaDlg::SaveAnswer CTonvistaDlg::ConfirmSaveBeforeClose(SaveQueryKind kind,
                                                              const std::vector<std::size_t>* indices)
{
    const std::size_t remembered = recordings.GetCurrentIndex();
    const std::vector<std::size_t> unsaved = UnsavedData(kind, indices);
    const auto name = [this](std::size_t n) {
        return GenericUtility::WideToUtf8(tab.GetTabName(static_cast<int>(n) + 1));
    };
    std::string text;
    // The short question is used when the call concerns a single item: no list, which means item
    // 0, or a list of one. Several candidates get the list form even if just one of them is
    // modified.
    if (kind == SaveQueryKind::Listed && (!indices || indices->size() == 1)) {
        if (!unsaved.empty())
            text = GenericUtility::FormatResourceString(kSaveOneQuestion, name(unsaved.front()).c_str());
    } else {
        text = GenericUtility::LoadResourceString(kSaveListQuestion) + "\n\n";
        for (std::size_t n : unsaved)
            text += name(n) + "\n";
    }
    recordings.Select(remembered);
    if (unsaved.empty())
        return SaveAnswer::GoOn;

    const int answer =
        MessageBox(this, GenericUtility::Utf8ToWide(text), ProductName(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO)
        return SaveAnswer::GoOn;
    // Closing the box without choosing a button also ends up here and counts as Cancel.
    if (answer != IDYES)
        return SaveAnswer::Cancelled;
    const int selected = tab.GetCurSel();
    for (std::size_t n : unsaved) {
        // SaveDataAs takes no item argument, so the tab and the current recording are both moved
        // to n before it is called.
        tab.SetCurSel(static_cast<int>(n) + 1, false);
        recordings.Select(n);
        if (!SaveDataAs()) {
            tab.SetCurSel(selected, false);
            return SaveAnswer::SaveFailed;
        }
    }
    tab.SetCurSel(selected, false);
    return SaveAnswer::GoOn;
}

// Drops the items behind the recording target, the same ones the question covers. When the user
// cancels, it returns false and nothing is closed.
bool CTonvistaDlg::CloseAllDataTabs()
{
    if (!QuerySaveUnsavedData(SaveQueryKind::AllButRecording))
        return false;
    // Tabs 0 and 1 stay, so only a selection beyond them has to move before the data tabs go.
    if (tab.GetCurSel() > 1)
        tab.SetCurSel(0, false);
    // The current iterator must point at the surviving first item before the rest is erased, or it
    // could refer to a destroyed element. The list needs at least that one item, since std::next
    // steps over it.
    recordings.current = recordings.list.begin();
    recordings.list.erase(std::next(recordings.list.begin()), recordings.list.end());
    tab.RemoveDataTabs();
    return true;
}

} // namespace Dialog
