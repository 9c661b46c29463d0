// The graph part in the real main window: its controls on the template's
// items, what is visible by the settings, wheel routing, the sonograph's
// colour-range editor and copying a graph to the clipboard.
#include "GraphTestSupport.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Gdi.h"
#include "ui/WindowUtility/SpinValues.h"

#include <cmath>

using Dialog::CTonvistaDlg;
using Dialog::Graph;

TEST_F(GraphPart, ControlsSitOnTheTemplateItemsWithTheirLimitsRangesAndValues)
{
    Run([](CTonvistaDlg& dlg, Graph& g) {
        const std::pair<CWnd*, UINT> controls[] = {
            {g.timeGraph.get(), 1001},       {g.timeGraph2.get(), 1002}, {g.frequencyGraph.get(), 1010},
            {g.frequencyGraph2.get(), 1011}, {g.sonograph.get(), 1019},  {g.colorBar.get(), 1044},
        };
        // Equal handles show that each control object is attached to the template's own item, not
        // to a second window created beside it.
        for (const auto& [wnd, id] : controls)
            EXPECT_EQ(wnd->GetSafeHwnd(), dlg.GetDlgItem(id)->GetSafeHwnd()) << id;

        const std::pair<CEdit*, UINT> limits[] = {
            {&g.timeStartEdit, 7}, {&g.timeEndEdit, 7}, {&g.frequencyMinEdit, 5}, {&g.frequencyMaxEdit, 5}};
        for (const auto& [edit, limit] : limits)
            EXPECT_EQ(edit->GetLimitText(), limit) << edit->GetDlgCtrlID();

        // Value spins: 1e-8 (-720) to 10000 (360); the edits show the settings' defaults.
        struct Value {
            CEdit& edit;
            CSpinButtonCtrl& spin;
            const char* text;
        };
        const Value values[] = {
            {g.timeMaxValueEdit, g.timeMaxValueSpin, "1"},
            {g.frequencyMaxValueEdit, g.frequencyMaxValueSpin, "0.1"},
            {g.frequencyMinValueEdit, g.frequencyMinValueSpin, "1e-05"},
            {g.sonographMaxValueEdit, g.sonographMaxValueSpin, "0.1"},
            {g.sonographMinValueEdit, g.sonographMinValueSpin, "0.0001"},
        };
        // These defaults are powers of ten, so at 90 steps a decade they fall on whole spin
        // positions (0.1 is -90, 1e-05 is -450). That is why edit and spin can agree to 1e-12; a
        // default between two steps would need a wider tolerance.
        for (const Value& v : values) {
            SCOPED_TRACE(v.text);
            int lo = 0, hi = 0;
            v.spin.GetRange32(lo, hi);
            EXPECT_EQ(lo, -720);
            EXPECT_EQ(hi, 360);
            EXPECT_EQ(Text(v.edit), v.text);
            EXPECT_NEAR(WindowUtility::LogPositionToValue(v.spin.GetPos32()), std::stod(v.text), 1e-12);
        }
        // The live span at 44.1 kHz: 20 Hz to the Nyquist frequency.
        EXPECT_EQ(Text(g.frequencyMinEdit), "20");
        EXPECT_EQ(Text(g.frequencyMaxEdit), "22050");
        EXPECT_EQ(g.frequencyGraph->xAxis.lo, 20);
        EXPECT_EQ(g.frequencyGraph->xAxis.hi, 22050);
        // The time axis is symmetric about zero, so the single maximum of 1 gives both ends.
        EXPECT_EQ(g.timeGraph->yAxis.lo, -1);
        EXPECT_EQ(g.timeGraph->yAxis.hi, 1);
    });
}

TEST_F(GraphPart, SecondGraphsAreVisibleOnlyInTheirModes)
{
    struct Case {
        int timeMode, freqMode;
        bool time2, freq2;
    };
    const Case cases[] = {{0, 0, false, false}, {1, 1, true, true}, {1, 2, true, true}, {0, 2, false, true}};
    Run([&](CTonvistaDlg&, Graph& g) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.timeMode << "/" << c.freqMode);
            struct CSystemProfile::TimeGraph t = g.timeGraphSettings;
            // The struct keyword is needed here: CSystemProfile has a member called FrequencyGraph
            // as well as the type, and the plain name would find the member.
            struct CSystemProfile::FrequencyGraph f = g.frequencyGraphSettings;
            t.Mode = c.timeMode;
            f.Mode = c.freqMode;
            g.ApplyTimeGraphSettings(t, false);
            g.ApplyFrequencyGraphSettings(f, false);
            EXPECT_EQ(g.IsGraphVisible(Graph::kTimeGraph2), c.time2);
            EXPECT_EQ(g.IsGraphVisible(Graph::kFrequencyGraph2), c.freq2);
            // The View section hides both, whatever the mode.
            struct CSystemProfile::View v = g.viewSettings;
            v.TimeGraph = v.FrequencyGraph = false;
            g.ApplyViewSettings(v, false);
            EXPECT_FALSE(g.IsGraphVisible(Graph::kTimeGraph2));
            EXPECT_FALSE(g.IsGraphVisible(Graph::kFrequencyGraph2));
            // Shows both panes again before the next case. Left hidden, they would make its second
            // graphs invisible whatever its modes say.
            v.TimeGraph = v.FrequencyGraph = true;
            g.ApplyViewSettings(v, false);
        }
    });
}

// One wheel notch is a delta of 120 and moves the spin one step against the wheel's direction. The
// messages go straight to PreTranslateMessage, where TRUE means the part has consumed them.
TEST_F(GraphPart, CtrlWheelOverTheTimeGraphStepsItsMaximumAndWheelUpMakesItSmaller)
{
    Run([](CTonvistaDlg&, Graph& g) {
        const int before = g.timeMaxValueSpin.GetPos32();
        MSG up = Wheel(g.timeGraph.get(), 120, MK_CONTROL);
        EXPECT_TRUE(g.PreTranslateMessage(&up));
        EXPECT_EQ(g.timeMaxValueSpin.GetPos32(), before - 1);
        // Spin, value and axis have to move together. From the default maximum 1 at position 0,
        // one step down is 10^(-1/90), about 0.975.
        EXPECT_NEAR(g.GetTimeGraphMaxValue(), WindowUtility::LogPositionToValue(before - 1), 1e-12);
        EXPECT_NEAR(g.timeGraph->yAxis.hi, g.GetTimeGraphMaxValue(), 1e-12);
        // Two notches the other way from before - 1 end at before + 1, which shows that the delta
        // is counted in notches and not just by its sign.
        MSG down = Wheel(g.timeGraph.get(), -240, MK_CONTROL);
        EXPECT_TRUE(g.PreTranslateMessage(&down));
        EXPECT_EQ(g.timeMaxValueSpin.GetPos32(), before + 1);
    });
}

TEST_F(GraphPart, WheelOverTheSonographMovesTheFrequencySpanInTheSonographsScale)
{
    Run([](CTonvistaDlg&, Graph& g) {
        // Copied before the wheel message, because the handler may change the axis these are
        // compared with.
        const double lo = g.frequencyGraph->xAxis.lo, hi = g.frequencyGraph->xAxis.hi;
        MSG zoom = Wheel(g.sonograph.get(), 120, MK_CONTROL);
        g.PreTranslateMessage(&zoom);
        // However the frequency graph's listener takes it, the override is
        // gone afterwards and the graph keeps its own scale.
        EXPECT_EQ(g.frequencyGraph->scaleOverride, 0);
        // Only an overlap with the old span is required: the new start may not lie past the old
        // end, nor the new end before the old start. The amount of zoom is left open.
        EXPECT_LE(g.frequencyGraph->xAxis.lo, hi);
        EXPECT_GE(g.frequencyGraph->xAxis.hi, lo);
    });
}

TEST_F(GraphPart, ShiftDragOnTheSonographEditsItsColourRangeAndTheRightButtonRestoresIt)
{
    Run([](CTonvistaDlg& dlg, Graph& g) {
        // Mouse positions are screen coordinates. The press is addressed to the sonograph, but
        // later moves and releases go to the dialog, so the drag has to be followed by the part
        // itself and not by the window under the pointer.
        const POINT start = Centre(g.sonograph.get());
        const double lo = g.GetSonographMinValue(), hi = g.GetSonographMaxValue(); // 1e-4, 0.1
        MSG down = Mouse(g.sonograph.get(), WM_LBUTTONDOWN, start, MK_LBUTTON | MK_SHIFT);
        // A failed ASSERT returns from this lambda only, skipping the remaining steps that depend
        // on it; Run still gets control back.
        ASSERT_TRUE(g.PreTranslateMessage(&down));
        EXPECT_TRUE(g.IsSonographColorBackground()) << "the frequency graph shows the mapping while dragging";

        // 100 px to the right: twice as narrow about the middle of the
        // logarithmic axis (10^-2.5), so 1.5 decades from 10^-3.25 to 10^-1.75.
        MSG move = Mouse(&dlg, WM_MOUSEMOVE, POINT{start.x + 100, start.y});
        ASSERT_TRUE(g.PreTranslateMessage(&move));
        EXPECT_NEAR(std::log10(g.GetSonographMinValue()), -3.25, 1e-9);
        EXPECT_NEAR(std::log10(g.GetSonographMaxValue()), -1.75, 1e-9);
        EXPECT_NEAR(std::log10(g.sonograph->colorLo), -3.25, 1e-9);
        // The edit rounds for display: 10^-1.75 is 0.017783, shown with three significant digits,
        // while the range itself keeps the full value checked above.
        EXPECT_EQ(Text(g.sonographMaxValueEdit), "0.0178");

        MSG right = Mouse(&dlg, WM_RBUTTONUP, POINT{start.x + 100, start.y});
        ASSERT_TRUE(g.PreTranslateMessage(&right));
        EXPECT_DOUBLE_EQ(g.GetSonographMinValue(), lo);
        EXPECT_DOUBLE_EQ(g.GetSonographMaxValue(), hi);
        // The getter reports through this argument whether the value follows the settings.
        // Restoring the numbers alone would not be enough, since a later change of settings must
        // still reach the range.
        bool follows = false;
        g.GetSonographMaxValue(&follows);
        EXPECT_TRUE(follows) << "a range that followed the settings follows them again";
        EXPECT_FALSE(g.IsSonographColorBackground());

        // A drag ended with the left button keeps its range.
        ASSERT_TRUE(g.PreTranslateMessage(&down));
        // Starts from the restored range, 10^-4 to 10^-1, three decades wide. 100 px to the left
        // doubles that to six decades about the same middle, 10^-2.5, giving 10^-5.5 to 10^0.5;
        // the upper end may therefore pass 1.
        MSG along = Mouse(&dlg, WM_MOUSEMOVE, POINT{start.x - 100, start.y});
        g.PreTranslateMessage(&along);
        MSG up = Mouse(&dlg, WM_LBUTTONUP, POINT{start.x - 100, start.y});
        ASSERT_TRUE(g.PreTranslateMessage(&up));
        EXPECT_NEAR(std::log10(g.GetSonographMinValue()), -5.5, 1e-9) << "twice as wide";
        EXPECT_NEAR(std::log10(g.GetSonographMaxValue()), 0.5, 1e-9);
        // Without Shift a press is the sonograph's own.
        MSG plain = Mouse(g.sonograph.get(), WM_LBUTTONDOWN, start, MK_LBUTTON);
        // FALSE leaves the message to normal dispatch, so the sonograph receives the press.
        EXPECT_FALSE(g.PreTranslateMessage(&plain));
    });
}

TEST_F(GraphPart, CopyPutsTheChosenGraphOnTheClipboardAtItsClientSize)
{
    // Declared outside the body so that the series handed to the graphs by address live until the
    // window has closed.
    GraphTesting::DemoData demo;
    Run([&](CTonvistaDlg&, Graph& g) {
        demo.ShowIn(g);
        for (std::uint32_t type : {Graph::kFrequencyGraph, Graph::kSonograph}) {
            // The cast gives both branches the common type CWnd*; the two control classes are
            // otherwise different pointer types.
            CWnd* control = type == Graph::kSonograph ? static_cast<CWnd*>(g.sonograph.get()) : g.frequencyGraph.get();
            // A client rectangle starts at 0, 0, so its right and bottom are the width and height
            // the picture is compared with.
            const RECT client = WindowUtility::GetClientRect(control);
            g.CopyToClipboard(type);
            ASSERT_TRUE(OpenClipboard(nullptr));
            CBitmap image;
            // The result is kept and checked only after CloseClipboard. Asserting here would leave
            // the lambda with the clipboard still open.
            const bool got = GetClipboardBitmap(image);
            CloseClipboard();
            ASSERT_TRUE(got) << type;
            EXPECT_EQ(image.GetSize().cx, client.right);
            EXPECT_EQ(image.GetSize().cy, client.bottom);
            // Not a blank picture: the plot was drawn into it.
            const QImage& q = image.GetImage();
            int colours = 0;
            const QRgb first = q.pixel(0, 0);
            // Samples every third pixel in both directions and stops at the first one that differs
            // from the top left corner, so the count ends as 0 or 1.
            for (int y = 0; y < q.height() && colours == 0; y += 3)
                for (int x = 0; x < q.width(); x += 3)
                    if (q.pixel(x, y) != first) {
                        ++colours;
                        break;
                    }
            EXPECT_GT(colours, 0) << type;
        }
    });
}

TEST_F(GraphPart, DataPointMarksGoToTheChosenGraphAndAnyOtherTypeMeansTheTimeGraph)
{
    struct Case {
        std::uint32_t type;
        std::uint32_t markedType; // the graph that takes it
    };
    const Case cases[] = {{Graph::kTimeGraph2, Graph::kTimeGraph2},
                          {Graph::kFrequencyGraph, Graph::kFrequencyGraph},
                          {Graph::kFrequencyGraph2, Graph::kFrequencyGraph2},
                          {Graph::kSonograph, Graph::kTimeGraph},
                          {0, Graph::kTimeGraph}};
    Run([&](CTonvistaDlg&, Graph& g) {
        // Maps a type to its control, with the time graph as default. It is given markedType,
        // never the requested type, so the expectation comes from the table and not from the
        // part's own choice.
        auto control = [&](std::uint32_t type) -> Control::CGraphCtrl& {
            switch (type) {
            case Graph::kTimeGraph2:
                return *g.timeGraph2;
            case Graph::kFrequencyGraph:
                return *g.frequencyGraph;
            case Graph::kFrequencyGraph2:
                return *g.frequencyGraph2;
            default:
                return *g.timeGraph;
            }
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.type);
            // Taken before the marks go on, so that the last check can prove the original style is
            // restored exactly.
            const int styleOff = control(c.markedType).style;
            g.SetDataPointDisplay(c.type, true);
            // The mask holds the graph that took the marks, not the type asked for: a request for
            // the sonograph leaves kTimeGraph in it. Switching off with the same type has to
            // resolve the same way, or the marks would stay.
            EXPECT_EQ(g.dataPointMask, c.markedType);
            EXPECT_EQ(control(c.markedType).style, styleOff | 4) << "point marks added to lines and min-max";
            g.SetDataPointDisplay(c.type, false);
            EXPECT_EQ(g.dataPointMask, 0u);
            EXPECT_EQ(control(c.markedType).style, styleOff);
        }
    });
}

TEST_F(GraphPart, ViewSettingsGiveLabelsAndGridToBothGraphsOfAPane)
{
    Run([](CTonvistaDlg&, Graph& g) {
        struct CSystemProfile::View v = g.viewSettings;
        // Switches off a different option for each pane and leaves the others at their defaults.
        // The EXPECT_TRUE checks below then show that labels and grid are independent and that no
        // pane takes its neighbour's setting.
        v.TimeGraphScale = false;
        v.FrequencyGraphGrid = false;
        v.SonographScale = false;
        g.ApplyViewSettings(v, false);
        for (Control::CGraphCtrl* c : {g.timeGraph.get(), g.timeGraph2.get()}) {
            EXPECT_FALSE(c->xAxis.labels);
            EXPECT_FALSE(c->yAxis.labels);
            EXPECT_TRUE(c->yAxis.grid);
        }
        for (Control::CGraphCtrl* c : {g.frequencyGraph.get(), g.frequencyGraph2.get()}) {
            EXPECT_TRUE(c->xAxis.labels);
            EXPECT_FALSE(c->xAxis.grid);
            EXPECT_FALSE(c->yAxis.grid);
        }
        EXPECT_FALSE(g.sonograph->freqLabels);
        EXPECT_FALSE(g.sonograph->timeLabels);
        EXPECT_TRUE(g.sonograph->freqGrid);
    });
}

TEST_F(GraphPart, ShiftOverTheSonographTakesOverItsPointerUntilReleased)
{
    Run([](CTonvistaDlg& dlg, Graph& g) {
        // The message carries no target window, as pt alone is to decide whether the pointer is
        // over the sonograph.
        auto key = [](UINT message, POINT at) {
            MSG m;
            m.message = message;
            m.wParam = VK_SHIFT;
            m.pt = at;
            return m;
        };
        const POINT over = Centre(g.sonograph.get()), elsewhere = Centre(g.timeGraph.get());
        MSG away = key(WM_KEYDOWN, elsewhere);
        // Shift pressed elsewhere is neither consumed nor allowed to install the hook.
        EXPECT_FALSE(g.PreTranslateMessage(&away));
        EXPECT_FALSE(g.sonograph->setCursorHook);
        MSG down = key(WM_KEYDOWN, over);
        EXPECT_TRUE(g.PreTranslateMessage(&down));
        ASSERT_TRUE(g.sonograph->setCursorHook);
        // Shift is not held any more when the pointer next asks: the hook
        // answers once with the arrow, then leaves the sonograph its own shapes.
        EXPECT_TRUE(g.sonograph->setCursorHook(g.sonograph.get(), 1, WM_MOUSEMOVE));
        EXPECT_FALSE(g.sonograph->setCursorHook(g.sonograph.get(), 1, WM_MOUSEMOVE));
        // The hook is not removed by its own last call but by the next mouse message the part
        // sees. That message returns FALSE, so it still reaches its window.
        MSG other = Mouse(&dlg, WM_MOUSEMOVE, elsewhere);
        EXPECT_FALSE(g.PreTranslateMessage(&other));
        EXPECT_FALSE(g.sonograph->setCursorHook) << "removed once inactive";
        MSG up = key(WM_KEYUP, over);
        // The release over the sonograph is consumed even though the hook has already gone.
        EXPECT_TRUE(g.PreTranslateMessage(&up));
    });
}
