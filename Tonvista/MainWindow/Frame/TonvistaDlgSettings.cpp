// Applying changed settings to the main window: the option sheet's new
// record (only what changed is redone), the view-setting window's pane
// flags, the level meter's section, and the sonograph buffer fit.
#include "MainWindow/Frame/SettingsReaction.h"
#include "MainWindow/Frame/TonvistaDlg.h"

#include "Options/OptionDlg.h"
#include "Settings/SystemProfile.h"
#include "Tools/CodomainDlg.h"
#include "Tools/LevelMeterDlg.h"
#include "common/DSP/WaveFormat.h"
#include "ui/WindowUtility/Placement.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <algorithm>
#include <limits>

namespace Dialog {

namespace {

constexpr int kRealtimeTab = 0;
// Masks of graph bits: 3 covers the two time graphs (1 + 2), 12 the two frequency graphs (4 + 8)
// and 16 the sonograph; 3 + 12 + 16 = 31 is all of them.
constexpr std::uint32_t kTimeGraphs = 3, kFrequencyGraphs = 12, kSonograph = 16, kAllGraphs = 31;
constexpr double kInstantFall = 10; // a fall acceleration from here on drops the peak at once

} // namespace

// The window state that DecideSettingsReaction weighs together with the two records. The channel
// count belongs to the format on view: the capture's on the real-time tab, otherwise the current
// recording's.
SettingsContext CTonvistaDlg::GetSettingsContext()
{
    SettingsContext context;
    context.realtimeTab = tab.GetCurSel() == kRealtimeTab;
    context.frequencyPaneShown = paneLayout.IsPaneShown(PaneLayout::FrequencyPane);
    const WAVEFORMATEX& shown = context.realtimeTab ? captureControl.GetFormat() : recordings.GetCurrent().GetFormat();
    context.shownChannels = shown.nChannels;
    return context;
}

// DecideSettingsReaction compares the two records, and its flags select the steps below. New
// values are handed out first, then playback, recording and capture are stopped as needed, the
// timing is worked out, the capture state is updated, and the graphs are redone last, so that they
// are drawn from the final settings.
void CTonvistaDlg::ApplySystemProfile(const CSystemProfile& previous, const CSystemProfile& current)
{
    SettingsReaction r = DecideSettingsReaction(previous, current, GetSettingsContext());
    if (r.none)
        return;
    const bool realtime = tab.GetCurSel() == kRealtimeTab;

    if (r.hitTest)
        for (Control::CGraphCtrl* g :
             {graph.timeGraph.get(), graph.timeGraph2.get(), graph.frequencyGraph.get(), graph.frequencyGraph2.get()})
            if (g) {
                g->hitToleranceMax = current.System.HitTestMaxSize;
                g->hitToleranceResolution = current.System.HitTestResolution;
            }
    graph.analysis.sonograph.SetMultiThread(current.System.EnableMultiThread);
    if (r.toolBar)
        toolBar.SetButtons(current.ToolBar.GetCommands());
    if (r.accelerators)
        menu.ApplyAccelerators(current.Accelerators);

    // This must come before the capture step is computed below, because that computation reads the
    // format from captureControl.
    ApplyCaptureChanges(previous, current, r);
    if (r.levelMeter)
        ApplyLevelMeterSettings(current.LevelMeter);
    ApplyAnalysisChanges(current, r);
    ApplyGraphChanges(current, r);

    // A copy that can grow: a change of timing further down may add graphs to it.
    std::uint32_t graphMask = r.graphMask;
    // Graphs that must be redone stop playback too, even when stopPlayback is not set.
    if (graphMask != 0 || r.stopPlayback)
        StopPlay(false, false);
    // A recording under the old limits or trigger would not end as asked.
    if (r.stopRecording)
        StopRecording(false);
    if (r.restartCapture) {
        // The capture is stopped before its interval, block time and overlap are replaced.
        // UpdateCaptureState follows further down, once the timing and the history size are
        // settled.
        StopCapture();
        // The capture's own step, whichever tab is shown.
        std::uint32_t step = 0;
        double block = 0;
        const WAVEFORMATEX& format = captureControl.GetFormat();
        // With a sample rate or line count of zero no step can be computed, and the capture keeps
        // its previous timing.
        if (format.nSamplesPerSec != 0 && current.Capture.FFTLine > 0) {
            // A working copy: captureControl.Overlap receives the value this variable holds after
            // the call, not the setting itself.
            double overlap = current.Capture.OverlapRatio;
            DSP::ComputeColumnStep(format, static_cast<std::uint32_t>(current.Capture.FFTLine), overlap, step, block);
            captureControl.Interval = static_cast<int>(step);
            captureControl.BlockTime = block;
            captureControl.Overlap = overlap;
        }
    }
    if (r.recomputeTiming) {
        // Skipped when the real-time tab is on view and the capture is being restarted, since its
        // step has just been computed above.
        if (!(r.restartCapture && realtime))
            ComputeAnalysisTiming();
        // Changed timing means at least a new sonograph; if a cursor is set, the time and
        // frequency graphs are redone as well.
        if (ApplyAnalysisTiming())
            graphMask |= graph.HasCursor() ? kAllGraphs : kSonograph;
    }
    if (r.restartCapture) {
        // The history size is taken after the new format and timing are in place, and before the
        // capture state is updated.
        if (r.recomputeHistory)
            recordings.historyBytes = GetHistoryBytes();
        UpdateCaptureState();
    }
    // A data tab has a recording from which its graphs can be computed again; on the real-time tab
    // they are only cleared.
    if (!realtime) {
        if (r.cursorReset)
            graph.ClearCursor();
        if (graphMask != 0)
            RefreshRecordingTab();
    } else {
        graph.ClearGraphs(static_cast<int>(graphMask));
    }
    UpdateCopyCommands();
    // The member is tested instead of calling GetCodomainDlg(), which would create the window just
    // to refresh it.
    if (r.rangeMask != 0 && codomainDlg)
        codomainDlg->Refresh(r.rangeMask);
    settingsBar.SetControls(previous, current);
}

// Hands the changed capture, recording and play device settings to their controls. Stopping and
// restarting the capture is left to ApplySystemProfile, which calls this first.
void CTonvistaDlg::ApplyCaptureChanges(const CSystemProfile& previous, const CSystemProfile& current,
                                       const SettingsReaction& r)
{
    const auto& capture = current.Capture;
    if (r.captureDevice)
        captureControl.SetDevice(capture.CaptureDevice);
    if (r.captureFormat) {
        captureControl.SetFormat(capture.Format);
        captureControl.MinFrequency = 20;
        // Half the sample rate is the highest frequency that sampling can represent: 44100 Hz
        // gives 22050 Hz.
        captureControl.MaxFrequency = static_cast<int>(capture.Format.nSamplesPerSec / 2);
        // Only the real-time tab shows the capture format; on the other tabs the axis and the
        // status bar belong to the recording on view.
        if (tab.GetCurSel() == kRealtimeTab) {
            graph.SetFrequencyRange(capture.Format, 0, 0);
            statusBar.SetFormatText(capture.Format, 0);
        }
    }
    if (r.overRangeDisplay)
        UpdateOverRangeDisplay();
    if (r.captureBoost)
        captureControl.SetBoost(capture.BoostDisplay);
    if (r.captureWeight)
        captureControl.SetWeight(capture.DisplayUpdateRatio);

    const auto& record = current.Record;
    // With a MaxTime of 60, no limit gives 0, LimitTime alone gives 60, and LimitTime with
    // StopOnOverTimeLimit gives -60.
    if (r.recordLength)
        // Positive: a ring that overwrites; negative: one that stops when full.
        recordings.recordLength =
            record.LimitTime ? (record.StopOnOverTimeLimit ? -record.MaxTime : record.MaxTime) : 0;
    if (r.discardTime)
        captureControl.SetDiscardTime(record.DiscardTimeOnStartCapturing);
    if (!(previous.Play.PlayDevice == current.Play.PlayDevice))
        playControl.GetThread().SetDevice(current.Play.PlayDevice);
}

// Passes on the values only. Recomputing the graphs from them is the caller's job, through the
// graph mask.
void CTonvistaDlg::ApplyAnalysisChanges(const CSystemProfile& current, const SettingsReaction& r)
{
    const auto& analysis = current.Analysis;
    if (r.windowFunction)
        windowFunction = analysis.WindowFunction;
    if (r.stereoOperation)
        stereoOperation = analysis.StereoOperation;
    if (r.playBoost)
        playControl.SetBoost(analysis.BoostDisplay);
    if (r.playWeight)
        playControl.SetWeight(analysis.DisplayUpdateRatio);
    // The text shows both values together, so a change of either one rewrites it, after both
    // members are up to date.
    if (r.windowFunction || r.stereoOperation)
        statusBar.SetAnalysisText(stereoOperation, windowFunction);
}

void CTonvistaDlg::ApplyGraphChanges(const CSystemProfile& current, const SettingsReaction& r)
{
    if (r.timeGraph)
        graph.ApplyTimeGraphSettings(current.TimeGraph, false);
    if (r.timeGraphLayout)
        UpdateTimeGraph2Layout();
    if (r.frequencyGraph)
        graph.ApplyFrequencyGraphSettings(current.FrequencyGraph, false);
    // The second frequency graph depends on the mode alone. The second time graph also needs data
    // on view, which is why it goes through UpdateTimeGraph2Layout above.
    if (r.frequencyGraphLayout)
        paneLayout.ArrangeGraphPair(current.FrequencyGraph.Mode != 0,
                                    PaneLayout::kPaneFrameIds[PaneLayout::FrequencyPane], Graph::kFrequencyGraphId,
                                    Graph::kFrequencyGraph2Id, 2);
    if (r.sonograph)
        graph.ApplySonographSettings(current.Sonograph);
}

// Shows or hides just the panes whose flag changed. A pane newly shown on a data tab has its
// graphs computed; a pane that was hidden, or that changed on the real-time tab, has them cleared.
void CTonvistaDlg::ApplyViewSetting(const struct CSystemProfile::View& view)
{
    // Copied before the new settings are applied, so the comparison below still sees the old
    // flags.
    const struct CSystemProfile::View before = graph.viewSettings;
    graph.ApplyViewSettings(view, false);

    const bool dataTab = tab.GetCurSel() != kRealtimeTab;
    // These arrays share one index, which is also the pane number given to ShowPane and HidePane,
    // so their order must stay the same: time, frequency, sonograph.
    const bool was[PaneLayout::kPaneCount] = {before.TimeGraph, before.FrequencyGraph, before.Sonograph};
    const bool now[PaneLayout::kPaneCount] = {view.TimeGraph, view.FrequencyGraph, view.Sonograph};
    constexpr std::uint32_t masks[PaneLayout::kPaneCount] = {kTimeGraphs, kFrequencyGraphs, kSonograph};
    // On a data tab, switching the sonograph on and the time pane off gives recompute = 16 and
    // clear = 3.
    std::uint32_t recompute = 0, clear = 0;
    for (int i = 0; i < PaneLayout::kPaneCount; ++i) {
        if (was[i] == now[i])
            continue;
        (now[i] && dataTab ? recompute : clear) |= masks[i];
        // A shown pane gets back the height it had before it was hidden.
        if (now[i])
            paneLayout.ShowPane(i);
        else
            paneLayout.HidePane(i);
    }
    // Done once after the loop, when the panes already have their new layout.
    if (recompute != 0)
        RefreshRecordingTab();
    if (clear != 0)
        graph.ClearGraphs(static_cast<int>(clear));
    UpdateCopyCommands();
}

// Gives both channel meters the same settings. The window is created if it does not exist yet, and
// nothing happens if that fails.
void CTonvistaDlg::ApplyLevelMeterSettings(const struct CSystemProfile::LevelMeter& section)
{
    CLevelMeterDlg* window = GetLevelMeterDlg();
    if (!window)
        return;
    window->Reset(true);
    // An acceleration of 9.5 is used as it stands, while 10 or more becomes infinity, so the peak
    // falls without delay.
    const double fall = section.PeakLevelAcceleration >= kInstantFall ? std::numeric_limits<double>::infinity()
                                                                      : section.PeakLevelAcceleration;
    // With automatic stopping switched off, the meter gets -1 in place of the configured
    // threshold.
    const double threshold = section.AutoStopRecording ? section.StopRecordingThreshold : -1;
    for (int channel = 0; channel < 2; ++channel) {
        Control::CLevelMeterCtrl& meter = window->GetMeter(channel).meter;
        meter.SetLinear(section.ValueScale == 1);
        meter.SetLogFloor(section.MinValue);
        meter.fallAcceleration = fall;
        meter.rawThreshold = threshold;
        // Called once the scale, the floor and the raw threshold are set, so that it works from
        // the new values.
        meter.UpdateThreshold();
        window->RefreshStatusBar();
    }
}

// Connects the buffer size logic to the window. The hooks and the delayed action capture this, so
// the window must outlive their use. Enable comes last, when everything the logic can call is in
// place.
void CTonvistaDlg::InitSonographBuffer()
{
    SonographBufferSize::Hooks hooks;
    hooks.isPlaying = [this] { return playControl.IsPlaying(); };
    hooks.post = [this](int action, unsigned delayMs) { return Post(action, delayMs); };
    hooks.cancel = [this](int action) { return Cancel(action); };
    hooks.fittingSize = [this] {
        Control::CSonographCtrl* control = graph.sonograph.get();
        // A missing or hidden sonograph has no useful client area, so a size of 0 by 0 is reported
        // instead.
        if (!control || !control->GetSafeHwnd() || !control->IsWindowVisible())
            return SIZE{0, 0};
        return control->GetFittingBufferSize(WindowUtility::GetClientRect(control));
    };
    hooks.apply = [this](COptionDlg::IModifySystemProfile& change) {
        // The sheet would otherwise stay the active window.
        WindowUtility::CActiveWindowRestorer restorer;
        ApplyModification(&change);
    };
    sonographBuffer.SetHooks(std::move(hooks));
    Register(SonographBufferSize::kDelayedAction, [this] { sonographBuffer.OnDelayedAdjust(); });
    sonographBuffer.Enable();
}

} // namespace Dialog
