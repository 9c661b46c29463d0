/*
 * Drives a line graph control and a sonograph control through direct calls and synthetic Qt
 * events, then checks tip texts, sample markers, cursors in the painted image, pointer shapes and
 * listener callbacks. Each control is subclassed onto a placeholder child of a small dialog, and
 * the fixtures pick plot sizes and views whose pixel-to-value sums can be done by hand. Events are
 * sent, not posted, so their effects can be checked on the next line. Series samples stay in the
 * tests' own vectors, and the graph control is handed pointers to them.
 */
#include "TestSupport.h"

#include "common/GenericUtility/MusicalNote.h"
#include "ui/Control/GraphCtrl.h"
#include "ui/Control/SonographCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

using Control::CGraphCtrl;
using Control::CSonographCtrl;
using testing_support::Values;

namespace {

// Delivers a buttonless move at a client position of the control. The handlers have finished when
// this returns, because sendEvent does not go through the event queue.
void SendMove(CWnd& w, int x, int y)
{
    QWidget* widget = w.GetWidget();
    const QPointF local(x, y);
    // The global position is derived from the local one, so a handler sees the same point whether
    // it works in client or in screen coordinates.
    QMouseEvent e(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

// A dialog with one static control (id 100) that the control under test subclasses.
template <class Ctrl>
struct Hosted {
    // Members are destroyed in reverse order: the control goes first, then the placeholder, and
    // the parent dialog last.
    CWnd dialog;
    CWnd placeholder;
    Ctrl ctrl;
    explicit Hosted(const RECT& rect)
    {
        // Qt needs its application object before any widget is constructed, so this precedes the
        // Create calls.
        testing_support::EnsureApp();
        dialog.Create(nullptr, RECT{0, 0, rect.right + 20, rect.bottom + 20});
        placeholder.Create(&dialog, rect, 100);
        // The lookup is by id within the dialog, so the placeholder with id 100 must already have
        // been created.
        ctrl.SubclassDlgItem(100, &dialog);
    }
    // GetDataTipTextAt takes screen coordinates while TipTextAt takes client ones; this converts
    // for the former.
    POINT Screen(int x, int y)
    {
        POINT p{x, y};
        ctrl.ClientToScreen(&p);
        return p;
    }
};

// A 101 x 101 plot without labels: x view [0, 10] on columns 0..100 (10
// pixels a unit), y view [-1, 1] on rows 100..0 (row 50 is 0). Both series
// have 11 samples at x = 0..10: series 0 is 0 except 0.5 at x = 3 (pixel
// (30, 25)); series 1 is -1 except 0.58 at x = 3 (pixel (30, 21)).
class GraphCtrlTest : public ::testing::Test {
protected:
    // Right and bottom are exclusive, so 10 to 111 gives 101 pixels: 100 steps between the first
    // and last column, hence exactly 10 pixels per x unit.
    GraphCtrlTest() : h(RECT{10, 10, 111, 111})
    {
        CGraphCtrl& g = h.ctrl;
        // With 11 samples spread over the data range 0 to 10, the sample index equals its x value.
        // The view set below covers the same range, so sample i lies on column 10 * i.
        g.SetDataXRange(0, 10, 0, true);
        g.SetDataXRange(0, 10, 1, true);
        g.SetXRange(0, 10, true);
        g.SetYRange(-1, 1, true);
        g.SetSeries(0, &s0);
        g.SetSeries(1, &s1);
    }
    std::wstring TextAt(int x, int y) { return h.ctrl.GetDataTipTextAt(h.Screen(x, y)); }

    // The control reads the samples through the pointer it was given, so a test may change an
    // element in place. Both vectors are declared before h so that they are filled when the
    // constructor body runs and outlive the control.
    fast_stl::fast_vector<double> s0 = Values({0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0, 0});
    fast_stl::fast_vector<double> s1 = Values({-1, -1, -1, 0.58, -1, -1, -1, -1, -1, -1, -1});
    Hosted<CGraphCtrl> h;
};

} // namespace

// A star in the text marks the value of a sample, a leading space the value under the pointer. At
// (30, 24) series 0 is 1 pixel away and series 1 is 3, so series 0 wins. At (45, 50) samples 4 and
// 5 are both 5 pixels away, so the hit is ambiguous and the lower index is shown. At (55, 70) the
// nearest sample is over 20 pixels off, leaving the pointer's own 5.5 and (50 - 70) / 50 = -0.4.
TEST_F(GraphCtrlTest, SearchSnapsToTheNearestSample)
{
    using K = CGraphCtrl::HitKind;
    struct Case {
        const char* name;
        POINT at;
        K kind;
        int series;
        std::size_t index;
        const wchar_t* text;
    } cases[] = {
        {"on a sample of series 0", {30, 25}, K::Unique, 0, 3, L"*3\r\n*0.5"},
        {"on a sample of series 1", {30, 21}, K::Unique, 1, 3, L"*3\r\n*0.58"},
        {"narrowed to series 0", {30, 24}, K::Unique, 0, 3, L"*3\r\n*0.5"},
        {"narrowed to series 1", {31, 22}, K::Unique, 1, 3, L"*3\r\n*0.58"},
        {"nothing within 10 pixels", {55, 70}, K::None, 0, 0, L" 5.5\r\n -0.4"},
        {"between two samples of series 0", {45, 50}, K::Ambiguous, 0, 4, L"*4\r\n*0"},
    };
    for (const auto& c : cases) {
        CGraphCtrl::Hit hit;
        EXPECT_EQ(h.ctrl.TipTextAt(c.at, hit), c.text) << c.name;
        EXPECT_EQ(hit.kind, c.kind) << c.name;
        // Series and index are compared only for a hit; without one the table's zeros are mere
        // fillers.
        if (c.kind != K::None) {
            EXPECT_EQ(hit.series, c.series) << c.name;
            EXPECT_EQ(hit.index, c.index) << c.name;
        }
    }
    // Outside the plot the pointer's values are held within the views.
    EXPECT_EQ(TextAt(150, 40), L" 10\r\n 0.2");
    // Both series on the very same pixel stay ambiguous; series 0 is shown.
    s1[3] = 0.5;
    CGraphCtrl::Hit hit;
    EXPECT_EQ(h.ctrl.TipTextAt(POINT{30, 25}, hit), L"*3\r\n*0.5");
    EXPECT_EQ(hit.kind, K::Ambiguous);
    EXPECT_EQ(hit.series, 0);
    // Fewer than two samples take no part.
    auto one = Values({0.5});
    h.ctrl.SetSeries(0, &one);
    h.ctrl.SetSeries(1, nullptr);
    EXPECT_EQ(h.ctrl.FindDataPoint(POINT{0, 25}).kind, K::None);
}

TEST_F(GraphCtrlTest, ValueTextsFollowAxisKindUnitAndFormats)
{
    CGraphCtrl& g = h.ctrl;
    g.xAxis.unit = 1; // pi on a linear axis
    g.yAxis.kind = 0; // dB on a logarithmic one
    g.yAxis.unit = 2;
    g.SetYRange(0.01, 1, true);
    // The second x format serves the pi unit and the fourth the note names; the third y format
    // serves dB. Such a variant receives the plain value first and the converted one second: 5 /
    // pi is 1.59, and the top row's 1 is 0 dB.
    g.SetXDataTipFormats(L"x %.3g", L"x %.3g (%.3gpi)", L"", L"");
    g.SetYDataTipFormats(L"y %.3g", L"", L"y %.3g (%.3g dB)");
    EXPECT_EQ(TextAt(50, 0), L" x 5 (1.59pi)\r\n y 1 (0 dB)");
    // An empty variant falls back to the plain text; so does a format whose
    // conversions do not fit (it would read a number as a text).
    g.SetXDataTipFormats(L"x %.3g", nullptr, nullptr, nullptr);
    g.SetYDataTipFormats(L"y %.3g", L"", L"y %s %d");
    EXPECT_EQ(TextAt(50, 0), L" x 5\r\n y 1");
    // The plain format is the last resort. When its own conversion does not fit, nothing but the
    // leading space remains on that line.
    g.SetYDataTipFormats(L"y %s", L"", L"");
    EXPECT_EQ(TextAt(50, 0), L" x 5\r\n ");

    // Note names on a logarithmic x axis of unit 3, only with a note format.
    g.xAxis.kind = 0;
    g.xAxis.unit = 3;
    // Column 0 now stands for 100 Hz. The y view is still 0.01 to 1, so row 0 keeps reading 1.
    g.SetDataXRange(100, 1000, 0, true);
    g.SetXRange(100, 1000, true);
    g.SetSeries(1, nullptr);
    g.SetYDataTipFormats(L"%.3g", nullptr, nullptr);
    g.SetXDataTipFormats(L"%.4g Hz", nullptr, nullptr, L"%.4g Hz (%s)");
    // The expected name comes from FrequencyToNote itself, so the check is about when a name
    // appears, not about which name is right.
    GenericUtility::CMusicalNote note;
    GenericUtility::FrequencyToNote(note, 100, 2);
    EXPECT_EQ(TextAt(0, 0), L" 100 Hz (" + note.GetName() + L")\r\n 1");
    g.SetXDataTipFormats(L"%.4g Hz", nullptr, nullptr, L"");
    EXPECT_EQ(TextAt(0, 0), L" 100 Hz\r\n 1");
}

TEST_F(GraphCtrlTest, DataTipMovesTheMarkersAndColours)
{
    CGraphCtrl& g = h.ctrl;
    // The tip is switched on before the first move; the moves below then update text, colour and
    // markers together.
    g.dataTip.Activate(true);
    SendMove(g, 30, 25);
    EXPECT_EQ(g.dataTip.tip.GetShownText(), L"*3\r\n*0.5");
    EXPECT_EQ(g.dataTip.tip.GetTipTextColor(), 0x000000u);
    EXPECT_TRUE(g.dataPoints[0].shown);
    EXPECT_FALSE(g.dataPoints[1].shown);
    EXPECT_EQ(g.dataPoints[0].x, 30);
    EXPECT_EQ(g.dataPoints[0].y, 25);
    // The tip keeps its own copy of the text, not a view of the control's buffer.
    g.dataTip.tipText.assign(40, L'x');
    EXPECT_EQ(g.dataTip.tip.GetShownText(), L"*3\r\n*0.5");

    // The marker sits on the sample, not under the pointer: a pointer at (31, 22) puts it at (30,
    // 21). Only the marker of the series that was hit is shown, so that of series 0 goes.
    SendMove(g, 31, 22);
    EXPECT_EQ(g.dataTip.tip.GetTipTextColor(), 0x696969u);
    EXPECT_FALSE(g.dataPoints[0].shown);
    EXPECT_TRUE(g.dataPoints[1].shown);
    EXPECT_EQ(g.dataPoints[1].x, 30);
    EXPECT_EQ(g.dataPoints[1].y, 21);

    SendMove(g, 55, 70);
    EXPECT_EQ(g.dataTip.tip.GetTipTextColor(), 0x808080u);
    EXPECT_FALSE(g.dataPoints[0].shown || g.dataPoints[1].shown);

    // Leaving the window hides the marker.
    SendMove(g, 30, 25);
    ASSERT_TRUE(g.dataPoints[0].shown);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(g.GetWidget(), &leave);
    EXPECT_FALSE(g.dataPoints[0].shown);
}

TEST(GraphCtrl, MarkerHidesAsThePointerEntersTheLabelMargin)
{
    Hosted<CGraphCtrl> h(RECT{0, 0, 200, 150});
    CGraphCtrl& g = h.ctrl;
    auto s = Values({0, 0.5, 0});
    // The labels are what gives the plot a left margin. Without them there would be no strip
    // inside the window but outside the plot.
    g.yAxis.labels = true;
    g.SetDataXRange(0, 2, 0, true);
    g.SetXRange(0, 2, true);
    g.SetYRange(-1, 1, true);
    g.SetSeries(0, &s);
    const RECT plot = g.GetPlotRect(true);
    // Keeps plot.left - 2 inside the window, so the second move lands in the margin and not beyond
    // the control's edge.
    ASSERT_GT(plot.left, 5);
    g.dataTip.Activate(true);
    SendMove(g, plot.left, 75); // sample 0 on the plot's first column
    ASSERT_TRUE(g.dataPoints[0].shown);
    SendMove(g, plot.left - 2, 75); // still within reach of the sample
    EXPECT_FALSE(g.dataPoints[0].shown);
}

// Passing true asks for the plot area regardless of the series; passing false yields an empty
// rectangle once no series is set.
TEST_F(GraphCtrlTest, PlotIsEmptyWhileNothingCanBeDrawn)
{
    EXPECT_TRUE(EqualRect(h.ctrl.GetPlotRect(false), RECT{0, 0, 101, 101}));
    h.ctrl.SetSeries(0, nullptr);
    h.ctrl.SetSeries(1, nullptr);
    EXPECT_TRUE(IsRectEmpty(h.ctrl.GetPlotRect(false)));
    EXPECT_TRUE(EqualRect(h.ctrl.GetPlotRect(true), RECT{0, 0, 101, 101}));
    // The cursors are then not drawn at all.
    h.ctrl.rangeCursors[0].SetRange(2, 1);
    h.ctrl.Invalidate(false);
    h.ctrl.UpdateWindow();
    EXPECT_NE(PixelToColor(h.ctrl.GetBackingImage().pixel(20, 10)), 0x0000FFu);
}

TEST_F(GraphCtrlTest, PaintDrawsTheCursorsOverAFreshImage)
{
    CGraphCtrl& g = h.ctrl;
    // The arguments are start and width, so the right edge is at (2 + 3) * 10 = 50. Row 10 is
    // probed because the highest sample is on row 21, which keeps the curves out of the checked
    // pixels.
    g.rangeCursors[0].SetRange(2, 3); // columns 20..50, two nested outlines
    g.rangeCursors[1].SetRange(7, 1);
    for (int pass = 0; pass < 2; ++pass) { // a second paint must not erase them
        g.Invalidate(false);
        g.UpdateWindow();
        const QImage& image = g.GetBackingImage();
        EXPECT_EQ(PixelToColor(image.pixel(20, 10)), 0x0000FFu) << pass;
        EXPECT_EQ(PixelToColor(image.pixel(21, 10)), 0x0000FFu) << pass;
        EXPECT_EQ(PixelToColor(image.pixel(50, 10)), 0x0000FFu) << pass;
        EXPECT_EQ(PixelToColor(image.pixel(35, 10)), 0xFFFFFFu) << pass;
        EXPECT_EQ(PixelToColor(image.pixel(70, 10)), 0xFF0000u) << pass;
    }
    // Moving a cursor erases its old outline.
    g.rangeCursors[0].SetRange(6, 0.5);
    EXPECT_EQ(PixelToColor(g.GetBackingImage().pixel(20, 10)), 0xFFFFFFu);
}

namespace {

// A 101 x 50 plot without labels: 10 columns of 1 s, 10 pixels each, time
// view [0, 10] s; linear frequency rows 0..49 Hz on rows 49..0.
class SonographCtrlTest : public ::testing::Test {
protected:
    SonographCtrlTest() : h(RECT{0, 0, 101, 50})
    {
        CSonographCtrl& s = h.ctrl;
        // Kind 1 selects linear rows. With 50 rows for 0 to 49 Hz, the frequency is simply 49
        // minus the row.
        s.freqKind = 1;
        s.SetFreqDataRange(0, 49, true);
        s.SetFreqStoredRange(0, 49, true);
        s.SetFreqRange(0, 49, true);
        s.secondsPerColumn = 1;
        s.columnWidth = 10;
        s.timeLo = 0;
        s.timeHi = 10;
    }
    Hosted<CSonographCtrl> h;
};

} // namespace

TEST_F(SonographCtrlTest, TipShowsTheNearestColumnTimeAndTheFrequency)
{
    struct Case {
        const char* name;
        POINT at;
        const wchar_t* text;
    } cases[] = {
        {"column time below the middle", {14, 49}, L"1\r\n0"},
        {"a tie goes to the later column", {15, 0}, L"2\r\n49"},
        {"before the plot: the view's start", {-30, 10}, L"0\r\n39"},
        {"after the plot: the view's end", {300, 70}, L"10\r\n0"},
    };
    // Time snaps to whole columns: pixel 14 is 1.4 columns and gives 1 s, pixel 15 is 1.5 and
    // gives 2 s. Frequency does not depend on the column, and row 70 is held at the bottom row, 0
    // Hz.
    for (const auto& c : cases)
        EXPECT_EQ(h.ctrl.TipTextAt(c.at), c.text) << c.name;

    // Following the newest column without an explicit end: the age, 0 at the right edge.
    h.ctrl.timeLo = h.ctrl.timeHi = -1;
    // The 100 pixels between the edges hold ten columns of 1 s, so the left edge is 10 s old.
    EXPECT_EQ(h.ctrl.TipTextAt(POINT{100, 49}), L"0\r\n0");
    EXPECT_EQ(h.ctrl.TipTextAt(POINT{0, 49}), L"10\r\n0");
}

TEST_F(SonographCtrlTest, NoteNamesOnlyOnALogarithmicAxisWithANoteFormat)
{
    CSonographCtrl& s = h.ctrl;
    s.SetDataTipFormats(L"%.0f Hz", L"%.0f Hz (%s)");
    s.freqUnit = 1; // linear rows never show notes
    EXPECT_EQ(s.TipTextAt(POINT{0, 0}), L"0\r\n49 Hz");
    s.freqKind = 0;
    s.SetFreqDataRange(0, 1000, true);
    // A logarithmic view cannot begin at 0, so the stored and visible ranges start at 10 although
    // the data range starts at 0. Row 0 is then 1000 Hz.
    s.SetFreqStoredRange(10, 1000, true);
    s.SetFreqRange(10, 1000, true);
    GenericUtility::CMusicalNote note;
    GenericUtility::FrequencyToNote(note, 1000, 2);
    EXPECT_EQ(s.TipTextAt(POINT{0, 0}), L"0\r\n1000 Hz (" + note.GetName() + L")");
    s.SetDataTipFormats(L"%.0f Hz", nullptr);
    EXPECT_EQ(s.TipTextAt(POINT{0, 0}), L"0\r\n1000 Hz");
    s.timeTipFormat = L"%.1f s";
    // Column 99 is 9.9 columns in; the format is applied to the snapped time, which is why the
    // text reads 10.0 and not 9.9.
    EXPECT_EQ(h.ctrl.GetDataTipTextAt(h.Screen(99, 0)), L"10.0 s\r\n1000 Hz");
}

namespace {

// Records cursor, right-click and menu callbacks by name in the order they arrive. The queries
// answer false and the remaining actions do nothing.
class NullListener : public GraphUtility::CGraphOperation::Listener {
public:
    std::vector<std::string> calls;
    GraphUtility::OperationMode GetOperationMode() override { return 1; }
    void OnCursorMove(double, GraphUtility::GraphId) override { calls.push_back("CursorMove"); }
    void OnCursorEnd(double, GraphUtility::GraphId) override { calls.push_back("CursorEnd"); }
    bool OnCursorRightClick(GraphUtility::GraphId) override
    {
        calls.push_back("RightClick");
        // True claims the click; the sonograph test expects no menu callback after it.
        return true;
    }
    void ShowContextMenu(const POINT&, GraphUtility::GraphId) override { calls.push_back("Menu"); }
    bool QueryShowAllItem(GraphUtility::GraphId, bool&) override { return false; }
    bool QueryAutoRangeItem(GraphUtility::GraphId, bool&, std::wstring*) override { return false; }
    bool QueryOptionRangeItem(GraphUtility::GraphId, bool&, std::wstring*) override { return false; }
    void OnAutoRange(GraphUtility::GraphId) override {}
    void OnOptionRange(GraphUtility::GraphId) override {}
    void OnShowAll(GraphUtility::GraphId) override {}
    void OnCopyImage(GraphUtility::GraphId) override {}
    void OnCopyDataPointInfo(GraphUtility::GraphId, const POINT&) override {}
    void OnToggleDataPointInfo(GraphUtility::GraphId) override {}
    void OnOptions(GraphUtility::GraphId) override {}
};

void Mouse(CWnd& w, QEvent::Type type, Qt::MouseButton button, int x, int y)
{
    QWidget* widget = w.GetWidget();
    const QPointF local(x, y);
    // Qt's held buttons include the one just pressed but no longer the one just released. A move
    // passed with NoButton therefore reports none held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

} // namespace

TEST_F(SonographCtrlTest, MouseEditsNothingAndTheHookMayOwnThePointer)
{
    CSonographCtrl& s = h.ctrl;
    NullListener listener;
    s.operation.SetListener(&listener, 16);
    Mouse(s, QEvent::MouseButtonPress, Qt::LeftButton, 20, 20);
    Mouse(s, QEvent::MouseMove, Qt::NoButton, 40, 20);
    Mouse(s, QEvent::MouseButtonRelease, Qt::LeftButton, 40, 20);
    EXPECT_TRUE(listener.calls.empty());
    Mouse(s, QEvent::MouseButtonPress, Qt::RightButton, 40, 20);
    Mouse(s, QEvent::MouseButtonRelease, Qt::RightButton, 40, 20);
    // The list is never cleared, so this also confirms that the left-button sequence added nothing
    // and that no menu followed the click.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"RightClick"}));

    // Mode 1 shows the hand; a hook that answers true keeps its own shape.
    Mouse(s, QEvent::MouseMove, Qt::NoButton, 41, 20);
    EXPECT_EQ(s.GetWindowCursor(), LoadStandardCursor(StandardCursor::Hand));
    int hookCalls = 0;
    s.SetSetCursorHook([&](CWnd* wnd, UINT hitTest, UINT message) {
        ++hookCalls;
        EXPECT_EQ(wnd, &s);
        EXPECT_EQ(hitTest, HTCLIENT);
        EXPECT_EQ(message, WM_MOUSEMOVE);
        SetCursor(LoadStandardCursor(StandardCursor::SizeNS));
        return true;
    });
    Mouse(s, QEvent::MouseMove, Qt::NoButton, 42, 20);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(s.GetWindowCursor(), LoadStandardCursor(StandardCursor::SizeNS));
    // A hook that answers false leaves the choice to the control, which must replace the SizeNS
    // shape left by the previous move.
    s.SetSetCursorHook([](CWnd*, UINT, UINT) { return false; });
    Mouse(s, QEvent::MouseMove, Qt::NoButton, 43, 20);
    EXPECT_EQ(s.GetWindowCursor(), LoadStandardCursor(StandardCursor::Hand));
}

namespace {

// Offers a data range of 1 to 1000 to pan within and keeps the range reported at the end of a pan.
// That callback passes the low end and the width, so the high end is their sum.
class PanListener : public NullListener {
public:
    double lo = 0, hi = 0;
    GraphUtility::OperationMode GetOperationMode() override { return 5; }
    void GetXDataRange(double& a, double& b) override { a = 1, b = 1000; }
    void OnPanEnd(double l, double w, GraphUtility::GraphId) override { lo = l, hi = l + w; }
};

} // namespace

TEST_F(GraphCtrlTest, ScaleOverridePansALinearAxisLogarithmically)
{
    CGraphCtrl& g = h.ctrl;
    g.SetDataXRange(1, 1000, 0, true);
    g.SetXRange(10, 100, true); // 100 pixels: 0.9 a pixel, or a tenth of a decade in ten
    g.SetSeries(1, nullptr);
    PanListener listener;
    g.operation.SetListener(&listener, 1);
    // One wheel notch (120) with Shift held, which pans the x axis by 10 pixels towards lower
    // values.
    auto shiftWheel = [&] {
        QWidget* widget = g.GetWidget();
        const QPointF local(50, 50);
        QWheelEvent e(local, widget->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ShiftModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &e);
    };
    shiftWheel();
    // Linear: 10 pixels of 0.9 take 9 off both ends, so 10 to 100 becomes 1 to 91.
    EXPECT_NEAR(listener.lo, 1, 1e-9);
    EXPECT_NEAR(listener.hi, 91, 1e-9);
    // Override 2 makes the same notch a tenth of a decade: both ends are divided by 10^0.1, about
    // 1.259, giving roughly 7.94 to 79.4. The sum starts from 10 to 100 again because the listener
    // only noted the first pan and did not apply it to the view.
    g.scaleOverride = 2;
    shiftWheel();
    EXPECT_NEAR(listener.lo, 10 / std::pow(10, 0.1), 1e-9);
    EXPECT_NEAR(listener.hi, 100 / std::pow(10, 0.1), 1e-9);
}
