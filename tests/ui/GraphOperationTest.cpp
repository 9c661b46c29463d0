/*
 * Drives the mouse operations of a graph (cursor, select, pan, zoom, wheel) with Qt events and
 * checks which listener calls come out, in what order and with which numbers. An event goes to the
 * window's widget, the window hands it to the operation, the operation asks its overridden range
 * methods for values, and the listener writes each report as a line of text. Taking the log also
 * empties it, so an expectation sees just the calls made since the previous take. The view limits
 * are plain fields that the listener's reports don't change, so successive gestures start from the
 * same view unless a test assigns new limits.
 */
#include "TestSupport.h"

#include "ui/GraphUtility/GraphMath.h"
#include "ui/GraphUtility/GraphOperation.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <sstream>

using namespace GraphUtility;

namespace {

// Records every call as text, with ranges as "lo+width".
class RecordingListener : public CGraphOperation::Listener {
public:
    // The tests use 1 for cursor, 2 for select, 3 for pan, 4 for zoom and 5 for the wheel; values
    // outside 1..5 give the "No" pointer.
    int mode = 1;
    // Equal limits (0, 0) stand for "no data range", which turns pan and zoom on that axis into
    // no-ops. The narrow y default is widened by tests whose y view [0, 100] must be free to move.
    double dataLo = 0, dataHi = 1000, yDataLo = -10, yDataHi = 10;
    bool rightClickHandled = false;
    // The answer to an x zoom-out. When it is false in zoom mode, the context menu follows the
    // report.
    bool zoomOutHandled = true;
    std::vector<std::string> calls;

    // NAN marks a call without a width, so a real width of 0 still prints, as in "SelectBegin
    // 160+0".
    void Log(const char* name, double a, double b = NAN)
    {
        // The stream's default six significant digits hide tiny floating-point differences.
        // Expected texts with fractional values must be built the same way to match.
        std::ostringstream s;
        s << name << " " << a;
        if (!std::isnan(b))
            s << "+" << b;
        calls.push_back(s.str());
    }

    OperationMode GetOperationMode() override { return mode; }
    void OnCursorMove(double x, GraphId) override { Log("CursorMove", x); }
    void OnCursorEnd(double x, GraphId) override { Log("CursorEnd", x); }
    void OnCursorCancel(GraphId) override { calls.push_back("CursorCancel"); }
    bool OnCursorRightClick(GraphId) override
    {
        calls.push_back("CursorRightClick");
        return rightClickHandled;
    }
    void GetXDataRange(double& lo, double& hi) override { lo = dataLo, hi = dataHi; }
    void OnSelectBegin(double x, double w, GraphId) override { Log("SelectBegin", x, w); }
    void OnSelectMove(double lo, double w, GraphId) override { Log("SelectMove", lo, w); }
    void OnSelectEnd(double lo, double w, GraphId) override { Log("SelectEnd", lo, w); }
    void OnSelectCancel(GraphId) override { calls.push_back("SelectCancel"); }
    void OnPanMove(double lo, double w, GraphId) override { Log("PanMove", lo, w); }
    void OnPanEnd(double lo, double w, GraphId) override { Log("PanEnd", lo, w); }
    void OnPanCancel(GraphId) override { calls.push_back("PanCancel"); }
    bool OnZoomInX(double lo, double w, GraphId) override
    {
        Log("ZoomInX", lo, w);
        // A zoom-in counts as done even though this answers false; the axis table test relies on
        // that.
        return false;
    }
    bool OnZoomOutX(double lo, double w, GraphId) override
    {
        Log("ZoomOutX", lo, w);
        return zoomOutHandled;
    }
    void GetYDataRange(double& lo, double& hi) override { lo = yDataLo, hi = yDataHi; }
    void OnScrollY(double lo, double w, GraphId) override { Log("ScrollY", lo, w); }
    bool OnZoomOutY(double lo, double w, GraphId) override
    {
        Log("ZoomOutY", lo, w);
        return true;
    }
    bool OnZoomInY(double lo, double w, GraphId) override
    {
        Log("ZoomInY", lo, w);
        return false;
    }
    void ShowContextMenu(const POINT& p, GraphId graph) override
    {
        std::ostringstream s;
        s << "Menu " << p.x << "," << p.y << " graph " << graph;
        calls.push_back(s.str());
    }
    // The queries answer true but leave their output arguments as the caller set them.
    bool QueryShowAllItem(GraphId, bool&) override { return true; }
    bool QueryAutoRangeItem(GraphId, bool&, std::wstring*) override { return true; }
    bool QueryOptionRangeItem(GraphId, bool&, std::wstring*) override { return true; }
    void OnAutoRange(GraphId) override {}
    void OnOptionRange(GraphId) override {}
    void OnShowAll(GraphId) override {}
    void OnCopyImage(GraphId) override {}
    void OnCopyDataPointInfo(GraphId, const POINT&) override {}
    void OnToggleDataPointInfo(GraphId) override {}
    void OnOptions(GraphId) override {}
};

// The mouse operations over a 101 x 101 plot at client (0, 0): x view [100, 200]
// on columns 0..100 (one unit per pixel), y view [0, 100] on rows 100..0.
class TestOperation : public CGraphOperation {
public:
    // Right and bottom are exclusive, so the last column and row are 100. That is why the maps
    // below use right - 1 and bottom - 1; with 101 the scale would no longer be one unit per
    // pixel.
    RECT plot{0, 0, 101, 101};
    double xLo = 100, xHi = 200, yLo = 0, yHi = 100;

protected:
    bool PixelToXValue(int x, double& v) override
    {
        if (IsRectEmpty(plot))
            return false;
        PixelToValue m;
        m.Set(plot.left, plot.right - 1, xLo, xHi, false);
        // The clamp holds positions outside the plot at the view's ends: column 500 gives 200, not
        // 600.
        v = m.Map(x, true);
        return true;
    }
    // dLo and dHi are the data limits that hold the shifted view. Mirrored gives the frame shown
    // during a pan, unmirrored the view on release: with the view [100, 200], dx = 10 mirrored
    // gives [110, 210], while dx = -20 unmirrored gives [80, 180].
    bool ShiftXRange(int dx, double dLo, double dHi, bool mirrored, double& lo, double& hi) override
    {
        if (IsRectEmpty(plot))
            return false;
        // No movement returns the view exactly as it is, without a trip through the maps. A pan
        // press, or a wheel step below one pixel, reports the current view this way.
        if (dx == 0) {
            lo = xLo, hi = xHi;
            return true;
        }
        ValueToPixel a;
        a.Set(xLo, xHi, plot.left, plot.right - 1, false);
        PixelToValue b;
        b.Set(plot.left, plot.right - 1, xLo, xHi, false);
        return ShiftRangeByPixels(dLo, dHi, dx, plot.left, plot.right - 1, a, b, mirrored, lo, hi);
    }
    bool ZoomXRange(int x, bool in, double e, double& lo, double& hi) override
    {
        // A pointer outside the plot has no value to zoom about, so the zoom is refused instead of
        // being clamped to an edge.
        if (IsRectEmpty(plot) || x < plot.left || x >= plot.right)
            return false;
        PixelToValue b;
        b.Set(plot.left, plot.right - 1, xLo, xHi, false);
        return ZoomRangeAtPixel(x, plot.left, plot.right - 1, b, in, e, lo, hi);
    }
    bool ShiftYRange(int dy, double dLo, double dHi, bool mirrored, double& lo, double& hi) override
    {
        ValueToPixel a;
        // The bottom row maps to the low value, so a negative dy moves the view toward higher
        // values: -10 turns [0, 100] into [10, 110] if the data allows it.
        a.Set(yLo, yHi, plot.bottom - 1, plot.top, false);
        PixelToValue b;
        b.Set(plot.bottom - 1, plot.top, yLo, yHi, false);
        return ShiftRangeByPixels(dLo, dHi, dy, plot.bottom - 1, plot.top, a, b, mirrored, lo, hi);
    }
    bool ZoomYRange(int y, bool in, double e, double& lo, double& hi) override
    {
        if (y < plot.top || y >= plot.bottom)
            return false;
        PixelToValue b;
        b.Set(plot.bottom - 1, plot.top, yLo, yHi, false);
        return ZoomRangeAtPixel(y, plot.bottom - 1, plot.top, b, in, e, lo, hi);
    }
};

// A graph window that forwards its mouse messages as a graph control does.
class GraphWindow : public CWnd {
public:
    TestOperation op;
    GraphWindow() { op.SetOwner(this); }

protected:
    void OnLButtonDown(UINT, POINT p) override { op.OnLButtonDown(p); }
    void OnLButtonUp(UINT, POINT p) override { op.OnLButtonUp(p); }
    void OnRButtonDown(UINT, POINT) override { op.OnRButtonDown(); }
    void OnRButtonUp(UINT, POINT p) override { op.OnRButtonUp(p); }
    void OnMouseMove(UINT, POINT p) override { op.OnMouseMove(p); }
    bool OnMouseWheel(UINT flags, short delta, POINT p) override
    {
        // Default handling runs only when the operation declines the wheel, because || stops at
        // the first true.
        return op.OnMouseWheel(flags, delta, p) || Default();
    }
    bool OnSetCursor(CWnd*, UINT, UINT) override
    {
        op.UpdateCursorShape();
        return true;
    }
};

// Connects window, operation and listener, and turns short calls into Qt events sent straight to
// the widget, so no real pointer is involved.
class GraphOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::EnsureApp();
        w.Create(nullptr, RECT{0, 0, 101, 101});
        // 16 is an arbitrary graph id that must come back in the menu text; see MenuAt.
        w.op.SetListener(&listener, 16);
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button, int x, int y)
    {
        QWidget* widget = w.GetWidget();
        const QPointF local(x, y);
        // Qt's held buttons describe the state after the event, so a release lists none. Moves
        // list none either, which means a drag in these tests is carried by the operation's own
        // state, not by the event's buttons.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }
    // Press and Release stay on row 50, inside the plot, so just the column matters to the x
    // operations.
    void Press(int x, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, b, x, 50); }
    void Release(int x, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonRelease, b, x, 50); }
    void MoveTo(int x, int y = 50) { Mouse(QEvent::MouseMove, Qt::NoButton, x, y); }
    void Wheel(int delta, Qt::KeyboardModifiers mods, int x = 50, int y = 50)
    {
        QWidget* widget = w.GetWidget();
        const QPointF local(x, y);
        // The empty point is the pixel delta; the angle delta carries the step, with 120 for one
        // notch.
        QWheelEvent e(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &e);
    }
    // The exchange returns the log and leaves an empty one. Calling it without using the result
    // drops calls a test doesn't care about.
    std::vector<std::string> Take() { return std::exchange(listener.calls, {}); }
    std::string MenuAt(int x, int y)
    {
        POINT p{x, y};
        // The menu is reported in screen coordinates, so the expected text has to be converted
        // from client ones.
        w.ClientToScreen(&p);
        std::ostringstream s;
        s << "Menu " << p.x << "," << p.y << " graph 16";
        return s.str();
    }

    GraphWindow w;
    RecordingListener listener;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(GraphOperationTest, CursorDragReportsValuesAndHoldsTheCapture)
{
    // Column x stands for the value 100 + x, so the press at 10 already reports 110 and the
    // release at 40 ends at 140.
    listener.mode = 1;
    Press(10);
    EXPECT_EQ(CWnd::GetCapture(), &w);
    MoveTo(30);
    MoveTo(30);  // the same point again sends nothing
    MoveTo(500); // values are clamped into the view
    Release(40);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The extra parentheses around Calls{...} are needed: without them the preprocessor would
    // split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(Take(), (Calls{"CursorMove 110", "CursorMove 130", "CursorMove 200", "CursorEnd 140"}));
    // A right click is offered to the listener first, then the menu.
    Press(5, Qt::RightButton);
    Release(5, Qt::RightButton);
    EXPECT_EQ(Take(), (Calls{"CursorRightClick", MenuAt(5, 50)}));
    listener.rightClickHandled = true;
    Press(5, Qt::RightButton);
    Release(5, Qt::RightButton);
    EXPECT_EQ(Take(), (Calls{"CursorRightClick"}));
}

TEST_F(GraphOperationTest, SelectDragOrdersItsEnds)
{
    // The press anchors one end at 160. Dragging left to column 20 makes 120 the low end with
    // width 40, so widths stay positive. A click without a move still ends the selection, with
    // width 0.
    listener.mode = 2;
    Press(60);
    MoveTo(20);
    Release(10);
    EXPECT_EQ(Take(), (Calls{"SelectBegin 160+0", "SelectMove 120+40", "SelectEnd 110+50"}));
    Press(30);
    Release(30);
    EXPECT_EQ(Take(), (Calls{"SelectBegin 130+0", "SelectEnd 130+0"}));
}

TEST_F(GraphOperationTest, RightPressCancelsTheDragAndSwallowsItsRelease)
{
    for (int mode : {1, 2, 3}) {
        listener.mode = mode;
        Press(50);
        // Drops what the press reported, so the check below sees the cancel alone.
        Take();
        Press(50, Qt::RightButton);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        Release(50, Qt::RightButton);
        Release(50); // the left release after the cancel is no drag any more
        // Indexed by mode; slot 0 is a filler because the loop starts at 1. Expecting a single
        // entry also proves that the right release brought neither a right-click report nor a
        // menu.
        const char* cancel[] = {"", "CursorCancel", "SelectCancel", "PanCancel"};
        EXPECT_EQ(Take(), (Calls{cancel[mode]})) << mode;
        EXPECT_EQ(w.op.GetDragMode(), 0);
    }
}

TEST_F(GraphOperationTest, PanFollowsThePointerInsideTheData)
{
    listener.mode = 3;
    listener.dataLo = 0;
    listener.dataHi = 1000;
    Press(50);
    MoveTo(60);  // frame moves with the pointer (mirrored): +10
    Release(70); // new view: moved against the pointer by 20
    EXPECT_EQ(Take(), (Calls{"PanMove 100+100", "PanMove 110+100", "PanEnd 80+100"}));
    // Near the data start the released view stops at the data.
    w.op.xLo = 0, w.op.xHi = 100;
    Press(50);
    // The pointer moves 40 columns right, which would put the view at [-40, 60]; the data start at
    // 0 holds it at [0, 100].
    Release(90);
    EXPECT_EQ(Take(), (Calls{"PanMove 0+100", "PanEnd 0+100"}));
    // Without a data range (the listener's default 0, 0) pan sends nothing.
    listener.dataLo = listener.dataHi = 0;
    Press(50);
    MoveTo(70);
    Release(70);
    EXPECT_TRUE(Take().empty());
}

TEST_F(GraphOperationTest, ZoomModeActsOnReleases)
{
    listener.mode = 4;
    Press(50);
    // Zoom mode has no drag, so a press neither captures the mouse nor reports anything.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_TRUE(Take().empty());
    Release(50); // in by 2 about the pointer: [125, 175]
    Press(0, Qt::RightButton);
    Release(0, Qt::RightButton); // out by 2 about the left edge: [100, 300] clamped to the data
    EXPECT_EQ(Take(), (Calls{"ZoomInX 125+50", "ZoomOutX 100+200"}));
    listener.zoomOutHandled = false;
    Press(0, Qt::RightButton);
    Release(0, Qt::RightButton);
    EXPECT_EQ(Take(), (Calls{"ZoomOutX 100+200", MenuAt(0, 50)}));
    // Without a data range zoom does nothing and the right release shows the menu.
    listener.dataLo = listener.dataHi = 0;
    Release(50);
    Press(0, Qt::RightButton);
    Release(0, Qt::RightButton);
    // The wheel zoom is silent as well, so the menu from the right release is the one entry
    // expected.
    Wheel(120, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Take(), (Calls{MenuAt(0, 50)}));
}

TEST_F(GraphOperationTest, ZoomOnEitherAxisGoesToThatAxisListener)
{
    // x view [100, 200] on columns 0..100, y view [0, 100] on rows 100..0; zoom by 2 about 50.
    struct Case {
        bool vertical;
        bool in;
        bool emptyData;
        int pos;
        bool handled;
        const char* call; // null: no call
    } cases[] = {
        {false, true, false, 50, true, "ZoomInX 125+50"},
        {true, true, false, 50, true, "ZoomInY 25+50"}, // done whatever the listener answers
        {false, false, false, 50, false, "ZoomOutX 50+200"},
        {true, false, false, 50, true, "ZoomOutY -50+200"},
        {false, true, true, 50, false, nullptr},
        {true, true, true, 50, false, nullptr},
        {true, true, false, 200, false, nullptr}, // outside the plot
    };
    // Makes the x zoom-out return false while still being reported, which shows that the result is
    // the listener's answer and not whether a call was made.
    listener.zoomOutHandled = false;
    for (const auto& c : cases) {
        // Only the axis under test loses its data range. The y range is otherwise widened to
        // [-1000, 1000], which leaves room for the zoomed-out view [-50, 150].
        listener.dataLo = 0;
        listener.dataHi = c.emptyData && !c.vertical ? 0 : 1000;
        listener.yDataLo = c.emptyData && c.vertical ? 0 : -1000;
        listener.yDataHi = c.emptyData && c.vertical ? 0 : 1000;
        // An exponent of 1 means a factor of 2 to the power 1: out about 150 turns [100, 200] into
        // [50, 250].
        const bool handled = c.vertical ? w.op.ZoomYAt(c.pos, c.in, 1.0) : w.op.ZoomXAt(c.pos, c.in, 1.0);
        EXPECT_EQ(handled, c.handled) << c.vertical << c.in << c.emptyData << c.pos;
        EXPECT_EQ(Take(), c.call ? Calls{c.call} : Calls{}) << c.vertical << c.in << c.emptyData << c.pos;
    }
}

TEST_F(GraphOperationTest, WheelScrollsPansAndZooms)
{
    listener.mode = 5;
    listener.yDataLo = -1000;
    listener.yDataHi = 1000;
    // Shift selects the x axis and Control selects zooming. One notch is 10 pixels of movement or
    // a zoom factor of 2^0.1.
    Wheel(120, Qt::ShiftModifier); // x view 10 pixels toward lower values
    Wheel(120, Qt::ShiftModifier | Qt::ControlModifier);
    Wheel(120, Qt::NoModifier); // y view toward higher values
    Wheel(-240, Qt::ControlModifier);
    const auto calls = Take();
    // Stops the test here if a call is absent, since the lines below index the list.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "PanEnd 90+100");
    // Zooming in about column 50 keeps 150 in the middle and divides the half-width 50 by f,
    // giving about 103.348+93.3033.
    const double f = std::pow(2.0, 0.1);
    std::ostringstream zoom;
    zoom << "ZoomInX " << 150 - 50 / f << "+" << 100 / f;
    EXPECT_EQ(calls[1], zoom.str());
    EXPECT_EQ(calls[2], "ScrollY 10+100");
    // The low end is 50 - 50 * 2^0.2, which equals -50 * g, and the width 100 * 2^0.2 equals 100 +
    // 100 * g.
    const double g = std::pow(2.0, 0.2) - 1; // two notches back: out by 2^0.2 about row 50
    std::ostringstream out;
    out << "ZoomOutY " << -50 * g << "+" << 100 + 100 * g;
    EXPECT_EQ(calls[3], out.str());
    // A y data range the view would leave keeps it inside.
    listener.yDataLo = -10;
    listener.yDataHi = 10;
    // The notch asks for [10, 110], but the data ends at 10. The view is wider than the data, so
    // its top is held there and the result is [-90, 10].
    Wheel(120, Qt::NoModifier);
    EXPECT_EQ(Take(), (Calls{"ScrollY -90+100"}));
    // Modes 1..3 during a drag leave the wheel to default handling.
    listener.mode = 1;
    Press(20);
    Take();
    Wheel(120, Qt::ShiftModifier);
    Release(20);
    EXPECT_EQ(Take(), (Calls{"CursorEnd 120"}));
}

// Touchpads send steps far below a notch: their pixels add up instead of
// being dropped, and a change of gesture starts counting afresh.
TEST_F(GraphOperationTest, SmallWheelStepsAddUp)
{
    listener.mode = 5;
    listener.yDataLo = -1000;
    listener.yDataHi = 1000;
    for (int i = 0; i < 4; ++i)
        Wheel(30, Qt::NoModifier); // 2.5 pixels each
    // Whole pixels are sent and the fraction is kept: 2.5 sends 2 and keeps 0.5, then 3.0 sends 3
    // and keeps nothing. The sums don't grow from call to call because the view stays at [0, 100].
    EXPECT_EQ(Take(), (Calls{"ScrollY 2+100", "ScrollY 3+100", "ScrollY 2+100", "ScrollY 3+100"}));
    for (int i = 0; i < 12; ++i)
        Wheel(-10, Qt::NoModifier); // 10/12 pixel each: one pixel after two steps
    const auto scrolls = Take();
    ASSERT_EQ(scrolls.size(), 12u);
    // Twelve steps of -10 make -120, one notch or ten pixels. Steps 1 and 7 stay below a whole
    // pixel, so they report an unmoved view and the other ten move by one.
    EXPECT_EQ(std::count(scrolls.begin(), scrolls.end(), "ScrollY -1+100"), 10);
    Wheel(6, Qt::NoModifier);    // half a pixel kept...
    Wheel(6, Qt::ShiftModifier); // ...and dropped by the pan, which starts afresh
    Wheel(6, Qt::ShiftModifier);
    // Had the scroll's half pixel carried over, the first pan step would already reach 99.
    // Starting from zero, it takes the second step to complete a pixel.
    EXPECT_EQ(Take(), (Calls{"ScrollY 0+100", "PanEnd 100+100", "PanEnd 99+100"}));
}

TEST_F(GraphOperationTest, PointerShapeFollowsTheMode)
{
    const StandardCursor expect[] = {StandardCursor::No,      StandardCursor::Hand,   StandardCursor::Cross,
                                     StandardCursor::SizeAll, StandardCursor::SizeWE, StandardCursor::Arrow,
                                     StandardCursor::No};
    for (int mode = 0; mode <= 6; ++mode) {
        listener.mode = mode;
        // Each round goes to a new column, because a move to the same point may be ignored and
        // leave the old shape in place.
        MoveTo(mode + 1, 10);
        // Guards the dereference in the next line.
        ASSERT_NE(w.GetWindowCursor(), nullptr);
        EXPECT_EQ(*w.GetWindowCursor(), expect[mode]) << mode;
    }
    // Without a listener every operation is a no-op and the pointer says so.
    w.op.SetListener(nullptr, 0);
    MoveTo(80, 10);
    EXPECT_EQ(*w.GetWindowCursor(), StandardCursor::No);
    Press(10);
    Release(10);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}
