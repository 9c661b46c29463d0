// The main window's menu, tool-bar and accelerator commands.
#include "MainWindow/Frame/TonvistaDlg.h"

#include "ChildTools/ProgressDlg.h"
#include "Settings/SystemProfile.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "platform/core/Resource.h"
#include "platform/ui/MessageBox.h"
#include "ui/Dialog/FileDialogEx.h"
#include "ui/WindowUtility/ClipboardText.h"

namespace Dialog {

namespace {

// Turns command ids into actions on the tabs, the recordings and the graphs. OnMenuCommand matches
// an id against three id ranges and then a switch, and tells its caller whether the id was known.
// The file handlers work on the current element of recordings, where element 0 is the recording
// target and survives Close All. Display ranges travel as a DisplayRanges value, written as text
// to the clipboard and parsed back from it. Some handlers show modal or progress windows, during
// which messages are pumped, so they settle recording or playback beforehand.
enum : UINT {
    kFileOpen = 57601,
    kFileClose = 57602,
    kFileCloseAll = 33000,
    kFileSaveAs = 57604,
    kFileSaveAndOpen = 33001,
    kFileSaveFreq = 33002,
    kEditCopyTimeGraph = 33100,
    kEditCopySonograph = 33104,
    kEditCopyRange = 33108,
    kEditPasteRange = 33109,
    kEditCopySetting = 33110,
    kViewViewSetting = 33200,
    kViewLevelMeter = 33202,
    kViewDisplayRange = 33203,
    kToolDataList = 33400,
    kToolCorrelation = 33401,
    kToolSineWave = 33402,
    kToolMorlap = 33403,
    kToolPickUp = 33404,
    kHelpHelp = 57670,
    kHelpLatest = 33500,
    kHelpVersion = 33501,
};
enum : UINT {
    kSaveFreqFailed = 16,
    kHelpFileFailed = 18,
    kHelpPageFailed = 19,
    kToolStartFailed = 27,
    kSavingFreq = 124,
    kFreqDataHeader = 151,
};
constexpr int kRecordingTab = 1;
constexpr int kFirstDataTab = 2;

std::string LoadUtf8(UINT id)
{
    std::string text;
    platform::LoadString(id, text);
    return text;
}

void ShowMessage(CWnd* owner, UINT id)
{
    ::MessageBox(owner, GenericUtility::Utf8ToWide(LoadUtf8(id)),
                 GenericUtility::Utf8ToWide(GenericUtility::kProductName), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// True means the id was recognised, not that the action succeeded: a cancelled file dialog or a
// failed export still returns true.
bool CTonvistaDlg::OnMenuCommand(UINT id)
{
    // Ten consecutive ids, the upper bound excluded. The id is passed on whole, because the
    // recent-file lookup takes the id and not an index.
    if (id >= GenericUtility::ID_FILE_MRU_FILE1 && id < GenericUtility::ID_FILE_MRU_FILE1 + 10) {
        OnFileMru(id);
        return true;
    }
    if (id >= kEditCopyTimeGraph && id <= kEditCopySonograph) {
        // The distance from the first copy id becomes a single graph bit: 33100 gives 1u << 0 = 1
        // and 33104 gives 1u << 4 = 16. The ids must therefore keep the order of the graph type
        // bits.
        graph.CopyToClipboard(1u << (id - kEditCopyTimeGraph));
        return true;
    }
    if (id >= MenuCommands::kDeviceSetting && id <= MenuCommands::kRecordVolume) {
        OnSystemSoundTool(id);
        return true;
    }
    switch (id) {
    case kFileOpen:
        OnFileOpen();
        return true;
    case kFileClose:
        CloseDataTab(tab.GetCurSel());
        return true;
    case kFileCloseAll:
        OnFileCloseAll();
        return true;
    case kFileSaveAs:
        OnFileSaveAs();
        return true;
    case kFileSaveAndOpen:
        OnFileSaveAndOpen();
        return true;
    case kFileSaveFreq:
        OnFileSaveFreq();
        return true;
    case kEditCopyRange:
        OnEditCopyRange();
        return true;
    case kEditPasteRange:
        OnEditPasteRange();
        return true;
    case kEditCopySetting:
        OnEditCopySetting();
        return true;
    case kViewViewSetting:
    case kViewDisplayRange:
    case kViewLevelMeter:
        ToggleToolWindow(id);
        return true;
    case kToolDataList:
        OnToolDataList();
        return true;
    case kToolCorrelation:
        OnToolCorrelation();
        return true;
    case kToolSineWave:
        OnToolSineWave();
        return true;
    case kToolMorlap:
        OnToolMorlap();
        return true;
    case kToolPickUp:
        OnToolPickUp();
        return true;
    case kHelpHelp:
        OnHelpHelp();
        return true;
    case kHelpLatest:
        OnHelpLatest();
        return true;
    case kHelpVersion:
        OnHelpVersion();
        return true;
    default:
        return false;
    }
}

// ---- files ---------------------------------------------------------------------

void CTonvistaDlg::OnFileOpen()
{
    const std::vector<std::string> paths = ChooseFilesToOpen(this, "wav", "Wave", true);
    // An empty list, as after a cancelled dialog, opens nothing.
    if (!paths.empty())
        OpenWaveFiles(paths);
}

void CTonvistaDlg::OnFileCloseAll()
{
    // The recording target is left out of the question because it is not removed below. Nothing
    // has been changed yet when the user cancels.
    if (!QuerySaveUnsavedData(SaveQueryKind::AllButRecording))
        return;
    // Leaves a data tab while its element still exists; the elements are erased only afterwards.
    if (tab.GetCurSel() >= kFirstDataTab)
        tab.SetCurSel(0, false);
    // Element 0 is made current before the others go, so the current one is never among those
    // erased. With four elements, 1 to 3 are erased; with one, the erased span is empty. The list
    // must hold at least element 0, or std::next would step past its end.
    recordings.Select(0);
    recordings.list.erase(std::next(recordings.list.begin()), recordings.list.end());
    recordings.current = recordings.list.begin();
    tab.RemoveDataTabs();
}

void CTonvistaDlg::OnFileSaveAs()
{
    std::size_t index = 0;
    std::string path;
    // Index 0 means that the recording target was saved, and only then does the setting decide
    // whether the file also gets a data tab. An element from a data tab already has one.
    if (SaveDataAs(&index, &path) && index == 0 && CSystemProfile::GetCurrent().Record.OpenSavedRecordData)
        OpenWaveFiles({path});
}

void CTonvistaDlg::OnFileSaveAndOpen()
{
    std::size_t index = 0;
    std::string path;
    // Opens the file whichever element was saved and without asking the setting that Save As
    // follows.
    if (SaveDataAs(&index, &path))
        OpenWaveFiles({path});
}

void CTonvistaDlg::OnFileSaveFreq()
{
    // Ends a running take before the element is fetched, so the export does not read a target that
    // is still being filled. This happens before the file dialog, so cancelling there does not
    // resume the recording.
    if (tab.GetCurSel() == kRecordingTab)
        StopRecording(false);
    SoundData::CRecordDataCore& item = recordings.GetCurrent();
    const std::string tabName = GenericUtility::WideToUtf8(tab.GetTabName(tab.GetCurSel()));
    // An element without a name proposes its tab's name, made valid for a file; one named take.wav
    // proposes take.csv.
    const std::string proposed = item.name.empty()
                                     ? GenericUtility::MakeValidFileName(tabName)
                                     : GenericUtility::CSplitPath(item.name).SetExtension(".csv").GetPath();
    CFileDialogEx2 dialog(false, "csv", proposed.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING,
                          "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = dialog.GetPathName();

    // The block at the cursor is exported by narrowing the item's range for
    // the while; playback streaming from that range would jump with it while
    // the progress window pumps messages, so it stops first.
    StopPlay(false, false);
    CProgressDlg progress(this);
    // The window's title is the string resource that has the same id as the menu command.
    progress.StartWithTitle(LoadUtf8(kFileSaveFreq), 1, (LoadUtf8(kSavingFreq) + tabName).c_str());
    bool saved = false;
    {
        GenericUtility::CWaitCursorGuard wait(true);
        // Kept so that the range the user selected can be put back after the export.
        const double rangeStart = item.rangeStart, rangeEnd = item.rangeEnd;
        const bool block = graph.HasCursor();
        const double d = item.GetDurationSeconds();
        // SetRange takes fractions of the duration: a cursor at 2 s with a block of 0.5 s in 10 s
        // of data gives 0.2 to 0.25. Without a cursor the element's own range is exported, and the
        // test on d avoids a division by zero.
        if (block && d > 0)
            recordings.SetRange(graph.GetCursorTime() / d, (graph.GetCursorTime() + graph.GetBlockSeconds()) / d);
        const DSP::AnalysisOptions options{stereoOperation, windowFunction};
        saved = item.SaveFrequencyData(path, LoadUtf8(kFreqDataHeader), options, &progress);
        // Reached after success, failure and cancellation alike, since the outcome is only held in
        // saved. A return added before this point would leave the element narrowed to the block.
        item.rangeStart = rangeStart;
        item.rangeEnd = rangeEnd;
    }
    // Read before the window closes, and used to keep a cancelled export from being reported as a
    // failure.
    const bool cancelled = progress.IsCancelled();
    progress.Close();
    if (!saved && !cancelled)
        ShowMessage(this, kSaveFreqFailed);
}

void CTonvistaDlg::OnFileMru(UINT id)
{
    const std::string path = GenericUtility::GetRecentFileName(id);
    // The line end is the separator OpenPathList splits at.
    if (!path.empty())
        OpenPathList(path + "\n");
}

// ---- display ranges -------------------------------------------------------------

std::wstring CTonvistaDlg::CopyDisplayRangeText()
{
    DisplayRanges r;
    // Without usable data the time span keeps the initial values of DisplayRanges, while the
    // remaining fields are still filled.
    if (CanOperateOnData())
        recordings.GetRangeSeconds(r.minTime, r.maxTime);
    r.timeMaxValue = graph.GetTimeGraphMaxValue();
    // The cast gives both branches the common type CDataProfile, so one reference serves the live
    // input and a recording.
    const SoundData::CDataProfile& shown =
        tab.GetCurSel() == 0 ? static_cast<const SoundData::CDataProfile&>(captureControl) : recordings.GetCurrent();
    r.minFrequency = shown.MinFrequency;
    r.maxFrequency = shown.MaxFrequency;
    r.frequencyMinValue = graph.GetFrequencyGraphMinValue();
    r.frequencyMaxValue = graph.GetFrequencyGraphMaxValue();
    r.sonographMinValue = graph.GetSonographMinValue();
    r.sonographMaxValue = graph.GetSonographMaxValue();
    return GenericUtility::Utf8ToWide(FormatDisplayRanges(r));
}

void CTonvistaDlg::ApplyDisplayRanges(const DisplayRanges& r)
{
    // Each range is checked and applied on its own, so an empty one leaves only its own axis
    // unchanged. The strict comparison is also false for NaN.
    if (r.maxTime > r.minTime && CanOperateOnData()) {
        const auto [from, to] = FitTimeRange(r.minTime, r.maxTime, recordings.GetCurrent().GetDurationSeconds());
        graph.SetTimeRangeEdits(from, to, false);
    }
    // Values from foreign text are clamped into what the value axes can show.
    if (r.timeMaxValue > 0)
        SetValueRange(Graph::kTimeMax, 0, r.timeMaxValue);
    const WAVEFORMATEX& format =
        tab.GetCurSel() == 0 ? captureControl.GetFormat() : recordings.GetCurrent().GetFormat();
    // Half the sampling rate is the highest frequency that can be shown: 44100 gives 22050. A rate
    // below 4, including 0, gives less than 2 and skips the frequency range.
    const int nyquist = static_cast<int>(format.nSamplesPerSec / 2);
    if (r.minFrequency < r.maxFrequency && nyquist >= 2) {
        const auto [low, high] = FitFrequencyRange(r.minFrequency, r.maxFrequency, nyquist);
        graph.SetFrequencyRangeEdits(low, high);
    }
    // Both bits go in one call, so that lower and upper value are checked and set as a pair.
    if (r.frequencyMinValue < r.frequencyMaxValue)
        SetValueRange(Graph::kFrequencyMin | Graph::kFrequencyMax, r.frequencyMinValue, r.frequencyMaxValue);
    if (r.sonographMinValue < r.sonographMaxValue)
        SetValueRange(Graph::kSonographMin | Graph::kSonographMax, r.sonographMinValue, r.sonographMaxValue);
}

void CTonvistaDlg::OnEditCopyRange() { WindowUtility::SetClipboardText(CopyDisplayRangeText()); }

void CTonvistaDlg::OnEditPasteRange()
{
    // Foreign text: anything but all nine values is ignored without a word.
    if (const auto ranges = ParseDisplayRanges(GenericUtility::WideToUtf8(WindowUtility::GetClipboardText())))
        ApplyDisplayRanges(*ranges);
}

// ---- tools and help -------------------------------------------------------------

void CTonvistaDlg::OnSystemSoundTool(UINT id)
{
    // The message appears only when StartFirst reports that it started nothing from the candidates
    // for this id.
    if (!commands.StartFirst(MenuCommands::SoundToolCandidates(id)))
        ShowMessage(this, kToolStartFailed);
}

void CTonvistaDlg::OnHelpHelp()
{
    if (!commands.OpenHelpFile())
        ShowMessage(this, kHelpFileFailed);
}

void CTonvistaDlg::OnHelpLatest()
{
    // The help shipped with the program is the latest for it; no other page exists.
    if (!commands.OpenHelpFile())
        ShowMessage(this, kHelpPageFailed);
}

} // namespace Dialog
