// The main window's live engine: when capture runs, how recordings start,
// wait for their trigger, take the captured bytes and stop (sequential takes
// included), and playback of the shown data with its cursor.
#include "MainWindow/Frame/TonvistaDlg.h"

#include "Settings/SystemProfile.h"
#include "Tools/SequentialRecordingDlg.h"
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Resource.h"
#include "platform/ui/FlashWindow.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "ui/Dialog/FileDialogEx.h"
#include "ui/WindowUtility/ScreenShot.h"

#include <algorithm>
#include <cmath>

namespace Dialog {

namespace {

// These ids arrive at OnLiveCommand from the menu and toolbar; StopRecording also sends
// kSoundClear and kSoundRecord to its own window to chain sequential takes.
constexpr UINT kSoundPlay = 33301, kSoundPause = 33302, kSoundStop = 33303, kSoundRecord = 33304,
               kSoundRecordSequential = 33305, kSoundClear = 33306;
constexpr UINT kFileClose = 57602;
// EnableDataCommands greys or enables these as a group, depending on whether the shown tab holds
// stored data.
constexpr UINT kFileData[] = {57604, 33001, 33002}, kToolData[] = {33401, 33404};
constexpr UINT kCopyTimeGraph = 33100, kCopyTimeGraph2 = 33101, kCopyFrequencyGraph = 33102,
               kCopyFrequencyGraph2 = 33103, kCopySonograph = 33104;
constexpr UINT kWaitingText = 160;
constexpr UINT kSequentialSaveFailed = 38, kSequentialFinished = 39, kRecordingTabName = 163;
// Tab numbers run one ahead of recording indexes: tab 0 has no recording, tab 1 shows recording 0,
// which takes the captured bytes, and recording 3 sits on tab 4.
constexpr int kRealtimeTab = 0, kRecordingTab = 1;
// Bit masks that must stay consistent: 15 | 16 gives 31, the time graphs are the low two bits (3),
// and the analysed graphs are the remainder, 31 - 3 = 28, sonograph included.
constexpr int kAllGraphs = 31, kTimeAndFrequency = 15, kSonograph = 16, kTimeGraphs = 3, kAnalysedGraphs = 28;
// The time graph's threshold lines: the over-range warning's, the trigger's.
constexpr int kOverRangeLine = 0, kTriggerLine = 1;
// The caption flashes for one analysis step, at most this long.
constexpr DWORD kMaxFlashMs = 50;

// A missing resource yields an empty string, so a caller that needs visible text has to bring its
// own fallback, as KeepRecordingAsData does.
std::wstring LoadText(UINT id)
{
    std::string utf8;
    return platform::LoadString(id, utf8) ? GenericUtility::Utf8ToWide(utf8) : std::wstring{};
}

// "%s" of a text taken as it stands, so a "%" in the path stays text.
std::wstring ReplaceFirstS(std::wstring pattern, const std::wstring& value)
{
    const std::size_t at = pattern.find(L"%s");
    // A pattern without "%s" comes back unchanged and the value is dropped.
    if (at != std::wstring::npos)
        pattern.replace(at, 2, value);
    return pattern;
}

} // namespace

// The order matters: the capture format is set first because the timing, the history size and the
// prepared buffers are all derived from it, and the timing is computed before GetHistoryBytes
// reads the resulting Interval and BlockTime.
void CTonvistaDlg::InitializeLive(const CSystemProfile& settings)
{
    captureControl.SetSink(this);
    playControl.SetSink(this);
    captureControl.Initialize(settings.Capture.AutoDisplaySetting, CaptureControl::kMonitorTimerId);
    playControl.Initialize(settings.Analysis.AutoDisplaySetting, PlayControl::kMonitorTimerId);
    captureControl.SetFormat(settings.Capture.Format);
    captureControl.SetDevice(settings.Capture.CaptureDevice);
    captureControl.SetDiscardTime(settings.Record.DiscardTimeOnStartCapturing);
    playControl.GetThread().SetDevice(settings.Play.PlayDevice);
    captureControl.MinFrequency = 20;
    // Half the sample rate is the highest frequency the samples can carry: 44100 Hz gives 22050.
    captureControl.MaxFrequency = static_cast<int>(settings.Capture.Format.nSamplesPerSec / 2);
    ComputeAnalysisTiming();
    ApplyAnalysisTiming();
    captureControl.SetWeight(settings.Capture.DisplayUpdateRatio);
    captureControl.SetBoost(settings.Capture.BoostDisplay);
    // The floor of 1 keeps a zero or negative setting from turning into a zero or huge unsigned
    // interval.
    playControl.SetInterval(static_cast<UINT>(std::max(settings.Analysis.Interval, 1)));
    playControl.SetWeight(settings.Analysis.DisplayUpdateRatio);
    playControl.SetBoost(settings.Analysis.BoostDisplay);
    // Positive: a ring that overwrites; negative: one that stops when full.
    const auto& record = settings.Record;
    recordings.defaultMinFrequency = 20;
    // With MaxTime 60 this gives -60 when StopOnOverTimeLimit is set and 60 when it is not; with
    // LimitTime off it is 0.
    recordings.recordLength = record.LimitTime ? (record.StopOnOverTimeLimit ? -record.MaxTime : record.MaxTime) : 0;
    recordings.historyBytes = GetHistoryBytes();
    recordings.PrepareHistory(captureControl.GetFormat());
    recordings.PrepareRecording(captureControl.GetFormat(), false);
}

// Returns false for an id it does not handle, so the caller can tell that the command is still
// open.
bool CTonvistaDlg::OnLiveCommand(UINT id)
{
    switch (id) {
    case kSoundPlay:
        StartPlay();
        return true;
    case kSoundPause:
        OnSoundPause();
        return true;
    case kSoundStop:
        // Ending the take with false also closes a sequential run, including its summary box,
        // before playback is stopped.
        StopRecording(false);
        StopPlay(true, true);
        return true;
    case kSoundRecord:
        StartRecording();
        return true;
    case kSoundRecordSequential:
        OnSoundRecordSequential();
        return true;
    case kSoundClear:
        OnSoundClear();
        return true;
    default:
        return false;
    }
}

// Works as a toggle. Pausing keeps both the cursor and the assigned data, and these are the two
// things the first branch needs to resume; StartPlay then begins at the cursor's frame.
void CTonvistaDlg::OnSoundPause()
{
    if (!playControl.IsPlaying() && playControl.GetThread().HasData() && graph.HasCursor())
        StartPlay();
    else
        StopPlay(false, false);
}

void CTonvistaDlg::OnSoundRecordSequential()
{
    ShowLevelMeterDlg(true);
    // Kept for the window's life: prefix, folder and number carry over.
    CSequentialRecordingDlg& dialog = toolOwner.GetSequentialRecordingDlg();
    dialog.lastVisitedFolder = GetLastVisitedFolder();
    if (dialog.DoModal() != IDOK)
        return;
    ShowLevelMeterDlg(true);
    // The callback outlives this method in sequentialNextName and holds the dialog by reference,
    // which works because toolOwner keeps the dialog. It hands the take number in and reads it
    // back after NextFileName, so the caller records the number the dialog ended up with. An empty
    // path means refusal, with the reason in the second argument.
    StartSequentialRecording(dialog.fileNumber, [&dialog](int& number, std::wstring& refusal) {
        dialog.fileNumber = number;
        const std::string path = GenericUtility::WideToUtf8(dialog.NextFileName());
        number = dialog.fileNumber;
        if (path.empty())
            refusal = dialog.FailureMessage();
        return path;
    });
}

void CTonvistaDlg::OnSoundClear()
{
    // Greyed while a take runs: its question would offer to save a take that
    // grows under it, and saving ends the take. An accelerator still comes.
    if (captureControl.IsRecording())
        return;
    // A false answer leaves the recording, its tab and its graphs untouched.
    if (!QuerySaveUnsavedData(SaveQueryKind::Listed))
        return;
    // Clear works from every tab. When another tab is in front, only the recording target and its
    // tab mark change, and the graphs keep showing the other data.
    const bool shown = tab.GetCurSel() == kRecordingTab;
    // Playback may stream from the very buffer that is emptied next.
    if (shown)
        StopPlay(true, true);
    recordings.PrepareRecording(captureControl.GetFormat(), false);
    UpdateTabModifiedMark(true);
    if (!shown)
        return;
    EnableDataCommands(false);
    graph.ClearGraphs(kAllGraphs);
    RefreshRecordingTab();
    const SoundData::CRecordDataCore& target = *recordings.GetAt(0);
    statusBar.SetFormatText(target.GetFormat(), target.GetDataSize());
    UpdateSoundCommands();
    graph.EnableTimeRangeEdits(CanOperateOnData());
    // An empty target shows no second time graph, and it has nothing to copy.
    UpdateTimeGraph2Layout();
}

// Sizes the history from the live capture's timing, whichever tab is shown.
std::uint64_t CTonvistaDlg::GetHistoryBytes() const
{
    const CSystemProfile& settings = CSystemProfile::GetCurrent();
    // A negative BlockTime and a zero Interval mean that no timing has been computed yet, so the
    // profile's settings stand in.
    const double block = captureControl.BlockTime < 0 ? settings.Capture.FFTBlockSize : captureControl.BlockTime;
    const int interval = captureControl.Interval == 0 ? settings.Capture.Interval : captureControl.Interval;
    return HistoryBytes(captureControl.GetFormat(), block, interval);
}

// --- capture and recording states ---------------------------------------

void CTonvistaDlg::UpdateCaptureState()
{
    // Capture runs for the realtime view or for a take. Switching from the realtime tab to a data
    // tab therefore stops it, unless a recording is in progress.
    const bool wanted = tab.GetCurSel() == kRealtimeTab || captureControl.IsRecording();
    const bool was = captureControl.IsCapturing();
    if (was != wanted)
        captureControl.StartCapture(wanted);
    // The state is read again instead of trusting the request, because a start can fail. The
    // history is rebuilt and the meter told only after a real switch.
    if (captureControl.IsCapturing() != was) {
        recordings.historyBytes = GetHistoryBytes();
        recordings.PrepareHistory(captureControl.GetFormat());
        OnLevelMeterEvent(LevelMeterEvent::CaptureSwitched);
    }
    // Needed even without a switch, since the answer also depends on the selected tab and on
    // whether a take runs.
    graph.EnableTimeRangeEdits(CanOperateOnData());
}

void CTonvistaDlg::StopCapture()
{
    // StopRecording alone would not be enough: its UpdateCaptureState keeps capture running while
    // the realtime tab is shown, so the next line switches it off explicitly.
    StopRecording(false);
    captureControl.StartCapture(false);
    OnLevelMeterEvent(LevelMeterEvent::CaptureSwitched);
}

void CTonvistaDlg::OnCaptureFailed(UINT stringId)
{
    // After a failed start there is no running capture to stop, and StartRecording withdraws its
    // own recording flag when it finds capture not running. Any other failure is stopped before
    // the message box opens, because the box keeps dispatching messages while it is up.
    if (stringId != CaptureControl::kStartFailed)
        StopCapture();
    ShowLiveMessage(stringId, MB_OK);
}

// Secures the old take, empties the target, then switches recording on and lets UpdateCaptureState
// start the device if needed. The trigger wait is armed only once capture is known to run.
void CTonvistaDlg::StartRecording()
{
    if (captureControl.IsRecording())
        return;
    SoundData::CRecordDataCore* target = recordings.GetAt(0);
    // An unsaved take is either duplicated into a tab of its own or offered for saving; declining
    // the question with false abandons the new recording before anything is emptied.
    if (target && target->modified) {
        if (CSystemProfile::GetCurrent().Record.DuplicateUnSavedData)
            KeepRecordingAsData();
        else if (!QuerySaveUnsavedData(SaveQueryKind::Listed))
            return;
    }
    recordings.PrepareRecording(captureControl.GetFormat(), false);
    UpdateTabModifiedMark(true);
    if (tab.GetCurSel() == kRecordingTab) {
        EnableDataCommands(false);
        // The emptied target, not the last take, until the first bytes come.
        statusBar.SetFormatText(captureControl.GetFormat(), 0);
        graph.ClearCursor();
        // The emptied target has its own span (and maybe another rate).
        ApplyFrequencyBinRange();
    }
    OnLevelMeterEvent(LevelMeterEvent::RecordingStarted);
    // Gives each take its own number, so AppendRecordData can notice that the take it was filling
    // has been replaced during the same tick.
    ++takeSerial;
    // Must precede UpdateCaptureState, which reads this flag; on a tab other than the realtime
    // one, capture would not be wanted without it.
    captureControl.SetRecording(true);
    UpdateCaptureState();
    if (!captureControl.IsCapturing()) {
        // The device could not start: nothing records.
        captureControl.SetRecording(false);
        UpdateSoundCommands();
        return;
    }
    SetTriggerWait(CSystemProfile::GetCurrent().Record.WaitForTriggered);
    // While waiting, no tick draws this tab, so the emptied target is drawn here. Without a
    // trigger the first captured chunk does it.
    if (tab.GetCurSel() == kRecordingTab && triggerWait)
        RefreshRecordingTab();
    // The meter shows whether the input comes near the trigger's level.
    if (triggerWait)
        ShowLevelMeterDlg(true);
    UpdateSoundCommands();
    UpdateTimeGraph2Layout();
}

void CTonvistaDlg::StartSequentialRecording(int number, NextFileName nextName)
{
    if (captureControl.IsRecording())
        return;
    // Set before StartRecording because the trigger wait it arms puts the take number into the
    // status bar.
    sequential.Start(number);
    sequentialNextName = std::move(nextName);
    StartRecording();
}

// Ends the running take. With nextTake set, a sequential run saves the take, clears the target and
// starts again; with false the run ends after saving and its summary is shown. Outside a
// sequential run the take simply stops.
void CTonvistaDlg::StopRecording(bool nextTake)
{
    if (!captureControl.IsRecording())
        return;
    SoundData::CRecordDataCore* target = recordings.GetAt(0);
    const bool hasData = target && target->HasData();
    // An empty take is not worth a file, so a request for the next one leaves it running, for
    // example while it still waits for its trigger.
    if (nextTake && !hasData)
        return;
    // Cleared before UpdateCaptureState so that capture stops too, unless the realtime tab still
    // needs it.
    captureControl.SetRecording(false);
    UpdateCaptureState();
    statusBar.SetRecordingText(nullptr, 0, false, -1);
    // Also covers a take stopped before its trigger came: the waiting text goes and the collected
    // pre-trigger bytes are dropped.
    SetTriggerWait(false);
    if (tab.GetCurSel() == kRecordingTab)
        RefreshRecordingTab();
    UpdateSoundCommands();
    UpdateTimeGraph2Layout();
    OnLevelMeterEvent(LevelMeterEvent::RecordingStopped);
    if (!sequential.IsActive())
        return;

    // A run stopped by hand before any data came skips the saving and goes straight to the
    // summary.
    if (hasData && sequentialNextName) {
        int number = sequential.GetTakeNumber();
        std::wstring refusal;
        const std::string path = sequentialNextName(number, refusal);
        // SaveCurrent works on the selected recording, so the target is selected for the save and
        // the former selection is restored on both the failing and the successful path.
        const std::size_t current = recordings.GetCurrentIndex();
        recordings.Select(0);
        // An empty path short-circuits, so SaveCurrent is not called when the callback refused to
        // name a file.
        if (path.empty() || !recordings.SaveCurrent(path, false, nullptr)) {
            recordings.Select(current);
            // The callback's own reason wins; without one, the general failure text with the path
            // is shown.
            const std::wstring text =
                !refusal.empty() ? refusal
                                 : ReplaceFirstS(LoadText(kSequentialSaveFailed), GenericUtility::Utf8ToWide(path));
            // Taken before Reset so the message can still list the run. The run is also closed
            // before the modal box opens.
            const std::wstring summary = sequential.GetSummary();
            sequential.Reset();
            sequentialNextName = nullptr;
            ::MessageBox(this, text + L"\n\n" + summary, L"", MB_OK);
            return;
        }
        // Uses the number as the callback left it, which may differ from the one asked for.
        sequential.AddSavedFile(number, path);
        recordings.Select(current);
        // SendMessage returns only after the command has been handled, so the target is already
        // emptied when the next take is started below.
        SendMessage(WM_COMMAND, kSoundClear);
    }
    // Returns without a summary, because the run is still active and continues with the new take.
    if (nextTake) {
        SendMessage(WM_COMMAND, kSoundRecord);
        return;
    }
    const std::wstring summary = sequential.GetSummary();
    sequential.Reset();
    sequentialNextName = nullptr;
    ::MessageBox(this, LoadText(kSequentialFinished) + L"\n\n" + summary, L"", MB_OK | MB_ICONINFORMATION);
}

void CTonvistaDlg::KeepRecordingAsData()
{
    // The tab below is added only once the duplicate exists, which keeps tabs and recordings in
    // step.
    if (recordings.GetCount() == 0 || !recordings.DuplicateRecordingTarget())
        return;
    std::wstring base = LoadText(kRecordingTabName);
    if (base.empty())
        base = L"録音データ";
    std::vector<std::wstring> dataNames;
    // Starts behind the realtime and recording tabs, so only the names of data tabs count when the
    // next free number is sought.
    for (int i = 2; i < tab.GetTabCount(); ++i)
        dataNames.push_back(tab.GetTabName(i));
    tab.AddTab(MakeDuplicateName(base, NextDuplicateNumber(base, dataNames)), true);
}

void CTonvistaDlg::SetTriggerWait(bool on)
{
    // Set before UpdateTriggerDisplay, which reads it. The pre-trigger buffer is emptied in both
    // directions, so no bytes of an earlier wait reach a later take.
    triggerWait = on;
    preTrigger.Clear();
    UpdateTriggerDisplay();
    // Recording, with nothing recorded yet: the pane blinks the waiting text.
    if (on)
        statusBar.SetRecordingText(&captureControl.GetFormat(), 0, true,
                                   sequential.IsActive() ? sequential.GetTakeNumber() : -1);
}

// Shows the wait in one of two ways: on the realtime tab as a line at the trigger threshold, on
// the recording tab as a text over the time graph. Called on tab switches and whenever the wait
// changes, it also removes whichever no longer applies.
void CTonvistaDlg::UpdateTriggerDisplay()
{
    Control::CGraphCtrl* timeGraph = graph.timeGraph.get();
    if (!timeGraph)
        return;
    const bool waiting = captureControl.IsRecording() && triggerWait;
    const int selected = tab.GetCurSel();
    ShowTimeGraphLine(kTriggerLine, waiting && selected == kRealtimeTab,
                      CSystemProfile::GetCurrent().Record.ThresholdToTrigger);
    // In the templates' font face, centred; made once, its text image kept.
    static WindowUtility::CTextOverlay waitingText(LoadText(kWaitingText), L"MS UI Gothic", 20, 5);
    WindowUtility::CTextOverlay* overlay = waiting && selected == kRecordingTab ? &waitingText : nullptr;
    // Comparing pointers suffices because there is a single static overlay; the graph is redrawn
    // only when it appears or disappears.
    if (timeGraph->overlays[0] != overlay) {
        timeGraph->overlays[0] = overlay;
        graph.RedrawGraph(Graph::kTimeGraph, false, false);
    }
}

void CTonvistaDlg::UpdateOverRangeDisplay()
{
    const auto& capture = CSystemProfile::GetCurrent().Capture;
    // The line is limited to the realtime tab; over stored data it is switched off even when the
    // warning is enabled.
    ShowTimeGraphLine(kOverRangeLine, tab.GetCurSel() == kRealtimeTab && capture.WarnOverRange,
                      capture.OverRangeThreshold);
}

void CTonvistaDlg::ShowTimeGraphLine(int line, bool on, double value)
{
    Control::CGraphCtrl* timeGraph = graph.timeGraph.get();
    // Leaves early when nothing changes, so callers can repeat the call on each tab switch without
    // causing a redraw. Exact comparison works because the same setting is passed again, not a
    // recomputed value.
    if (!timeGraph || (timeGraph->referenceLineOn[line] == on && timeGraph->referenceLineValue[line] == value))
        return;
    timeGraph->referenceLineOn[line] = on;
    timeGraph->referenceLineValue[line] = value;
    graph.RedrawGraph(Graph::kTimeGraph, true, false);
}

void CTonvistaDlg::CheckOverRange(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size)
{
    const CSystemProfile& settings = CSystemProfile::GetCurrent();
    // FindLevel gives a position inside the chunk when the threshold is reached; a result of size
    // or more means it was not, and no flash follows.
    if (!settings.Capture.WarnOverRange || DSP::FindLevel(format, bytes, size, settings.Analysis.StereoOperation,
                                                          settings.Capture.OverRangeThreshold) >= size)
        return;
    const int step = captureControl.Interval ? captureControl.Interval : settings.Capture.Interval;
    FLASHWINFO flash;
    flash.hwnd = GetSafeHwnd();
    flash.dwFlags = FLASHW_CAPTION;
    flash.uCount = 1;
    // A 20 ms step flashes for 20 ms, a 200 ms step for 50. The inner floor of 0 keeps a negative
    // step from becoming a huge unsigned value.
    flash.dwTimeout = std::min(static_cast<DWORD>(std::max(step, 0)), kMaxFlashMs);
    FlashWindowEx(&flash);
}

// --- the capture tick's consumers ----------------------------------------

void CTonvistaDlg::AppendRecordData(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size)
{
    const CSystemProfile& settings = CSystemProfile::GetCurrent();
    // Points at the chunk itself, or at the triggered bytes below, which include the pre-trigger
    // part. The level meter is still fed the plain chunk, so earlier bytes are not measured a
    // second time.
    const unsigned char* data = bytes;
    std::size_t count = size;
    std::vector<unsigned char> triggered;
    if (triggerWait) {
        // How much sound from before the trigger is kept, converted from seconds to bytes of this
        // format.
        const auto pre = static_cast<std::size_t>(DSP::SecondsToBytes(format, settings.Record.PreTriggerTime));
        const std::size_t at =
            DSP::FindLevel(format, bytes, size, settings.Analysis.StereoOperation, settings.Record.ThresholdToTrigger);
        // The buffer's contents are taken out before the wait ends, which empties it.
        if (!preTrigger.Feed(bytes, size, pre, at, triggered))
            return;
        SetTriggerWait(false);
        data = triggered.data();
        count = triggered.size();
    }
    SoundData::CRecordDataCore* target = recordings.GetAt(0);
    if (!target)
        return;
    // The level meter fed below can end this take and a new one may begin before control returns;
    // comparing this copy with takeSerial reveals that.
    const std::uint64_t take = takeSerial;
    const bool fitted = target->AppendBytes(format, data, count);
    UpdateTabModifiedMark(true);
    statusBar.SetRecordingText(&format, target->GetDataSize(), true,
                               sequential.IsActive() ? sequential.GetTakeNumber() : -1);
    if (tab.GetCurSel() == kRecordingTab) {
        // Fractions of the whole: the shown range is stretched over the full take again as it
        // grows.
        recordings.SetRange(0, 1);
        // Only the time graphs follow the growing take: a spectrum or a
        // sonograph of all of it would cost more with every tick. Stopping
        // shows them again.
        graph.ClearGraphs(kAnalysedGraphs);
        RefreshRecordingTab(kTimeGraphs);
        EnableDataCommands(target->HasData());
        statusBar.SetFormatText(target->GetFormat(), target->GetDataSize());
    }
    // Fed after the bytes are stored: the meter may end this take, and then
    // the chunk belongs to it and the next take starts clean.
    FeedLevelMeter(format, bytes, size, false);
    // Reached when the target could not take all the bytes. The serial check keeps a full old take
    // from stopping the new one that has replaced it.
    if (!fitted && captureControl.IsRecording() && take == takeSerial)
        StopRecording(true);
}

void CTonvistaDlg::DisplayRealtimeData(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size)
{
    // Fed before the tab check, so the meter keeps moving while stored data is shown during a
    // take.
    FeedLevelMeter(format, bytes, size, true);
    if (tab.GetCurSel() != kRealtimeTab)
        return;
    CheckOverRange(format, bytes, size);
    const CSystemProfile& settings = CSystemProfile::GetCurrent();
    // Without overlap each chunk is analysed by itself; with it, the analysis has to reach back
    // into earlier bytes, which the history supplies.
    const bool useHistory = settings.Capture.EffectiveOverlap != 0;
    std::vector<ByteSegment> segments;
    if (useHistory) {
        // The history is a ring, so its contents can come in two pieces, either of which may be
        // empty.
        const unsigned char *p1 = nullptr, *p2 = nullptr;
        std::uint64_t n1 = 0, n2 = 0;
        recordings.history.GetSegments(p1, n1, p2, n2);
        if (n1)
            segments.push_back({p1, static_cast<std::size_t>(n1)});
        if (n2)
            segments.push_back({p2, static_cast<std::size_t>(n2)});
    }
    // The new chunk goes last, because CutNewest keeps the bytes from the end of the list.
    segments.push_back({bytes, size});
    std::size_t total = 0;
    for (const ByteSegment& s : segments)
        total += s.size;
    const double span = captureControl.BlockTime < 0 ? settings.Capture.FFTBlockSize : captureControl.BlockTime;
    // The time and frequency graphs cover at most one analysis block. At 48000 Hz with 4-byte
    // frames, a 100 ms block is 19200 bytes; of 30000 available, only the newest 19200 are shown
    // there.
    const std::size_t shown = std::min(total, static_cast<std::size_t>(DSP::SecondsToBytes(format, span / 1000.0)));
    const DWORD align = std::max<DWORD>(format.nBlockAlign, 1);
    // Rounds a partial frame up: 10 bytes at 4 bytes per frame give (10 + 3) / 4 = 3 frames. The
    // floor of 1 for align avoids a division by zero.
    const double seconds =
        format.nSamplesPerSec ? static_cast<double>((shown + align - 1) / align) / format.nSamplesPerSec : 0;
    graph.SetTimeRange(0, seconds, seconds);
    if (shown == total) {
        graph.ProcessData(format, segments, kAllGraphs);
    } else {
        graph.ProcessData(format, CutNewest(segments, shown), kTimeAndFrequency);
        // The sonograph gets the uncut data, since it needs the older bytes for its overlapping
        // columns.
        graph.ProcessData(format, segments, kSonograph);
    }
    // Appended only after the graphs are done: the segments point into the history, and adding the
    // chunk earlier would disturb them or show it twice.
    if (useHistory)
        recordings.history.AppendBytes(format, bytes, size);
}

void CTonvistaDlg::FeedLevelMeter(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size,
                                  bool realtime)
{
    if (!levelMeter)
        return;
    // Both tick consumers call this, one with realtime true and one with false, and the setting
    // lets exactly one through. A chunk that is both shown and recorded is therefore measured
    // once.
    if (CSystemProfile::GetCurrent().LevelMeter.ActivateWhileRecordingOnly == realtime)
        return;
    double left = 0, right = 0;
    DSP::GetPeakLevels(format, bytes, size, left, right);
    levelMeter(left, right);
}

// Draws the selected recording, whichever tab it belongs to, over its current range; the mask
// limits which graphs are updated.
void CTonvistaDlg::RefreshRecordingTab(int mask)
{
    SoundData::CRecordDataCore& current = recordings.GetCurrent();
    double start = 0, end = 0;
    recordings.GetRangeSeconds(start, end);
    graph.ShowStoredData(current.GetFormat(), current.GetDurationSeconds(), start, end);
    graph.UpdateDataGraphs(mask);
}

void CTonvistaDlg::SetShownRange(double fromSeconds, double toSeconds)
{
    if (!CanOperateOnData())
        return;
    // Pauses without clearing the cursor, because the cursor is moved into the new range below.
    StopPlay(false, false);
    const double duration = recordings.GetCurrent().GetDurationSeconds();
    if (duration <= 0)
        return;
    // The range is stored as fractions: 2 s to 5 s of a 10 s recording becomes 0.2 to 0.5. The
    // check above keeps the division away from a zero duration.
    recordings.SetRange(fromSeconds / duration, toSeconds / duration);
    RefreshRecordingTab();
    if (!graph.HasCursor())
        return;
    // For a range of 2 s to 5 s and a 0.1 s block, a cursor at 7 s moves to 4.9 s and one at 1 s
    // moves to 2 s.
    double start = 0, end = 0;
    recordings.GetRangeSeconds(start, end);
    // Inside the new range, one analysis block before its end, never before its start.
    const double c = std::max(std::min(graph.GetCursorTime(), end - graph.GetBlockSeconds()), start);
    if (c != graph.GetCursorTime())
        graph.SetCursorTime(c, kAllGraphs, 3, false, false);
}

// --- tabs -------------------------------------------------------------------

void CTonvistaDlg::ShowRealtimeView()
{
    // Must come first: it stores the cursor with the recording being left, and the next lines
    // clear the cursor and change the selection. -1 records that there was none.
    recordings.SetPosition(graph.HasCursor() ? graph.GetCursorTime() : -1);
    StopPlay(true, true);
    // The tab is switched before the calls below because the timing, capture and display updates
    // all ask which tab is selected.
    tab.SelectQuietly(kRealtimeTab);
    recordings.Select(0);
    // Comes before UpdateCaptureState, which sizes the history from this timing when capture
    // starts.
    ComputeAnalysisTiming();
    UpdateCaptureState();
    graph.ResetData();
    graph.ShowLiveData();
    statusBar.SetFormatText(captureControl.GetFormat(), 0);
    EnableDataCommands(false);
    EnableCommand(MainMenu::Popup::File, kFileClose, false);
    ApplyAnalysisTiming();
    UpdateOverRangeDisplay();
    UpdateTriggerDisplay();
    graph.ClearGraphs(kSonograph);
    UpdateSoundCommands();
    UpdateCopyCommands();
    if (CSystemProfile::GetCurrent().Sonograph.AutoAdjustBufferSize)
        sonographBuffer.AdjustNow();
}

void CTonvistaDlg::ShowRecordData(std::size_t index, bool keepCursor)
{
    // With keepCursor set, the position already stored in the recording stays as it is and is used
    // further down.
    if (!keepCursor)
        recordings.SetPosition(graph.HasCursor() ? graph.GetCursorTime() : -1);
    StopPlay(true, true);
    tab.SelectQuietly(static_cast<int>(index) + 1);
    recordings.Select(index);
    ComputeAnalysisTiming();
    UpdateCaptureState();
    graph.ResetData();
    SoundData::CRecordDataCore& current = recordings.GetCurrent();
    statusBar.SetFormatText(current.GetFormat(), current.GetDataSize());
    const SoundData::CRecordDataCore* target = recordings.GetAt(0);
    // A data tab enables these commands by itself; the recording tab does so only once the target
    // holds something.
    EnableDataCommands(index > 0 || (target && target->HasData()));
    // The recording tab is permanent, so only tabs behind it can be closed.
    EnableCommand(MainMenu::Popup::File, kFileClose, index > 0);
    ApplyAnalysisTiming();
    UpdateOverRangeDisplay();
    UpdateTriggerDisplay();
    // A take that is being filled is left to the next tick, which draws just its time graphs. One
    // still waiting for its trigger gets no such tick and is drawn here.
    if (!(index == 0 && captureControl.IsRecording() && !triggerWait)) {
        RefreshRecordingTab();
        if (current.HasData() && current.position >= 0)
            graph.SetCursorTime(current.position, kAllGraphs, 3, false, false);
    }
    UpdateSoundCommands();
    UpdateCopyCommands();
    if (CSystemProfile::GetCurrent().Sonograph.AutoAdjustBufferSize)
        sonographBuffer.AdjustNow();
}

void CTonvistaDlg::ApplyFrequencyBinRange()
{
    // Reads the selected recording, so the wanted one has to be selected and prepared beforehand.
    const SoundData::CRecordDataCore& shown = recordings.GetCurrent();
    graph.SetFrequencyRange(shown.GetFormat(), shown.MinFrequency, shown.MaxFrequency);
}

// Derives the column step and block length from the line count and overlap, and stores them in the
// live capture's profile or the selected recording's. ApplyAnalysisTiming then passes them on, so
// it has to run second.
void CTonvistaDlg::ComputeAnalysisTiming()
{
    const CSystemProfile& settings = CSystemProfile::GetCurrent();
    const bool live = tab.GetCurSel() == kRealtimeTab;
    const int lines = live ? settings.Capture.FFTLine : settings.Analysis.FFTLine;
    double overlap = live ? settings.Capture.OverlapRatio : settings.Analysis.OverlapRatio;
    SoundData::CDataProfile& profile = live ? static_cast<SoundData::CDataProfile&>(captureControl)
                                            : static_cast<SoundData::CDataProfile&>(recordings.GetCurrent());
    const WAVEFORMATEX& format = live ? captureControl.GetFormat() : recordings.GetCurrent().GetFormat();
    // Leaves the profile as it was, so values never computed still fall back to the settings in
    // ApplyAnalysisTiming.
    if (format.nSamplesPerSec == 0 || lines <= 0)
        return;
    std::uint32_t step = 0;
    double block = 0;
    DSP::ComputeColumnStep(format, static_cast<std::uint32_t>(lines), overlap, step, block);
    profile.Interval = static_cast<int>(step);
    profile.BlockTime = block;
    profile.Overlap = overlap;
}

bool CTonvistaDlg::ApplyAnalysisTiming()
{
    const CSystemProfile& settings = CSystemProfile::GetCurrent();
    // Applied whichever tab is shown, because a take can keep capture running behind a data tab.
    // The comparison avoids setting an interval that is already in force.
    const int captureInterval = captureControl.Interval ? captureControl.Interval : settings.Capture.Interval;
    if (captureInterval > 0 && static_cast<UINT>(captureInterval) != captureControl.GetInterval())
        captureControl.SetUpdateInterval(static_cast<UINT>(captureInterval));
    const bool live = tab.GetCurSel() == kRealtimeTab;
    const SoundData::CDataProfile& profile =
        live ? static_cast<const SoundData::CDataProfile&>(captureControl) : recordings.GetCurrent();
    const int d = profile.Interval ? profile.Interval : (live ? settings.Capture.Interval : settings.Analysis.Interval);
    if (!live && d > 0 && static_cast<UINT>(d) != playControl.GetInterval())
        playControl.SetInterval(static_cast<UINT>(d));
    // Here 0 counts as a computed block length and only a negative value falls back, unlike the
    // interval, where 0 means unset.
    const double b = profile.BlockTime >= 0 ? profile.BlockTime
                                            : (live ? settings.Capture.FFTBlockSize : settings.Analysis.FFTBlockSize);
    const WAVEFORMATEX& format = live ? captureControl.GetFormat() : recordings.GetCurrent().GetFormat();
    return graph.SetAnalysisTiming(format.nSamplesPerSec, d, b);
}

// --- commands and their enabling -----------------------------------------

bool CTonvistaDlg::CanOperateOnData()
{
    const int selected = tab.GetCurSel();
    if (selected == kRealtimeTab)
        return false;
    const bool hasData = recordings.GetCurrent().HasData();
    // Only the recording tab is blocked by a running take; other recordings stay usable meanwhile.
    return selected == kRecordingTab ? hasData && !captureControl.IsRecording() : hasData;
}

// Menu item and toolbar button share one id and are changed together, so they cannot disagree.
void CTonvistaDlg::EnableCommand(MainMenu::Popup popup, UINT id, bool on)
{
    if (CMenu* m = menu.GetPopup(popup))
        m->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    toolBar.EnableButton(static_cast<int>(id), on);
}

void CTonvistaDlg::EnableDataCommands(bool hasData)
{
    for (UINT id : kFileData)
        EnableCommand(MainMenu::Popup::File, id, hasData);
    for (UINT id : kToolData)
        EnableCommand(MainMenu::Popup::Tool, id, hasData);
}

void CTonvistaDlg::UpdateSoundCommands()
{
    // Playback needs capture to be off altogether, not just no take; on the realtime tab it is
    // therefore greyed while capture runs.
    const bool playable = !captureControl.IsCapturing() && recordings.GetCurrent().HasData();
    const bool idle = !captureControl.IsRecording() && !playControl.IsPlaying();
    EnableCommand(MainMenu::Popup::Sound, kSoundPlay, playable);
    EnableCommand(MainMenu::Popup::Sound, kSoundPause, playable);
    EnableCommand(MainMenu::Popup::Sound, kSoundRecord, idle);
    EnableCommand(MainMenu::Popup::Sound, kSoundRecordSequential, idle);
    // Unlike recording, clearing stays available during playback, since OnSoundClear stops the
    // playback itself when its buffer is affected.
    EnableCommand(MainMenu::Popup::Sound, kSoundClear, !captureControl.IsRecording());
}

void CTonvistaDlg::UpdateCopyCommands()
{
    const struct CSystemProfile::View& view = graph.viewSettings;
    const bool timeGraph2 = IsTimeGraph2Active();
    EnableCommand(MainMenu::Popup::Edit, kCopyTimeGraph, view.TimeGraph);
    EnableCommand(MainMenu::Popup::Edit, kCopyTimeGraph2, view.TimeGraph && timeGraph2);
    EnableCommand(MainMenu::Popup::Edit, kCopyFrequencyGraph, view.FrequencyGraph);
    // Mode 0 leaves nothing to copy from a second frequency graph.
    EnableCommand(MainMenu::Popup::Edit, kCopyFrequencyGraph2,
                  view.FrequencyGraph && graph.frequencyGraphSettings.Mode != 0);
    EnableCommand(MainMenu::Popup::Edit, kCopySonograph, view.Sonograph);
}

void CTonvistaDlg::ShowLiveMessage(UINT stringId, UINT type, const std::wstring& tail)
{
    ::MessageBox(this, LoadText(stringId) + tail, L"", type);
}

// --- playback ----------------------------------------------------------------

void CTonvistaDlg::StartPlay()
{
    // Play pressed during playback means start over: the cursor goes back to the start of the
    // range, and the start frame below follows from it.
    if (playControl.IsPlaying()) {
        playControl.StartPlayback(false, 0);
        MoveCursorToRangeStart();
    }
    SoundData::CRecordDataCore& current = recordings.GetCurrent();
    std::uint64_t first = 0, end = 0;
    current.GetRangeBytes(first, end);
    const unsigned char* data = current.GetData();
    // An empty recording or range ends here, before any data is assigned.
    if (!data || end <= first)
        return;
    // Playback is halted before its data is exchanged.
    playControl.StartPlayback(false, 0);
    playControl.GetThread().SendCommand(0);
    playControl.AssignData(data + first, end - first, &current.GetFormat());
    // Counted from the start of the assigned range, not of the recording. For a range of frames
    // 1000 to 5000, a cursor at frame 1200 starts at 200, and one at 6000 is held to 4999 and
    // starts at 3999. Without a cursor it stays 0.
    std::uint64_t startFrame = 0;
    if (graph.HasCursor()) {
        std::uint64_t firstFrame = 0, endFrame = 0;
        recordings.GetRangeFrames(firstFrame, endFrame);
        std::uint64_t f = recordings.SecondsToFrame(graph.GetCursorTime());
        // At most the range's last frame, at least its first.
        f = std::max(std::min(f, endFrame > 0 ? endFrame - 1 : 0), firstFrame);
        startFrame = f - firstFrame;
    }
    playControl.StartPlayback(true, startFrame);
    UpdateSoundCommands();
    graph.EnableTimeRangeEdits(CanOperateOnData());
}

// With redisplay the cursor is removed; without it, it stays where playback stopped. With
// resetPosition the assigned data is dropped as well, while keeping it is what allows OnSoundPause
// to resume.
void CTonvistaDlg::StopPlay(bool redisplay, bool resetPosition)
{
    if (redisplay)
        graph.ClearCursor();
    if (playControl.IsPlaying()) {
        if (!redisplay && graph.HasCursor()) {
            // Playback showed each block from 0; the stopped cursor's block
            // is shown at its times.
            graph.SetCursorGraphRange(true);
            graph.RedrawGraph(Graph::kTimeGraph2, false, false);
        }
        playControl.StartPlayback(false, 0);
        UpdateSoundCommands();
        graph.EnableTimeRangeEdits(CanOperateOnData());
        // A buffer fit asked for while playback drew into the buffer.
        sonographBuffer.OnPlayStopped();
    }
    // Outside the playing check on purpose of its effect: data left from a pause is dropped too.
    if (resetPosition)
        playControl.DropData();
}

void CTonvistaDlg::OnPlayEnded()
{
    // Keeps the cursor so it can return to the start of the range, from where the next play
    // begins.
    StopPlay(false, true);
    MoveCursorToRangeStart();
}

void CTonvistaDlg::OnPlayFailed(UINT stringId)
{
    // Stopped before the message box, whose modal loop would otherwise run with playback still
    // active.
    StopPlay(true, true);
    ShowLiveMessage(stringId, MB_OK);
}

// The frame count is relative to the played range, so the range's first frame is added before
// conversion. With a range starting at frame 48000, 24000 frames played and 96000 frames lasting 2
// s, the cursor lands at 72000 * 2 / 96000 = 1.5 s.
void CTonvistaDlg::UpdatePlayCursor(std::uint64_t frames)
{
    SoundData::CRecordDataCore& current = recordings.GetCurrent();
    double t = 0;
    if (current.HasData()) {
        std::uint64_t first = 0, end = 0;
        recordings.GetRangeFrames(first, end);
        const DWORD align = std::max<DWORD>(current.GetFormat().nBlockAlign, 1);
        // A partial last frame counts as one, so the total is at least 1 when there is data and
        // the division below is defined.
        const std::uint64_t totalFrames = (current.GetDataSize() + align - 1) / align;
        t = static_cast<double>(frames + first) * current.GetDurationSeconds() / static_cast<double>(totalFrames);
    }
    graph.SetCursorTime(t, kAllGraphs, 1, true, false);
}

void CTonvistaDlg::MoveCursorToRangeStart()
{
    // A view without a cursor stays without one.
    if (!graph.HasCursor())
        return;
    double start = 0, end = 0;
    recordings.GetRangeSeconds(start, end);
    graph.SetCursorTime(start, kAllGraphs, 3, false, false);
}

void CTonvistaDlg::StepCursor(int steps)
{
    if (!graph.HasCursor() || steps == 0)
        return;
    StopPlay(false, false);
    double start = 0, end = 0;
    recordings.GetRangeSeconds(start, end);
    double t = graph.GetCursorTime() + steps * graph.GetInterval();
    // The inner maximum handles a range shorter than a block: for 1.0 s to 1.05 s and a 0.1 s
    // block the limit is 1.0, not 0.95.
    t = std::min(t, std::max(start, end - graph.GetBlockSeconds()));
    t = std::max(t, start);
    graph.SetCursorTime(t, kAllGraphs, steps < 1 ? 3 : 1, true, steps > 0);
}

} // namespace Dialog
