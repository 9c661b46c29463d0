// Which work a changed settings record asks of the main window, decided from
// the old and new record and the selected tab alone.
#include "MainWindow/Frame/SettingsReaction.h"
#include "Settings/SystemProfile.h"
#include "common/DSP/WaveFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Dialog::DecideSettingsReaction;
using Dialog::SettingsContext;
using Dialog::SettingsReaction;

// One row of the table: a single edit to a default settings record, the kind of tab selected, and
// the work expected from it.
struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    // Edits a copy of the default record. The value it sets must differ from the default, or the
    // row would only repeat the unchanged case.
    std::function<void(CSystemProfile&)> change;
    // The same edit can ask for different work on the two kinds of tab. Another capture device
    // restarts capture on both, but recomputes the timing only in the live view; Analysis.FFTLine
    // does so only on a data tab.
    bool realtimeTab;
    bool restartCapture, recomputeTiming, recomputeHistory, stopRecording, stopPlayback;
    // Both are sets of bits and are compared whole. The FrequencyGraphMode row, for example,
    // expects 12 in graphMask, which is 4 + 8, and 6 in rangeMask, which is 2 + 4. A row with a
    // wrong or an extra bit fails.
    std::uint32_t graphMask, rangeMask;
};

// tab: true = live view, false = a data tab.
const Case kCases[] = {
    {"Unchanged", [](CSystemProfile&) {}, true, false, false, false, false, false, 0, 0},
    {"ViewFlags", [](CSystemProfile& p) { p.View.Sonograph = false; }, true, false, false, false, false, false, 0, 0},
    {"ViewRects",
     [](CSystemProfile& p) {
         // A changed window rectangle is expected to ask for no redo at all, like the switched
         // view flag in the row above.
         p.View.LevelMeterDlgRect = RECT{1, 2, 30, 40};
     },
     false, false, false, false, false, false, 0, 0},
    {"PlayDevice", [](CSystemProfile& p) { p.Play.PlayDevice.Data1 = 7; }, false, false, false, false, false, true, 0,
     0},
    {"CaptureDevice", [](CSystemProfile& p) { p.Capture.CaptureDevice.Data1 = 7; }, false, true, false, false, false,
     false, 0, 0},
    {"CaptureDeviceLive", [](CSystemProfile& p) { p.Capture.CaptureDevice.Data1 = 7; }, true, true, true, false, false,
     false, 0, 0},
    {"WarnOverRangeOnDataTab", [](CSystemProfile& p) { p.Capture.WarnOverRange = true; }, false, false, false, false,
     false, false, 0, 0},
    {"WarnOverRangeLive", [](CSystemProfile& p) { p.Capture.WarnOverRange = true; }, true, false, true, false, false,
     false, 0, 0},
    {"CaptureFormatLive", [](CSystemProfile& p) { p.Capture.Format = DSP::MakeWaveFormat(1, 8000, 16); }, true, true,
     true, true, false, false, 16, 0},
    {"CaptureFormatOnDataTab", [](CSystemProfile& p) { p.Capture.Format = DSP::MakeWaveFormat(1, 8000, 16); }, false,
     true, true, true, false, false, 0, 0},
    {"CaptureFFTLine", [](CSystemProfile& p) { p.Capture.FFTLine = 1024; }, false, true, true, true, false, false, 0,
     0},
    {"CaptureOverlap", [](CSystemProfile& p) { p.Capture.OverlapRatio = 0.5; }, false, true, true, true, false, false,
     0, 0},
    {"RecordMaxTime", [](CSystemProfile& p) { p.Record.MaxTime = 5000; }, true, false, false, false, true, false, 0, 0},
    {"RecordTrigger", [](CSystemProfile& p) { p.Record.WaitForTriggered = true; }, true, false, false, false, true,
     false, 0, 0},
    // Each key of how a recording runs stops one under way, alone.
    {"RecordLimitTime", [](CSystemProfile& p) { p.Record.LimitTime = true; }, true, false, false, false, true, false, 0,
     0},
    {"RecordStopOnOverTimeLimit", [](CSystemProfile& p) { p.Record.StopOnOverTimeLimit = true; }, true, false, false,
     false, true, false, 0, 0},
    {"RecordThresholdToTrigger", [](CSystemProfile& p) { p.Record.ThresholdToTrigger = 0.5; }, false, false, false,
     false, true, false, 0, 0},
    {"RecordPreTriggerTime", [](CSystemProfile& p) { p.Record.PreTriggerTime = 2; }, false, false, false, false, true,
     false, 0, 0},
    {"RecordOpenSavedData", [](CSystemProfile& p) { p.Record.OpenSavedRecordData = true; }, true, false, false, false,
     false, false, 0, 0},
    {"RecordDuplicateUnsaved", [](CSystemProfile& p) { p.Record.DuplicateUnSavedData = true; }, true, false, false,
     false, false, false, 0, 0},
    {"RecordDiscardTime", [](CSystemProfile& p) { p.Record.DiscardTimeOnStartCapturing = 50; }, true, false, false,
     false, false, false, 0, 0},
    {"LevelMeter", [](CSystemProfile& p) { p.LevelMeter.ValueScale = 1; }, true, false, false, false, false, false, 0,
     0},
    {"AnalysisFFTLineOnDataTab", [](CSystemProfile& p) { p.Analysis.FFTLine = 1024; }, false, false, true, false, false,
     true, 0, 0},
    {"AnalysisFFTLineLive", [](CSystemProfile& p) { p.Analysis.FFTLine = 1024; }, true, false, false, false, false,
     false, 0, 0},
    {"WindowFunction", [](CSystemProfile& p) { p.Analysis.WindowFunction = 3; }, false, false, false, false, false,
     false, 28, 0},
    {"StereoOperation", [](CSystemProfile& p) { p.Analysis.StereoOperation = 0; }, false, false, false, false, false,
     false, 31, 0},
    {"TimeGraphMaxValue", [](CSystemProfile& p) { p.TimeGraph.MaxValue = 0.5; }, false, false, false, false, false,
     false, 0, 1},
    {"TimeGraphSampleDisplay", [](CSystemProfile& p) { p.TimeGraph.SampleDisplay = false; }, false, false, false, false,
     false, true, 3, 1},
    {"TimeGraphSamplingWhileOn", [](CSystemProfile& p) { p.TimeGraph.SamplingParameter = 64; }, false, false, false,
     false, false, true, 3, 1},
    {"FrequencyGraphMode", [](CSystemProfile& p) { p.FrequencyGraph.Mode = 1; }, false, false, false, false, false,
     true, 12, 6},
    {"FrequencyGraphMinValue", [](CSystemProfile& p) { p.FrequencyGraph.MinValue = 1e-4; }, false, false, false, false,
     false, false, 0, 6},
    {"FrequencyGraphMaxTime", [](CSystemProfile& p) { p.FrequencyGraph.MaxTime = 1000; }, false, false, false, false,
     false, true, 12, 6},
    {"Sonograph", [](CSystemProfile& p) { p.Sonograph.MaxValue = 0.5; }, false, false, false, false, false, true, 16,
     24},
};

// Hands one row at a time to the test below through GetParam.
class SettingsReactionTable : public ::testing::TestWithParam<Case> {};

// Applies the row's edit to a copy of the default record and compares the decision field by field.
// EXPECT is used throughout, so one run shows every field that is off.
TEST_P(SettingsReactionTable, DecidesWhatToRedo)
{
    const Case& c = GetParam();
    const CSystemProfile before;
    // Starting from a copy keeps the edited key as the only difference, so whatever is decided
    // comes from that key.
    CSystemProfile after = before;
    c.change(after);
    // Apart from the tab, the context keeps its defaults. The number of shown channels and the
    // hidden frequency pane have their own test further down.
    SettingsContext context;
    context.realtimeTab = c.realtimeTab;
    const SettingsReaction r = DecideSettingsReaction(before, after, context);
    EXPECT_EQ(r.restartCapture, c.restartCapture);
    EXPECT_EQ(r.recomputeTiming, c.recomputeTiming);
    EXPECT_EQ(r.recomputeHistory, c.recomputeHistory);
    EXPECT_EQ(r.stopRecording, c.stopRecording);
    // The graphs redone stop playback on their own.
    EXPECT_EQ(r.stopPlayback || r.graphMask != 0, c.stopPlayback || c.graphMask != 0);
    EXPECT_EQ(r.graphMask, c.graphMask);
    EXPECT_EQ(r.rangeMask, c.rangeMask);
}

// The generator puts the row's name in place of a number, so a failing test names the changed
// setting.
INSTANTIATE_TEST_SUITE_P(ChangedKeys, SettingsReactionTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The two records differ in two View flags, and the decision must still be none: showing or hiding
// a view does not count as a change that needs work here.
TEST(SettingsReaction, EqualRecordsAskForNothing)
{
    CSystemProfile before, after;
    after.View.TimeGraph = false;
    after.View.OptionDlg = true;
    const SettingsReaction r = DecideSettingsReaction(before, after, {});
    EXPECT_TRUE(r.none);
    // The flags are joined so that any one of them being set fails the check. It backs up none,
    // which could be true while a flag was set by mistake.
    EXPECT_FALSE(r.toolBar || r.levelMeter || r.timeGraph || r.sonograph || r.stopPlayback);
}

// Three cases where a changed key leaves the graphs alone because of what is shown or switched on.
// The same kinds of change do set graph bits in the table above, where these conditions do not
// apply.
TEST(SettingsReaction, ConditionsOfTheShownData)
{
    CSystemProfile before, after;
    after.Analysis.StereoOperation = 3;
    SettingsContext mono;
    mono.realtimeTab = false;
    // The StereoOperation row of the table, with the default number of channels, expects a mask of
    // 31; here it has to drop to 0.
    mono.shownChannels = 1;
    // One channel looks the same whatever the stereo operation.
    EXPECT_EQ(DecideSettingsReaction(before, after, mono).graphMask, 0u);
    // The change itself is still reported, so the flag and the graph mask must be decided
    // separately.
    EXPECT_TRUE(DecideSettingsReaction(before, after, mono).stereoOperation);

    // A fresh record, so that the stereo change made above does not mix with the change of mode.
    CSystemProfile modeChanged;
    modeChanged.FrequencyGraph.Mode = 2;
    SettingsContext hiddenPane;
    // With the pane shown, the table's change of mode gives a mask of 12. Hidden, there is nothing
    // to redraw, but the layout flag must still be set.
    hiddenPane.frequencyPaneShown = false;
    const SettingsReaction r = DecideSettingsReaction(before, modeChanged, hiddenPane);
    EXPECT_TRUE(r.frequencyGraphLayout);
    EXPECT_EQ(r.graphMask, 0u);

    // The sampling parameter matters only while sample display is on.
    CSystemProfile off, offChanged;
    // Switched off in both records, so that the sampling parameter is the only difference.
    // Switching it off in one alone would itself redo graphs, as the TimeGraphSampleDisplay row
    // shows with its mask of 3.
    off.TimeGraph.SampleDisplay = offChanged.TimeGraph.SampleDisplay = false;
    offChanged.TimeGraph.SamplingParameter = 32;
    EXPECT_EQ(DecideSettingsReaction(off, offChanged, {}).graphMask, 0u);
}

// Six keys change at once, and the flags are expected in the order of the edits, from the hit test
// size to the cursor time. As they are decided together, the test shows that all flags are set but
// not which key set which.
TEST(SettingsReaction, SmallChangesNameTheirOwnWork)
{
    CSystemProfile before, after;
    after.System.HitTestMaxSize = 20;
    // Adding one id to the set is enough to make the two records differ.
    after.ToolBar.Commands.insert(12345);
    after.Capture.BoostDisplay = true;
    // This key and the one before it belong to Capture but must not count as a new format or
    // device, which the last check confirms.
    after.Capture.DisplayUpdateRatio = 3;
    after.TimeGraph.Mode = 1;
    after.TimeGraph.DisplayActualTimeInCursor = false;
    const SettingsReaction r = DecideSettingsReaction(before, after, {});
    EXPECT_TRUE(r.hitTest);
    EXPECT_TRUE(r.toolBar);
    EXPECT_TRUE(r.captureBoost);
    EXPECT_TRUE(r.captureWeight);
    EXPECT_TRUE(r.timeGraphLayout);
    EXPECT_TRUE(r.cursorReset);
    // Guards against reacting too widely: no edit above touches what these four flags stand for,
    // so none may be set.
    EXPECT_FALSE(r.accelerators || r.captureFormat || r.captureDevice || r.playBoost);
}

} // namespace
