#include "TestSupport.h"

#include "platform/ui/Monitor.h"
#include "platform/ui/WindowPlacement.h"
#include "ui/Dialog/DelayedExecutionDialog.h"
#include "ui/Dialog/SyncWindowImpl.h"
#include "ui/DialogUtility/DialogSizeHelper.h"
#include "ui/DialogUtility/SplitterHelper.h"
#include "ui/DialogUtility/SyncWindow.h"
#include "ui/WindowUtility/Placement.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <ostream>

using namespace DialogUtility;

// Sizes in failure messages as a person reads them.
static void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << "x" << size.height(); }

using testing_support::RectText;

TEST(DialogSizeHelper, StepsTruncateTowardZero)
{
    const RECT refClient{0, 0, 200, 100};
    const RECT ref{10, 10, 60, 40}; // 50 x 30
    const Factor half{1, 0.5, 1, 0.5};
    struct Case {
        const char* name;
        LayoutStep step;
        Factor factor;
        RECT client;
        RECT cur;
        RECT expected;
    } cases[] = {
        {"grows by the change", LayoutStep::Size, FactorBoth, {0, 0, 240, 130}, ref, {10, 10, 100, 70}},
        {"half of 41 is 20", LayoutStep::Size, half, {0, 0, 241, 141}, ref, {10, 10, 80, 60}},
        {"half of -41 is -20", LayoutStep::Size, half, {0, 0, 159, 59}, ref, {10, 10, 40, 20}},
        {"grows from where it stands",
         LayoutStep::Size,
         FactorHorizontal,
         {0, 0, 240, 130},
         {5, 5, 9, 9},
         {5, 5, 95, 9}},
        {"right and bottom keep their distance",
         LayoutStep::PositionRightBottom,
         FactorBoth,
         {0, 0, 240, 130},
         ref,
         {50, 40, 100, 70}},
        {"left and top move by half", LayoutStep::PositionLeftTop, half, {0, 0, 241, 59}, ref, {30, -10, 80, 20}},
        {"factors off leave it", LayoutStep::PositionLeftTop, FactorOff, {0, 0, 241, 59}, ref, {10, 10, 60, 40}},
        {"only exactly 1 switches on",
         LayoutStep::Size,
         Factor{2, 1.0, 2, 1.0},
         {0, 0, 241, 141},
         ref,
         {10, 10, 60, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectText(ComputeLayoutRect(c.step, c.factor, refClient, c.client, ref, c.cur)), RectText(c.expected))
            << c.name;
}

TEST(DialogSizeHelper, SizingIsHeldWithinTheLimits)
{
    const SIZE min{100, 80}, max{300, 200}, none{-1, -1};
    struct Case {
        const char* name;
        UINT edge;
        RECT in;
        SIZE min, max;
        RECT out;
    } cases[] = {
        {"top below the minimum", WMSZ_TOP, {0, 50, 200, 100}, min, max, {0, 20, 200, 100}},
        {"right beyond the maximum", WMSZ_RIGHT, {0, 0, 400, 100}, min, max, {0, 0, 300, 100}},
        {"corner clamps both", WMSZ_BOTTOMLEFT, {50, 0, 100, 500}, min, max, {0, 0, 100, 200}},
        {"left edge drag leaves height", WMSZ_LEFT, {0, 0, 200, 50}, min, max, {0, 0, 200, 50}},
        {"no limits", WMSZ_BOTTOMRIGHT, {0, 0, 5, 5000}, none, none, {0, 0, 5, 5000}},
        {"minimum before maximum", WMSZ_RIGHT, {0, 0, 50, 100}, SIZE{100, -1}, SIZE{40, -1}, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        ClampSizingRect(c.edge, r, c.min, c.max);
        EXPECT_EQ(RectText(r), RectText(c.out)) << c.name;
    }
}

namespace {

// A dialog 200 x 100 with child windows at given places.
struct Host {
    CWnd dialog;
    CWnd children[3];
    Host()
    {
        testing_support::EnsureApp();
        dialog.Create(nullptr, RECT{0, 0, 200, 100});
    }
    CWnd* Child(int i, const RECT& r)
    {
        children[i].Create(&dialog, r, 100 + i);
        return &children[i];
    }
};

} // namespace

TEST(DialogSizeHelper, RelayoutMovesRegisteredControls)
{
    Host d;
    CWnd* list = d.Child(0, RECT{10, 10, 190, 60});
    CWnd* button = d.Child(1, RECT{140, 70, 190, 90});
    CDialogSizeHelper helper;
    helper.parent = &d.dialog;
    helper.AddSize(list, FactorBoth, 1);
    helper.AddPosition(button, FactorBoth, 0);
    helper.AddPosition(nullptr, FactorBoth, 0); // ignored
    EXPECT_EQ(helper.entries.size(), 2u);
    helper.CaptureLayout();
    d.dialog.MoveWindow(RECT{0, 0, 240, 130});
    helper.Relayout();
    EXPECT_EQ(RectText(WindowUtility::GetWindowRectInParent(list)), "10,10,230,90");
    EXPECT_EQ(RectText(WindowUtility::GetWindowRectInParent(button)), "180,100,230,120");
    d.dialog.MoveWindow(RECT{0, 0, 200, 100}); // back to the reference
    helper.Relayout();
    EXPECT_EQ(RectText(WindowUtility::GetWindowRectInParent(list)), "10,10,190,60");
    EXPECT_EQ(RectText(WindowUtility::GetWindowRectInParent(button)), "140,70,190,90");

    // Sizing only clamps once the helper has a parent.
    CDialogSizeHelper orphan;
    const SIZE min{300, 300};
    orphan.SetSizeLimits(&min, nullptr);
    RECT r{0, 0, 10, 10};
    orphan.OnSizing(WMSZ_BOTTOMRIGHT, &r);
    EXPECT_EQ(RectText(r), "0,0,10,10");
    helper.SetSizeLimits(&min, nullptr);
    helper.OnSizing(WMSZ_BOTTOMRIGHT, &r);
    EXPECT_EQ(RectText(r), "0,0,300,300");
}

// The limits the helper holds the sizing to are the window system's too: a
// manager sizes the frame by the window's size hints without asking it (no
// frame offscreen, so the client's limits are the frame's). Only a window
// without a largest size offers to maximise.
TEST(DialogSizeHelper, TheWindowSystemIsToldTheLimits)
{
    constexpr int kNone = QWIDGETSIZE_MAX;
    const struct {
        const char* name;
        SIZE min, max;
        QSize minimum, maximum;
        bool maximises;
    } cases[] = {
        {"a smallest size", {300, 150}, {-1, -1}, {300, 150}, {kNone, kNone}, true},
        {"both", {100, 80}, {400, 300}, {100, 80}, {400, 300}, false},
        {"a largest width below the smallest", {100, -1}, {40, -1}, {100, 0}, {100, kNone}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host d;
        CDialogSizeHelper helper;
        helper.parent = &d.dialog;
        helper.SetSizeLimits(&c.min, &c.max);
        const QWidget* window = d.dialog.GetWidget()->window();
        EXPECT_EQ(window->minimumSize(), c.minimum);
        EXPECT_EQ(window->maximumSize(), c.maximum);
        EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), c.maximises);
    }
}

TEST(SplitterHelper, BarBetweenTheTwoSides)
{
    Host d;
    CWnd* upper = d.Child(0, RECT{0, 0, 200, 40});
    CWnd* lower = d.Child(1, RECT{0, 44, 150, 100});
    CWnd* label = d.Child(2, RECT{0, 30, 60, 40}); // moves with the bar
    CSplitterHelper s;
    EXPECT_FALSE(s.HitTest(POINT{10, 41}));
    s.Initialize(&d.dialog);
    EXPECT_FALSE(s.IsReady());
    s.AddWindow(s.sideA.get(), upper, 0);
    s.AddWindow(s.sideA.get(), label, 1);
    s.AddWindow(s.sideB.get(), lower, 0);
    ASSERT_TRUE(s.IsReady());
    struct {
        POINT p;
        bool hit;
    } hits[] = {{{10, 40}, true},  {{10, 43}, true},   {{10, 44}, false}, {{10, 39}, false},
                {{199, 41}, true}, {{200, 41}, false}, {{-1, 41}, false}};
    for (const auto& c : hits)
        EXPECT_EQ(s.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;

    // A press off the bar is taken but starts nothing.
    EXPECT_TRUE(s.OnLButtonDown(POINT{10, 10}));
    EXPECT_EQ(s.dragging, 0);
    EXPECT_TRUE(s.OnLButtonDown(POINT{10, 42}));
    EXPECT_EQ(s.dragging, 1);
    EXPECT_EQ(CWnd::GetCapture(), &d.dialog);
    EXPECT_TRUE(s.OnMouseMove(POINT{10, 52}));
    EXPECT_EQ(RectText(WindowUtility::GetWindowRectInParent(upper)), "0,0,200,50");
    EXPECT_EQ(RectText(WindowUtility::GetWindowRectInParent(label)), "0,40,60,50");
    EXPECT_EQ(RectText(WindowUtility::GetWindowRectInParent(lower)), "0,54,150,100");
    // Far down: the lower window stops at height 0; far up: the upper one does.
    s.OnMouseMove(POINT{10, 500});
    EXPECT_EQ(WindowUtility::GetWindowRectInParent(lower).top, 100);
    s.OnMouseMove(POINT{10, -500});
    EXPECT_EQ(WindowUtility::GetWindowRectInParent(upper).top, 0);
    EXPECT_EQ(WindowUtility::GetWindowRectInParent(lower).top, 4);
    EXPECT_FALSE(s.OnMouseMove(POINT{10, 42})); // back at the start: nothing to move
    s.EndDrag();
    EXPECT_EQ(s.dragging, 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // A disabled splitter answers nothing.
    s.enabled = 0;
    EXPECT_FALSE(s.OnLButtonDown(POINT{10, 42}));
}

TEST(SyncWindow, EdgeFlagsAndSnapping)
{
    const RECT a{100, 100, 200, 200};
    struct {
        RECT b;
        int t, contact, align;
    } edges[] = {
        {{200, 100, 300, 200}, 0, 2, 4 | 8}, // right of A, top and bottom in line
        {{0, 150, 100, 300}, 0, 1, 0},       // left of A, shifted down
        {{201, 100, 300, 200}, 0, 0, 0},     // one pixel away
        {{203, 100, 300, 200}, 3, 2, 4 | 8}, // within the tolerance
        {{100, 200, 200, 300}, 0, 8, 1 | 2}, // below
        {{100, 0, 150, 100}, 0, 4, 1},       // above, left edges in line
        {{200, 300, 300, 400}, 0, 0, 0},     // only a corner near: no overlap
        {{200, 201, 300, 400}, 1, 2 | 8, 0}, // corner within the tolerance: both edges
    };
    for (const auto& c : edges) {
        const int contact = GetContactEdges(a, c.b, c.t);
        EXPECT_EQ(contact, c.contact) << RectText(c.b);
        EXPECT_EQ(GetAlignedEdges(a, c.b, contact, c.t), c.align) << RectText(c.b);
    }

    struct Case {
        const char* name;
        std::vector<RECT> others;
        int threshold, mask;
        POINT expected;
    } snaps[] = {
        {"3 against -3: the first wins", {{203, 0, 300, 400}, {0, 0, 97, 400}}, 5, 15, {3, 0}},
        {"the smaller wins", {{204, 0, 300, 400}, {0, 0, 98, 400}}, 5, 15, {-2, 0}},
        {"threshold 0 never moves", {{203, 0, 300, 400}}, 0, 15, {0, 0}},
        {"beyond the threshold", {{206, 0, 300, 400}}, 5, 15, {0, 0}},
        {"masked edge", {{203, 0, 300, 400}}, 5, 1, {0, 0}},
        {"bottom onto top and aligned left", {{102, 204, 300, 300}}, 5, 15, {2, 4}},
    };
    for (const auto& c : snaps) {
        const POINT p = SnapToRects(a, c.others, c.threshold, c.mask);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
    }
}

TEST(SyncWindow, DockedWindowsFollowTheMaster)
{
    testing_support::EnsureApp();
    CWnd mainWnd, docked, loose;
    const struct {
        CWnd* wnd;
        RECT frame;
    } placed[] = {
        {&mainWnd, {100, 100, 300, 300}},
        {&docked, {300, 100, 400, 200}}, // touching the right edge, tops in line
        {&loose, {301, 250, 400, 350}},  // one pixel away
    };
    // Placed once shown: a top-level window's rectangle is its frame's, known from then on.
    for (const auto& p : placed) {
        p.wnd->Create(nullptr, p.frame);
        p.wnd->ShowWindow(true);
        p.wnd->MoveWindow(p.frame);
    }
    bool enabled = true;
    int threshold = 10;
    CSyncWindow master, tool, other;
    master.Initialize([&] { return enabled; }, [&] { return threshold; }, &mainWnd, nullptr);
    master.members.push_back(&tool);
    master.members.push_back(&other);
    tool.Initialize([&] { return enabled; }, [&] { return threshold; }, &docked, &master);
    other.Initialize([&] { return enabled; }, [&] { return threshold; }, &loose, &master);
    EXPECT_EQ(tool.members.size(), 3u);

    master.BeginTracking(false);
    ASSERT_EQ(master.docked.size(), 1u);
    EXPECT_EQ(master.docked[0].member, &tool);
    EXPECT_EQ(master.snapTargets, (std::vector<CSyncWindow*>{&other}));
    mainWnd.MoveWindow(RECT{150, 120, 350, 320});
    master.OnMoveOrSize();
    EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&docked)), "350,120,450,220");
    EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&loose)), "301,250,400,350");
    // Moving near the loose one snaps onto it: right edge 295 -> 301.
    RECT proposal{95, 120, 295, 320};
    master.OnMoving(&proposal);
    EXPECT_EQ(RectText(proposal), "101,120,301,320");
    RECT next{102, 120, 302, 320}; // one pixel on from where the snap put it
    master.OnMoving(&next);
    EXPECT_EQ(RectText(next), "101,120,301,320");
    master.EndTracking();
    EXPECT_EQ(master.trackMode, 0);

    // Sizing from the right snaps the dragged edge only.
    mainWnd.MoveWindow(RECT{100, 100, 300, 300});
    docked.MoveWindow(RECT{300, 100, 400, 200});
    master.BeginTracking(true);
    RECT sized{100, 100, 296, 300};
    master.OnSizing(WMSZ_RIGHT, &sized);
    EXPECT_EQ(RectText(sized), "100,100,300,300"); // onto the docked window's left edge
    // A one-shot cycle ends at the master's next move.
    mainWnd.MoveWindow(RECT{100, 110, 300, 310});
    master.OnMoveOrSize();
    EXPECT_EQ(master.trackMode, 0);
    EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&docked)), "300,110,400,210");

    // Switched off: nothing tracks, snaps or docks.
    enabled = false;
    master.BeginTracking(false);
    EXPECT_EQ(master.trackMode, 0);
    RECT untouched{95, 120, 295, 320};
    master.OnMoving(&untouched);
    EXPECT_EQ(RectText(untouched), "95,120,295,320");
    // A hidden window is no snap target.
    enabled = true;
    loose.ShowWindow(false);
    tool.BeginTracking(false);
    EXPECT_EQ(tool.Snap(RECT{302, 150, 400, 200}, tool.members, 15).x, -2); // onto the main window's right
    const POINT none = tool.Snap(RECT{345, 245, 395, 255}, tool.members, 15);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

// A window manager reports a maximise of the master as tracking steps of
// its own, the maximised state before or after the new rectangle, and may
// keep a docked window elsewhere (partly on the screen) meanwhile: when the
// master is restored, the window docked before goes back into contact.
TEST(SyncWindow, AWindowDockedBeforeAMaximiseReturnsIntoContactWhenTheMasterIsRestored)
{
    testing_support::EnsureApp();
    const RECT normal{100, 100, 300, 300};
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromRect(normal, MONITOR_DEFAULTTONEAREST), &info));
    const RECT maximised = info.rcWork;     // what a maximised window covers
    const RECT against{300, 120, 400, 220}; // touching the right edge
    const auto zoom = [](CWnd& w, bool on) {
        w.GetWidget()->window()->setWindowState(on ? Qt::WindowMaximized : Qt::WindowNoState);
    };
    const struct {
        const char* name;
        bool stateFirst; // the state reported before the rectangle
    } cases[] = {{"state before rectangle", true}, {"rectangle before state", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd mainWnd, meter;
        for (auto [wnd, frame] : {std::pair<CWnd*, RECT>{&mainWnd, normal}, {&meter, against}}) {
            wnd->Create(nullptr, frame);
            wnd->ShowWindow(true);
            wnd->MoveWindow(frame);
        }
        CSyncWindow master, tool;
        master.Initialize([] { return true; }, [] { return 10; }, &mainWnd, nullptr);
        master.members.push_back(&tool);
        tool.Initialize([] { return true; }, [] { return 10; }, &meter, &master);
        // One step of the manager's, with the state changed before or after it.
        const auto managerStep = [&](RECT to, bool zoomed) {
            if (c.stateFirst)
                zoom(mainWnd, zoomed);
            master.BeginTracking(false);
            mainWnd.MoveWindow(to);
            master.OnMoveOrSize();
            master.EndTracking();
            if (!c.stateFirst)
                zoom(mainWnd, zoomed);
        };
        // Moved once in the normal state: the meter follows.
        managerStep(RECT{100, 100, 300, 300}, false);
        EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&meter)), RectText(against));
        managerStep(maximised, true);
        meter.MoveWindow(RECT{790, 20, 890, 120}); // where the manager let it stand
        managerStep(normal, false);
        EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&meter)), RectText(against));
        // Docked again: it follows the next move.
        managerStep(RECT{110, 130, 310, 330}, false);
        EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&meter)), "310,150,410,250");
    }
}

namespace {

// How the window system reports the move of a manager's change: with the
// size; apart, after the size at the old corner was handled (a busy
// machine); or in two steps, a pixel first (the frame's border going or
// coming), then the rest.
enum class MoveReport { WithSize, Apart, InTwoSteps };

// The window manager's change of a top-level window, as the window system
// reports it: Qt hands the layer its size, then its move.
void ManagerPlaces(CWnd& w, const RECT& frame, MoveReport report = MoveReport::WithSize)
{
    QWidget* top = w.GetWidget()->window();
    const RECT now = WindowUtility::GetWindowRect(&w);
    const QRect g = top->geometry();
    const QSize size(g.width() + static_cast<int>((frame.right - frame.left) - (now.right - now.left)),
                     g.height() + static_cast<int>((frame.bottom - frame.top) - (now.bottom - now.top)));
    const auto place = [&](const QRect& r) {
        top->windowHandle()->setGeometry(r);
        platform::ui::PumpUntil([&] { return top->geometry() == r; }, 5000);
    };
    if (report != MoveReport::WithSize)
        place(QRect(g.topLeft(), size));
    if (report == MoveReport::InTwoSteps)
        place(QRect(g.topLeft() + QPoint(1, 1), size));
    place(QRect(
        QPoint(g.left() + static_cast<int>(frame.left - now.left), g.top() + static_cast<int>(frame.top - now.top)),
        size));
    EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&w)), RectText(frame));
}

// The maximised state as the window system reports it.
void ReportZoomed(CWnd& w, bool zoomed)
{
    w.GetWidget()->window()->overrideWindowState(zoomed ? Qt::WindowMaximized : Qt::WindowNoState);
}

RECT Shifted(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

} // namespace

// A maximise and a restore of the master are the window system's places and
// sizes, reported with the maximised state before or after them, the move
// with the size, apart from it or in steps. Nothing of the group moves the
// master: not the window docked to one of its edges, nor a window standing
// within the snapping distance of the opposite edge (two pixels over it, as a
// saved rectangle may leave it). The maximise moves no docked window, the
// docked window comes back into contact where it was, and the normal
// rectangle stays the one before the maximise throughout, also where the
// window system had moved the master just before.
TEST(SyncWindow, AMaximiseAndARestoreAreTheWindowSystemsPlacesOfTheMasterOnEveryEdge)
{
    testing_support::EnsureApp();
    const RECT normal{200, 150, 500, 400};
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromRect(normal, MONITOR_DEFAULTTONEAREST), &info));
    const RECT maximised = info.rcWork;
    const struct {
        const char* edge;
        RECT docked, near; // the window touching the edge, the one two pixels over the opposite edge
    } edges[] = {
        {"left", {80, 150, 200, 300}, {498, 200, 600, 300}},
        {"right", {500, 170, 620, 320}, {100, 200, 202, 300}},
        {"top", {200, 50, 340, 150}, {250, 398, 350, 480}},
        {"bottom", {230, 400, 370, 480}, {250, 90, 350, 152}},
    };
    for (const auto& e : edges) {
        const struct {
            const char* name;
            bool stateFirst;
            MoveReport move;
            POINT movedBefore; // the window system's move of the master just before the maximise
        } orders[] = {
            {"state before the change", true, MoveReport::WithSize, {0, 0}},
            {"state before the change, its move reported apart", true, MoveReport::Apart, {0, 0}},
            {"state before the change, its move in two steps", true, MoveReport::InTwoSteps, {0, 0}},
            {"state after the change", false, MoveReport::WithSize, {0, 0}},
            {"moved just before, state after the change", false, MoveReport::WithSize, {40, 30}},
        };
        for (const auto& order : orders) {
            const bool stateFirst = order.stateFirst;
            SCOPED_TRACE(std::string(e.edge) + ", " + order.name);
            Dialog::CSyncMasterWindowImpl<CWnd> mainWnd;
            Dialog::CSyncWindowImpl<CWnd> meter, other;
            for (auto [wnd, frame] : {std::pair<CWnd*, RECT>{&mainWnd, normal}, {&meter, e.docked}, {&other, e.near}}) {
                wnd->Create(nullptr, frame);
                wnd->ShowWindow(true);
                wnd->MoveWindow(frame);
            }
            const auto on = [] { return true; };
            const auto threshold = [] { return 15; };
            mainWnd.syncWindow.Initialize(on, threshold, &mainWnd, nullptr);
            mainWnd.syncWindow.members.push_back(&meter.syncWindow);
            mainWnd.syncWindow.members.push_back(&other.syncWindow);
            meter.InitializeSyncWindow(on, threshold, &mainWnd.syncWindow);
            other.InitializeSyncWindow(on, threshold, &mainWnd.syncWindow);
            const auto change = [&](const RECT& to, bool zoomed) {
                if (stateFirst)
                    ReportZoomed(mainWnd, zoomed);
                ManagerPlaces(mainWnd, to, order.move);
                if (!stateFirst)
                    ReportZoomed(mainWnd, zoomed);
            };

            // Moved by the window system, the master carries the docked window along.
            const RECT moved = Shifted(normal, order.movedBefore.x, order.movedBefore.y);
            const RECT docked = Shifted(e.docked, order.movedBefore.x, order.movedBefore.y);
            ManagerPlaces(mainWnd, moved);
            ASSERT_EQ(RectText(WindowUtility::GetWindowRect(&meter)), RectText(docked));

            change(maximised, true);
            EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&mainWnd)), RectText(maximised));
            EXPECT_EQ(RectText(WindowUtility::GetNormalPosition(&mainWnd)), RectText(moved));
            EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&meter)), RectText(docked)) << "moved by the maximise";
            // Moved meanwhile (a manager that keeps part of every window on
            // the screen may), the docked one still comes back.
            meter.MoveWindow(Shifted(docked, 37, 29));
            change(moved, false);
            EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&mainWnd)), RectText(moved));
            EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&meter)), RectText(docked));
            EXPECT_EQ(RectText(WindowUtility::GetWindowRect(&other)), RectText(e.near));
        }
    }
}

namespace {

class DelayedWindow : public Dialog::CDelayedExecutionDialog<CWnd> {
public:
    using CDelayedExecutionDialog::activeTimer;
};

} // namespace

TEST(DelayedExecution, PostsCoalesceAndRunInIdOrder)
{
    testing_support::EnsureApp();
    DelayedWindow w;
    w.Create(nullptr, RECT{0, 0, 10, 10});
    EXPECT_FALSE(w.Post(1, 10)); // not initialised: nothing kept
    EXPECT_FALSE(w.IsPending(1));
    w.InitializeDelayedExecution(5);
    std::vector<int> ran;
    for (int id : {1, 2, 3})
        w.Register(id, [&ran, id] { ran.push_back(id); });
    EXPECT_TRUE(w.Post(3, 20));
    EXPECT_TRUE(w.Post(1, 20));
    EXPECT_TRUE(w.Post(3, 20));
    EXPECT_TRUE(platform::ui::PumpUntil([&] { return !ran.empty(); }, 5000));
    platform::ui::PumpUntil([] { return false; }, 60);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(w.activeTimer, 0u);
    EXPECT_FALSE(w.HasTimer(5));

    // The last post's delay counts.
    w.Post(2, 1000);
    w.Post(2, 30);
    EXPECT_EQ(w.GetTimerInterval(5), 30u);
    // A cancelled id does not run; cancelling the last one stops the timer.
    w.Post(1, 30);
    EXPECT_TRUE(w.Cancel(2));
    EXPECT_FALSE(w.Cancel(2));
    EXPECT_TRUE(w.HasTimer(5));
    EXPECT_TRUE(w.Cancel(1));
    EXPECT_FALSE(w.HasTimer(5));
    ran.clear();
    platform::ui::PumpUntil([] { return false; }, 80);
    EXPECT_TRUE(ran.empty());
}

TEST(DelayedExecution, AnActionMayPostAgain)
{
    testing_support::EnsureApp();
    DelayedWindow w;
    w.Create(nullptr, RECT{0, 0, 10, 10});
    w.InitializeDelayedExecution(5);
    std::vector<int> ran;
    int again = 1;
    w.Register(1, [&] {
        ran.push_back(1);
        w.Post(2, 10); // posted while the walk runs: must survive it
        if (again-- > 0)
            w.Post(1, 10);
    });
    w.Register(2, [&] { ran.push_back(2); });
    w.Register(4, {}); // an empty action is skipped
    w.Post(4, 10);
    w.Post(1, 10);
    EXPECT_TRUE(platform::ui::PumpUntil([&] { return ran.size() >= 4; }, 5000));
    EXPECT_EQ(ran, (std::vector<int>{1, 1, 2, 2}));
    // An action that re-initialises the window does not pull the ground from under itself.
    w.Register(3, [&] {
        w.InitializeDelayedExecution(5);
        ran.push_back(3);
    });
    w.Post(3, 10);
    EXPECT_TRUE(platform::ui::PumpUntil([&] { return ran.back() == 3; }, 5000));
}
