// The four listeners on the real main window: what each slot answers, which
// mode a press starts, the cursor drag, and the time and frequency spans.
#include "ListenerFixture.h"

#include "MainWindow/Graphs/ValueRanges.h"

#include <climits>
#include <cmath>

namespace {

using namespace listeners_test;
using GraphListeners = ListenerFixture;

// Commands that fix the window's mode; on a graph that permits them they give operation modes 2, 3
// and 4, as the mode test below expects.
constexpr UINT kEditRange = 33105, kEditMove = 33106, kEditZoom = 33107;

// Asks each listener the same set of questions and compares the answers with one row per graph,
// first with a file open and then, for a few of them, on the live tab.
TEST_F(GraphListeners, EachGraphAnswersItsPermissionsAndDataRanges)
{
    Run([&](CTonvistaDlg& dlg) {
        Graph& g = dlg.GetGraph();
        // Both frequency graphs share one listener; the others have their own.
        EXPECT_EQ(g.frequencyGraph->operation.GetListener(), g.frequencyGraph2->operation.GetListener());
        EXPECT_NE(g.timeGraph->operation.GetListener(), g.timeGraph2->operation.GetListener());

        struct Case {
            std::uint32_t type;
            // The first four are the plain permissions. The last is the return value of a vertical
            // zoom out, that is, whether the listener handled it.
            bool cursor, select, pan, zoom, zoomOutY;
            double xLo, xHi, yLo, yHi;
        };
        const auto check = [&](const Case& c, const char* where) {
            OperationListenerBase& l = ListenerOf(dlg, c.type);
            SCOPED_TRACE(std::string(where) + ", graph " + std::to_string(c.type));
            EXPECT_EQ(l.CanCursor(), c.cursor);
            EXPECT_EQ(l.CanSelect(), c.select);
            EXPECT_EQ(l.CanPan(), c.pan);
            EXPECT_EQ(l.CanZoom(), c.zoom);
            // More than a question: the arguments are a start and a length, so on the frequency
            // graphs this also sets the shown values to 0.001 up to 0.011. The data range read
            // below is the limit of the axis and must not change with it.
            EXPECT_EQ(l.OnZoomOutY(1e-3, 1e-2, c.type), c.zoomOutY);
            // No row expects -1, so a listener that leaves the horizontal range unwritten is
            // caught.
            double lo = -1, hi = -1;
            l.GetXDataRange(lo, hi);
            EXPECT_DOUBLE_EQ(lo, c.xLo);
            EXPECT_DOUBLE_EQ(hi, c.xHi);
            l.GetYDataRange(lo, hi);
            EXPECT_DOUBLE_EQ(lo, c.yLo);
            EXPECT_DOUBLE_EQ(hi, c.yHi);
        };

        // The file lasts one second and is sampled at 8 kHz, which matches the 0 to 1 of the time
        // graph and the 4000 at the top of the frequency graphs, half the sample rate.
        OpenSecond(dlg);
        const Case file[] = {
            {Graph::kTimeGraph, true, true, true, true, false, 0, 1, 0, 0},
            {Graph::kTimeGraph2, false, false, false, false, false, 0, 0, 0, 0},
            {Graph::kFrequencyGraph, false, true, true, true, true, 1, 4000, 1e-8, 10000},
            {Graph::kFrequencyGraph2, false, true, true, true, true, 1, 4000, 1e-8, 10000},
            {Graph::kSonograph, false, false, false, false, false, 0, 0, 0, 0},
        };
        for (const Case& c : file)
            check(c, "file");

        // On the live tab the time graph allows nothing; the frequency graphs still do.
        dlg.ShowRealtimeView();
        EXPECT_FALSE(ListenerOf(dlg, Graph::kTimeGraph).CanCursor());
        EXPECT_FALSE(ListenerOf(dlg, Graph::kTimeGraph).CanSelect());
        EXPECT_TRUE(ListenerOf(dlg, Graph::kFrequencyGraph).CanSelect());
    });
}

// Checks how the window's mode and a graph's permissions combine. A graph that refuses the mode
// answers 5 and does not fall back to another mode.
TEST_F(GraphListeners, OperationModeFollowsTheWindowModeUnlessTheGraphRefuses)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        // The order here is that of the four columns in the modes below; change both together.
        const std::uint32_t types[] = {Graph::kTimeGraph, Graph::kTimeGraph2, Graph::kFrequencyGraph,
                                       Graph::kSonograph};
        struct Case {
            UINT command; // 0: none, by the modifier keys
            // By the rows below, 1 is the cursor, 2 the range selection, 3 moving, 4 zooming and 5
            // no operation.
            int modes[4]; // per type above
        } cases[] = {
            // No key held: the cursor, which only the time graph allows.
            {0, {1, 5, 5, 5}},
            {kEditRange, {2, 5, 2, 5}},
            {kEditMove, {3, 5, 3, 5}},
            {kEditZoom, {4, 5, 4, 5}},
        };
        for (const Case& c : cases) {
            // The row with 0 sends nothing and so has to come first, while no mode is fixed. Each
            // later command replaces the mode of the one before, which leaves zooming fixed after
            // the loop.
            if (c.command)
                dlg.SendMessage(WM_COMMAND, c.command, 0);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(ListenerOf(dlg, types[i]).GetOperationMode(), c.modes[i])
                    << "command " << c.command << ", graph " << types[i];
        }
        // The checked mode again: back to the modifier keys.
        dlg.SendMessage(WM_COMMAND, kEditZoom, 0);
        // The window's 0 means that no mode is fixed. The listener turns that into a real mode,
        // which with no key held is 1, the cursor.
        EXPECT_EQ(dlg.GetOperationMode(), 0);
        EXPECT_EQ(ListenerOf(dlg, Graph::kTimeGraph).GetOperationMode(), 1);
    });
}

// The pointer marks the end of the analysed block, while the cursor time is its start, so each
// expected value is the pointer's time less the block length, raised to the start of the shown
// range where needed.
TEST_F(GraphListeners, CursorDragPlacesTheBlockEndAtThePointerAndCancelRestores)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        OperationListenerBase& time = ListenerOf(dlg, Graph::kTimeGraph);
        const double block = g.GetBlockSeconds();
        // The bounds keep the cases apart: with a block between 0 and 0.4 s, a pointer at 0.5
        // gives a start above 0.1, which cannot be mistaken for one held at the range start.
        ASSERT_GT(block, 0);
        ASSERT_LT(block, 0.4);
        // A reference, so each later read sees what the listener has stored. It belongs to the
        // recording that is current now.
        double& position = dlg.GetRecordings().GetCurrent().position;

        // Near the start the block begins at the range start, not before it.
        time.OnCursorBegin(block / 2, Graph::kTimeGraph);
        ASSERT_TRUE(g.HasCursor());
        EXPECT_DOUBLE_EQ(g.GetCursorTime(), 0);
        time.OnCursorMove(0.5, Graph::kTimeGraph);
        EXPECT_DOUBLE_EQ(g.GetCursorTime(), 0.5 - block);
        // The end of the drag is where the recording's stored position is checked; it must match
        // the cursor, so that the recording keeps its place.
        time.OnCursorEnd(0.5, Graph::kTimeGraph);
        EXPECT_DOUBLE_EQ(position, 0.5 - block);

        // A cancelled drag puts the cursor back where it was.
        time.OnCursorBegin(0.9, Graph::kTimeGraph);
        EXPECT_DOUBLE_EQ(g.GetCursorTime(), 0.9 - block);
        // The cancel goes back to the position from before this drag, 0.5 less the block, and not
        // to the first cursor at 0.
        time.OnCursorCancel(Graph::kTimeGraph);
        EXPECT_TRUE(g.HasCursor());
        EXPECT_DOUBLE_EQ(g.GetCursorTime(), 0.5 - block);

        // The right click removes it, and is not handled without a cursor.
        EXPECT_TRUE(time.OnCursorRightClick(Graph::kTimeGraph));
        EXPECT_FALSE(g.HasCursor());
        // A position of -1 stands for a recording without a cursor.
        EXPECT_EQ(position, -1);
        // The false return tells the caller that the click was not used, which leaves it free for
        // something else.
        EXPECT_FALSE(time.OnCursorRightClick(Graph::kTimeGraph));

        // A drag cancelled without a cursor before leaves none, even when the
        // right click is set to open the menu instead.
        CSystemProfile::GetCurrent().System.OperationIndicate = INT_MIN;
        time.OnCursorBegin(0.3, Graph::kTimeGraph);
        EXPECT_TRUE(g.HasCursor());
        // The sign bit set above turns off removal by right click. Cancelling has to remove the
        // new cursor all the same, so it cannot depend on that setting.
        time.OnCursorCancel(Graph::kTimeGraph);
        EXPECT_FALSE(g.HasCursor());
        time.OnCursorBegin(0.3, Graph::kTimeGraph);
        // Not handled, and the cursor stays, as the next line checks: the click belongs to the
        // menu.
        EXPECT_FALSE(time.OnCursorRightClick(Graph::kTimeGraph));
        EXPECT_TRUE(g.HasCursor());

        // Inside a narrowed range the block starts no earlier than the range.
        dlg.SetShownRange(0.25, 0.75);
        // For any block longer than 0.01 s the start would fall before 0.25, so it is held there
        // although the data itself goes back to 0.
        time.OnCursorBegin(0.26, Graph::kTimeGraph);
        EXPECT_DOUBLE_EQ(g.GetCursorTime(), 0.25);

        // The other graphs ignore cursor drags.
        OperationListenerBase& freq = ListenerOf(dlg, Graph::kFrequencyGraph);
        freq.OnCursorBegin(0.6, Graph::kFrequencyGraph);
        // Still the value from the time graph's drag: a pointer at 0.6 on the frequency graph has
        // changed nothing.
        EXPECT_DOUBLE_EQ(g.GetCursorTime(), 0.25);
        EXPECT_FALSE(freq.OnCursorRightClick(Graph::kFrequencyGraph));
    });
}

// The horizontal operations take a start and a length, while the shown range is read back as start
// and end.
TEST_F(GraphListeners, TimeSelectionPanAndZoomSetTheShownSpan)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        OperationListenerBase& time = ListenerOf(dlg, Graph::kTimeGraph);
        // A function and not a stored pair, because the range is read again after each operation.
        const auto shown = [&] { return std::pair{g.GetShownRangeStart(), g.GetShownRangeEnd()}; };

        // While dragging, the span shows on the time graph and the sonograph;
        // a bare press shows one analysis step on the sonograph.
        time.OnSelectBegin(0.2, 0, Graph::kTimeGraph);
        // A width of 0 means that no span is marked. The cursor at index 1 is the one that carries
        // the selection on each graph.
        EXPECT_EQ(g.timeGraph->rangeCursors[1].width, 0);
        EXPECT_DOUBLE_EQ(g.sonograph->timeCursors[1].width, g.GetInterval());
        time.OnSelectMove(0.2, 0.3, Graph::kTimeGraph);
        EXPECT_DOUBLE_EQ(g.timeGraph->rangeCursors[1].start, 0.2);
        EXPECT_DOUBLE_EQ(g.timeGraph->rangeCursors[1].width, 0.3);
        EXPECT_DOUBLE_EQ(g.sonograph->timeCursors[1].width, 0.3);
        // Ending the selection takes the marks off both graphs and makes the span the shown range:
        // 0.2 with a length of 0.3 gives 0.2 to 0.5.
        time.OnSelectEnd(0.2, 0.3, Graph::kTimeGraph);
        EXPECT_EQ(g.timeGraph->rangeCursors[1].width, 0);
        EXPECT_EQ(g.sonograph->timeCursors[1].width, 0);
        EXPECT_EQ(shown(), std::pair(0.2, 0.5));

        // Select right click: everything again.
        EXPECT_TRUE(time.OnSelectRightClick(Graph::kTimeGraph));
        EXPECT_EQ(shown(), std::pair(0.0, 1.0));

        struct Case {
            const char* what;
            std::function<bool()> act;
            // The return value expected of the operation. Ending a pan returns nothing, so its
            // case returns true itself to fit the table.
            bool handled;
            std::pair<double, double> after;
        } cases[] = {
            {"pan end, not snapped",
             [&] {
                 time.OnPanEnd(0.4, 0.2, Graph::kTimeGraph);
                 return true;
             },
             true,
             {0.4, 0.6}},
            {"zoom in", [&] { return time.OnZoomInX(0.1, 0.2, Graph::kTimeGraph); }, true, {0.1, 0.3}},
            {"zoom out", [&] { return time.OnZoomOutX(0, 0.8, Graph::kTimeGraph); }, true, {0.0, 0.8}},
        };
        // Pairs are compared exactly, without the tolerance of EXPECT_DOUBLE_EQ. As doubles, 0.1 +
        // 0.2 is not equal to 0.3, so the shown range must not come back as the raw sum.
        for (const Case& c : cases) {
            EXPECT_EQ(c.act(), c.handled) << c.what;
            EXPECT_EQ(shown(), c.after) << c.what;
        }

        // With the sign bits the right clicks are left to the context menu.
        CSystemProfile::GetCurrent().System.OperationZoom |= INT_MIN;
        // INT_MIN has only the sign bit set, so combining it with or leaves the rest of the
        // setting as it was.
        CSystemProfile::GetCurrent().System.OperationRange |= INT_MIN;
        EXPECT_FALSE(time.OnZoomOutX(0, 1, Graph::kTimeGraph));
        EXPECT_FALSE(time.OnSelectRightClick(Graph::kTimeGraph));
        // The refused zoom out asked for 0 to 1; the range is still the 0 to 0.8 left by the last
        // case.
        EXPECT_EQ(shown(), std::pair(0.0, 0.8));

        // A time-limited sonograph (the second of data is more than its 100 ms) shows no selection.
        g.sonographSettings.LimitTime = true;
        g.sonographSettings.MaxTime = 100;
        time.OnSelectMove(0.2, 0.3, Graph::kTimeGraph);
        // The time graph goes on marking the selection; the limit concerns the sonograph alone.
        EXPECT_DOUBLE_EQ(g.timeGraph->rangeCursors[1].width, 0.3);
        EXPECT_EQ(g.sonograph->timeCursors[1].width, 0);
        time.OnSelectCancel(Graph::kTimeGraph);
        EXPECT_EQ(g.timeGraph->rangeCursors[1].width, 0);

        // Nothing of it on the live tab.
        dlg.ShowRealtimeView();
        // The listener has to look at the current tab on each call: the same move drew a mark a
        // few lines above.
        time.OnSelectMove(0.2, 0.3, Graph::kTimeGraph);
        EXPECT_EQ(g.timeGraph->rangeCursors[1].width, 0);
        EXPECT_FALSE(time.OnZoomInX(0.1, 0.2, Graph::kTimeGraph));
    });
}

// Frequencies are shown in whole hertz, so the listener must round the pointer's values and still
// make small pans and zooms take effect. The value axis keeps its fractions.
TEST_F(GraphListeners, FrequencyOperationsApplyWholeHertzAndValueAxisOperationsSetTheValueRange)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        // Sent through the second frequency graph throughout; the marks and values are then read
        // on the first one as well, since the two act together.
        OperationListenerBase& freq = ListenerOf(dlg, Graph::kFrequencyGraph2);
        const auto span = [&] { return std::pair{g.ShownProfile().MinFrequency, g.ShownProfile().MaxFrequency}; };

        freq.OnSelectMove(100, 50, Graph::kFrequencyGraph2);
        // A selection of frequencies is marked on three graphs at once: both frequency graphs and
        // the sonograph's frequency axis.
        for (const GraphUtility::CGraphCursor* c : std::initializer_list<const GraphUtility::CGraphCursor*>{
                 &g.frequencyGraph->rangeCursors[1], &g.frequencyGraph2->rangeCursors[1], &g.sonograph->freqCursors[1]})
            EXPECT_DOUBLE_EQ(c->width, 50);
        freq.OnSelectCancel(Graph::kFrequencyGraph2);
        EXPECT_EQ(g.sonograph->freqCursors[1].width, 0);
        // Cancelling removes the marks without touching the shown span, which is still 20 to 4000
        // Hz.
        EXPECT_EQ(span(), std::pair(20, 4000));

        struct Case {
            const char* what;
            std::function<void()> act;
            // The span in whole hertz after the act, starting from the span of the row above.
            // 100.4 with a length of 99.9 ends at 200.3 and gives 100 to 200. Panning to 100.3
            // would round to that same span, so it moves one hertz to 101 to 201. Zooming out to
            // 100.6 with a length of 100 rounds to 101 to 201, again no change, so it widens to
            // 100 to 201.
            std::pair<int, int> after;
        } cases[] = {
            {"select end", [&] { freq.OnSelectEnd(100.4, 99.9, Graph::kFrequencyGraph2); }, {100, 200}},
            {"sub-hertz pan still moves", [&] { freq.OnPanEnd(100.3, 100, Graph::kFrequencyGraph2); }, {101, 201}},
            {"zoom out rounding to the same span widens",
             [&] { freq.OnZoomOutX(100.6, 100, Graph::kFrequencyGraph2); },
             {100, 201}},
            {"zoom in", [&] { freq.OnZoomInX(150, 20, Graph::kFrequencyGraph2); }, {150, 170}},
            {"select right click shows all", [&] { freq.OnSelectRightClick(Graph::kFrequencyGraph2); }, {20, 4000}},
        };
        for (const Case& c : cases) {
            c.act();
            EXPECT_EQ(span(), c.after) << c.what;
        }
        // None of the finished operations may leave a selection mark behind.
        EXPECT_EQ(g.frequencyGraph->rangeCursors[1].width, 0);

        // The value axis: scroll and zoom fix the frequency graphs' values.
        freq.OnScrollY(0.001, 0.099, Graph::kFrequencyGraph2);
        EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMinValue(), 0.001);
        EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMaxValue(), 0.1);
        EXPECT_TRUE(freq.OnZoomOutY(1e-4, 0.5, Graph::kFrequencyGraph2));
        EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMaxValue(), 0.5001);
        EXPECT_TRUE(freq.OnZoomInY(0.01, 0.01, Graph::kFrequencyGraph2));
        EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMinValue(), 0.01);

        CSystemProfile::GetCurrent().System.OperationZoom |= INT_MIN;
        // The start and length would give 20 to 3020 Hz. With the sign bit set the call is
        // refused, and the span must stay whole.
        EXPECT_FALSE(freq.OnZoomOutX(20, 3000, Graph::kFrequencyGraph2));
        EXPECT_EQ(span(), std::pair(20, 4000));
    });
}

// Checks the window's single entry for setting value ranges, with values that fit, values beyond
// the axis and values that make no range at all.
TEST_F(GraphListeners, ValueRangesAreClampedAndBrokenOnesRefused)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        const double inf = INFINITY;
        struct Case {
            const char* what;
            // Says which limits the call sets: the minima take the lower value and the maxima the
            // upper one. A limit not named in the mask must keep its value.
            std::uint32_t mask;
            double lo, hi;
            // The three limits expected after the call, whether or not the row sets them. In the
            // first row the frequency limits are still those of the options, 1e-5 and 0.1.
            double time, fmin, fmax;
        } cases[] = {
            {"time maximum", Graph::kTimeMax, 0, 0.25, 0.25, 1e-5, 0.1},
            {"clamped into the axis", Graph::kTimeMax | Graph::kFrequencyMin | Graph::kFrequencyMax, -3, 1e6, 10000,
             1e-8, 10000},
            {"infinite refused", Graph::kTimeMax, 0, inf, 10000, 1e-8, 10000},
            {"not a number refused", Graph::kFrequencyMin | Graph::kFrequencyMax, NAN, 1, 10000, 1e-8, 10000},
            {"reversed pair refused", Graph::kFrequencyMin | Graph::kFrequencyMax, 0.5, 0.1, 10000, 1e-8, 10000},
        };
        // The rows build on each other. The second moves -3 up to 1e-8 and 1e6 down to 10000; the
        // refused rows after it must leave exactly those values, so a refusal neither resets nor
        // clamps anything.
        for (const Case& c : cases) {
            dlg.SetValueRange(c.mask, c.lo, c.hi);
            EXPECT_DOUBLE_EQ(g.GetTimeGraphMaxValue(), c.time) << c.what;
            EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMinValue(), c.fmin) << c.what;
            EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMaxValue(), c.fmax) << c.what;
        }
    });
}

// Back to the range of the options: the limits asked for take the options'
// values and follow the options again; the others stay where they were moved.
TEST_F(GraphListeners, TheRangeOfTheOptionsPutsBackEveryLimitAskedForAndFollowsThem)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        CSystemProfile& options = CSystemProfile::GetCurrent();
        // Ties each limit to its mask bit, its getter and its option, so one loop can check all
        // five without a case for each.
        struct Limit {
            const char* name;
            std::uint32_t type;
            double moved;
            // A pointer to the getter, called below on the graph object. All five getters share
            // this signature, with an optional place for the following flag.
            double (Graph::*shown)(bool*) const;
            // Points into the current options, not at a copy, so after the options change it gives
            // the new value to compare with.
            double* option;
        };
        const Limit limits[] = {
            {"time maximum", Graph::kTimeMax, 0.25, &Graph::GetTimeGraphMaxValue, &options.TimeGraph.MaxValue},
            {"frequency minimum", Graph::kFrequencyMin, 0.002, &Graph::GetFrequencyGraphMinValue,
             &options.FrequencyGraph.MinValue},
            {"frequency maximum", Graph::kFrequencyMax, 0.2, &Graph::GetFrequencyGraphMaxValue,
             &options.FrequencyGraph.MaxValue},
            {"lowest colour", Graph::kSonographMin, 0.003, &Graph::GetSonographMinValue, &options.Sonograph.MinValue},
            {"highest colour", Graph::kSonographMax, 0.3, &Graph::GetSonographMaxValue, &options.Sonograph.MaxValue},
        };
        // Fixes all five limits by hand. The numbers must agree with the moved column above, which
        // is what an untouched limit is compared with.
        const auto moveAll = [&] {
            dlg.SetValueRange(Graph::kTimeMax, 0, 0.25);
            dlg.SetValueRange(Graph::kFrequencyMin | Graph::kFrequencyMax, 0.002, 0.2);
            dlg.SetValueRange(Graph::kSonographMin | Graph::kSonographMax, 0.003, 0.3);
        };
        struct Case {
            const char* what;
            std::function<void()> reset;
            // The limits the reset must restore. Those outside this mask are checked too, and must
            // stay moved and fixed.
            std::uint32_t restored;
        } cases[] = {
            {"the maxima of the time and frequency graphs",
             [&] { dlg.ResetValueRangeToOptions(Graph::kTimeMax | Graph::kFrequencyMax); },
             Graph::kTimeMax | Graph::kFrequencyMax},
            {"both colour limits from the sonograph's menu",
             [&] {
                 ListenerOf(dlg, Graph::kSonograph).OnContextMenuCommand(35001, Graph::kSonograph, POINT{0, 0});
             },
             Graph::kSonographMin | Graph::kSonographMax},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case starts with every limit moved, as the one before has put some of them back
            // to following the options.
            moveAll();
            c.reset();
            for (const Limit& l : limits) {
                const bool restored = (c.restored & l.type) != 0;
                // Starts as the opposite of what is expected, so a getter that never writes the
                // flag fails the check.
                bool follows = !restored;
                EXPECT_DOUBLE_EQ((g.*l.shown)(&follows), restored ? *l.option : l.moved) << l.name;
                EXPECT_EQ(follows, restored) << l.name;
            }
            // The options change: what was put back follows, the rest stays.
            const CSystemProfile previous = options;
            // Halves the options in place, and this adds up over the cases: the frequency maximum
            // goes from 0.1 to 0.05 and then to 0.025.
            for (const Limit& l : limits)
                *l.option *= 0.5;
            // Takes the old and the new options, which is why a copy was made before the halving.
            dlg.ApplySystemProfile(previous, options);
            for (const Limit& l : limits) {
                const bool restored = (c.restored & l.type) != 0;
                // Only the value counts here, so null is passed in place of the flag.
                EXPECT_DOUBLE_EQ((g.*l.shown)(nullptr), restored ? *l.option : l.moved)
                    << l.name << ", options changed";
            }
        }
    });
}

// The file: one second of a 440 Hz sine at half scale, 8 kHz.
TEST_F(GraphListeners, AutoRangeFitsTheShownDataWithTheSectionsMarginsAndDiscards)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        // Turns a refused range into a pair of NaN, so the checks can test for no range with
        // isnan. The pair is set again after a refusal in case the call had already written to it.
        const auto range = [&](std::uint32_t type) {
            std::pair<double, double> r{NAN, NAN};
            if (!g.GetDataCodomainRange(type, r.first, r.second))
                r = {NAN, NAN};
            return r;
        };
        // The reference ranges, taken with the settings as they come and before any case changes
        // them. Most checks below are relative to these, because the spectrum's exact values
        // depend on the analysis.
        const auto [freqLo, freqHi] = range(Graph::kFrequencyGraph);
        const auto [sonoLo, sonoHi] = range(Graph::kSonograph);
        // The tone's bin (scalloped by the window) and the loudest column's.
        EXPECT_GT(freqHi, 0.15);
        EXPECT_LT(freqHi, 0.5);
        EXPECT_GT(sonoHi, 0.15);
        EXPECT_LT(sonoHi, 0.5);
        // The floor must lie at least a factor of 1000 below the peak, which shows that the range
        // covers the quiet bins and not just the tone.
        EXPECT_LT(freqLo, freqHi / 1000);
        EXPECT_LT(sonoLo, sonoHi / 1000);

        // References to the live settings: assigning through them changes what the next range is
        // computed from.
        auto& time = g.timeGraphSettings;
        auto& freq = g.frequencyGraphSettings;
        auto& sono = g.sonographSettings;
        // The tone left out of the bins that count.
        const auto muchBelow = [](double reference) {
            // Keeps its own copy of the reference, because the check runs long after the outer
            // call has returned. A hundredth of the peak is low enough to show that the tone no
            // longer counts.
            return [reference](double, double hi) { EXPECT_LT(hi, reference / 100); };
        };
        // The file's one second is longer than these 100 ms, so the sonograph needs a cursor to
        // know which part to show; the two time-limited cases differ only in that.
        const auto limitTime = [&] {
            sono.LimitTime = true;
            sono.MaxTime = 100;
        };
        struct Case {
            const char* what;
            std::uint32_t type;
            std::function<void()> set;
            std::function<void(double lo, double hi)> check;
        } cases[] = {
            {"time extremes", Graph::kTimeGraph, [] {},
             [](double lo, double hi) { EXPECT_EQ(std::pair(lo, hi), std::pair(-0.5, 0.5)); }},
            {"time margin", Graph::kTimeGraph, [&] { time.AutoRangeMargin = 0.1; },
             [](double lo, double hi) {
                 // The margin is a share of the data's span and is added at each end: the span
                 // from -0.5 to 0.5 is 1, so 0.1 gives -0.6 and 0.6.
                 EXPECT_DOUBLE_EQ(lo, -0.6);
                 EXPECT_DOUBLE_EQ(hi, 0.6);
             }},
            {"linear frequency margins", Graph::kFrequencyGraph,
             [&] {
                 freq.ValueScale = 1;
                 freq.AutoRangeMarginLower = 0.5;
                 freq.AutoRangeMarginUpper = 1;
             },
             [&](double lo, double hi) {
                 // On the linear scale the two margins apply separately: half the span is taken
                 // off below and a whole span added above. The lower limit may go below zero here.
                 EXPECT_DOUBLE_EQ(lo, freqLo - (freqHi - freqLo) * 0.5);
                 EXPECT_DOUBLE_EQ(hi, freqHi + (freqHi - freqLo));
             }},
            // The upper half of the logarithmic 20-4000 Hz axis starts at 283 Hz: the tone stays.
            {"frequency discard below", Graph::kFrequencyGraph, [&] { freq.AutoRangeDiscardLower = 0.5; },
             [&](double, double hi) { EXPECT_EQ(hi, freqHi); }},
            {"frequency discard above", Graph::kFrequencyGraph, [&] { freq.AutoRangeDiscardUpper = 0.5; },
             muchBelow(freqHi)},
            {"frequency span above the tone", Graph::kFrequencyGraph, [&] { g.SetFrequencyRangeEdits(1000, 4000); },
             muchBelow(freqHi)},
            {"linear sonograph margin", Graph::kSonograph,
             [&] {
                 sono.ValueScale = 1;
                 sono.AutoRangeMarginUpper = 1;
             },
             [&](double lo, double hi) {
                 // Only the upper margin is set, so the lower end must be exactly that of the
                 // reference range.
                 EXPECT_DOUBLE_EQ(lo, sonoLo);
                 EXPECT_DOUBLE_EQ(hi, sonoHi + (sonoHi - sonoLo));
             }},
            {"sonograph discard above", Graph::kSonograph, [&] { sono.AutoRangeDiscardUpper = 0.5; },
             muchBelow(sonoHi)},
            {"sonograph span above the tone", Graph::kSonograph, [&] { g.SetFrequencyRangeEdits(1000, 4000); },
             muchBelow(sonoHi)},
            {"time-limited sonograph, no cursor", Graph::kSonograph, limitTime,
             [](double lo, double) { EXPECT_TRUE(std::isnan(lo)); }},
            {"time-limited sonograph at a cursor", Graph::kSonograph,
             [&] {
                 limitTime();
                 // The cursor gives the limited sonograph a stretch to show. The tone is steady,
                 // so any part of the file should peak close to the whole, and the check allows 5
                 // percent.
                 g.SetCursorTime(0.5, Graph::kAllGraphs, 3, false, false);
             },
             [&](double, double hi) { EXPECT_NEAR(hi, sonoHi, sonoHi * 0.05); }},
            {"silence", Graph::kTimeGraph2, [] {}, [](double lo, double) { EXPECT_TRUE(std::isnan(lo)); }},
        };
        // Copies of the settings, taken before the first case so that each one can start from
        // them.
        const auto initialTime = time;
        const auto initialFreq = freq;
        const auto initialSono = sono;
        for (const Case& c : cases) {
            time = initialTime;
            freq = initialFreq;
            sono = initialSono;
            // The cursor and the frequency span are not part of the settings, so restoring those
            // is not enough. All of this has to come before the case's own change, which it would
            // otherwise undo.
            g.ClearCursor();
            g.SetFrequencyRangeEdits(20, 4000);
            c.set();
            const auto [lo, hi] = range(c.type);
            SCOPED_TRACE(c.what);
            c.check(lo, hi);
        }

        // The menu item rounds the range to the section's digits and fixes it for the data.
        time = initialTime;
        sono = initialSono;
        g.ClearCursor();
        // Two digits make the rounding visible: the fitted peak will hardly have so few by itself.
        sono.AutoRangeSignificantDigits = 2;
        ListenerOf(dlg, Graph::kSonograph).OnContextMenuCommand(35000, Graph::kSonograph, POINT{0, 0});
        bool follows = true;
        // The expected value is the reference peak put through the same rounding function, so the
        // test covers that the item rounds and by which setting, not the rounding itself.
        EXPECT_DOUBLE_EQ(g.GetSonographMaxValue(&follows), Dialog::RoundToSignificantDigits(sonoHi, 2));
        EXPECT_FALSE(follows);
        // The edit field has to show the rounded value as well; two significant digits pass
        // through the three-digit format unchanged.
        EXPECT_EQ(g.sonographMaxValueEdit.GetWindowText(),
                  platform::ui::FormatCW("%.3g", Dialog::RoundToSignificantDigits(sonoHi, 2)));

        // On the live tab there is no stored data for the sonograph's range.
        dlg.GetTabPart().SetCurSel(0, true);
        double lo = 0, hi = 0;
        // The file is still open, but the live tab is in front, so the call must report that there
        // is no range rather than give the file's.
        EXPECT_FALSE(g.GetDataCodomainRange(Graph::kSonograph, lo, hi));
    });
}

} // namespace
