/*
 * Compares two settings records section by section and turns the differences into flags and bit
 * masks, without carrying anything out. DecideSettingsReaction leaves early when the records
 * compare equal; otherwise it passes one result object through a helper per group of sections. The
 * helpers add to shared masks and only ever raise shared flags, so a later one cannot undo an
 * earlier one. The context narrows some reactions to the selected tab, the shown pane or the
 * channel count.
 */
#include "MainWindow/Frame/SettingsReaction.h"

namespace Dialog {

namespace {

// Bits combine by addition: 12 + 16 = 28 leaves out the time graphs, and 3 + 28 = 31 covers all
// three groups.
constexpr std::uint32_t kTimeGraphs = 3, kFrequencyGraphs = 12, kSonograph = 16, kAnalysedGraphs = 28, kAllGraphs = 31;
// These bits go into rangeMask and are numbered apart from the graph bits above, so the two sets
// must not be mixed.
constexpr std::uint32_t kRangeTimeMax = 1, kRangeFrequencyPair = 6, kRangeSonographPair = 24;

// The word struct is needed in the parameter types because CSystemProfile also has a data member
// called Capture, which hides the type name.
void DecideCapture(const struct CSystemProfile::Capture& o, const struct CSystemProfile::Capture& n,
                   const SettingsContext& context, SettingsReaction& r)
{
    if (o.IsEqual(n))
        return;
    if (!(o.CaptureDevice == n.CaptureDevice)) {
        r.captureDevice = true;
        r.restartCapture = true;
    }
    const bool formatChanged = !SameWaveFormat(o.Format, n.Format);
    if (formatChanged) {
        r.captureFormat = true;
        if (context.realtimeTab)
            r.graphMask |= kSonograph;
        r.recomputeTiming = true;
        r.restartCapture = true;
    }
    const bool analysisChanged = o.FFTLine != n.FFTLine || o.OverlapRatio != n.OverlapRatio;
    if (analysisChanged)
        r.recomputeTiming = r.restartCapture = true;
    // Either kind of change also invalidates the history, whichever tab is selected.
    if (formatChanged || analysisChanged)
        r.recomputeHistory = r.restartCapture = true;
    if (o.WarnOverRange != n.WarnOverRange || o.OverRangeThreshold != n.OverRangeThreshold)
        r.overRangeDisplay = true;
    r.captureBoost = o.BoostDisplay != n.BoostDisplay;
    r.captureWeight = o.DisplayUpdateRatio != n.DisplayUpdateRatio;
    // On the live tab any capture difference gets here: a changed BoostDisplay alone sets
    // captureBoost and recomputeTiming but not restartCapture.
    if (context.realtimeTab)
        r.recomputeTiming = true;
}

void DecideRecord(const struct CSystemProfile::Record& o, const struct CSystemProfile::Record& n, SettingsReaction& r)
{
    if (o.IsEqual(n))
        return;
    // A changed limit stops recording as well as updating the length; the trigger settings below
    // only stop it.
    if (o.LimitTime != n.LimitTime || o.StopOnOverTimeLimit != n.StopOnOverTimeLimit || o.MaxTime != n.MaxTime)
        r.recordLength = r.stopRecording = true;
    if (o.WaitForTriggered != n.WaitForTriggered || o.ThresholdToTrigger != n.ThresholdToTrigger ||
        o.PreTriggerTime != n.PreTriggerTime)
        r.stopRecording = true;
    r.discardTime = o.DiscardTimeOnStartCapturing != n.DiscardTimeOnStartCapturing;
}

void DecideAnalysis(const struct CSystemProfile::Analysis& o, const struct CSystemProfile::Analysis& n,
                    const SettingsContext& context, SettingsReaction& r)
{
    if (o.IsEqual(n))
        return;
    // Skipped on the live tab, where DecideCapture handles the capture section's own FFTLine and
    // OverlapRatio.
    if ((o.FFTLine != n.FFTLine || o.OverlapRatio != n.OverlapRatio) && !context.realtimeTab)
        r.recomputeTiming = r.stopPlayback = true;
    if (o.WindowFunction != n.WindowFunction) {
        r.windowFunction = true;
        r.graphMask |= kAnalysedGraphs;
    }
    if (o.StereoOperation != n.StereoOperation) {
        r.stereoOperation = true;
        // With one channel the new operation is still reported, but no graph is marked.
        if (context.shownChannels != 1)
            r.graphMask |= kAllGraphs;
    }
    r.playBoost = o.BoostDisplay != n.BoostDisplay;
    r.playWeight = o.DisplayUpdateRatio != n.DisplayUpdateRatio;
}

void DecideGraphs(const CSystemProfile& o, const CSystemProfile& n, const SettingsContext& context, SettingsReaction& r)
{
    if (!o.TimeGraph.IsEqual(n.TimeGraph)) {
        const auto &a = o.TimeGraph, &b = n.TimeGraph;
        r.timeGraph = true;
        r.timeGraphLayout = a.Mode != b.Mode;
        // The parameter counts only while the new record has SampleDisplay on: going from 4 to 8
        // with it off in both marks no graph.
        if (a.SampleDisplay != b.SampleDisplay || (b.SampleDisplay && a.SamplingParameter != b.SamplingParameter))
            r.graphMask |= kTimeGraphs;
        if (a.DisplayActualTimeInCursor != b.DisplayActualTimeInCursor)
            r.cursorReset = true;
        r.rangeMask |= kRangeTimeMax;
    }
    if (!o.FrequencyGraph.IsEqual(n.FrequencyGraph)) {
        const auto &a = o.FrequencyGraph, &b = n.FrequencyGraph;
        r.frequencyGraph = true;
        r.rangeMask |= kRangeFrequencyPair;
        if (a.Mode != b.Mode) {
            r.frequencyGraphLayout = true;
            if (context.frequencyPaneShown)
                r.graphMask |= kFrequencyGraphs;
        }
        // MaxTime likewise matters only if the new record limits the time.
        if (a.LimitTime != b.LimitTime || (b.LimitTime && a.MaxTime != b.MaxTime))
            r.graphMask |= kFrequencyGraphs;
    }
    if (!o.Sonograph.IsEqual(n.Sonograph)) {
        r.sonograph = true;
        r.graphMask |= kSonograph;
        r.rangeMask |= kRangeSonographPair;
    }
}

} // namespace

bool SameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b)
{
    // Compares field by field and leaves out cbSize, so formats differing only there count as the
    // same.
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
           a.nAvgBytesPerSec == b.nAvgBytesPerSec && a.nBlockAlign == b.nBlockAlign &&
           a.wBitsPerSample == b.wBitsPerSample;
}

SettingsReaction DecideSettingsReaction(const CSystemProfile& o, const CSystemProfile& n,
                                        const SettingsContext& context)
{
    SettingsReaction r;
    // Play and View are not part of the comparison (but the play device is).
    if (o.IsEqual(n))
        return r;
    // Cleared for any difference, even one that raises no other flag, such as a System field other
    // than the two tested next.
    r.none = false;
    r.hitTest = !o.System.IsEqual(n.System) && (o.System.HitTestMaxSize != n.System.HitTestMaxSize ||
                                                o.System.HitTestResolution != n.System.HitTestResolution);
    r.toolBar = !o.ToolBar.IsEqual(n.ToolBar);
    r.accelerators = !(o.Accelerators == n.Accelerators);
    DecideCapture(o.Capture, n.Capture, context, r);
    DecideRecord(o.Record, n.Record, r);
    if (!(o.Play.PlayDevice == n.Play.PlayDevice))
        r.stopPlayback = true;
    r.levelMeter = !o.LevelMeter.IsEqual(n.LevelMeter);
    DecideAnalysis(o.Analysis, n.Analysis, context, r);
    DecideGraphs(o, n, context, r);
    return r;
}

} // namespace Dialog
