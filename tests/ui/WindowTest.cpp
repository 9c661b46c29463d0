/*
 * Drives CWnd on real widgets through painting, mouse input, timers, posted messages and
 * subclassing, and checks the number and format helpers of the same layer. Small subclasses record
 * what reaches their overrides, and the tests compare those records with the expected messages,
 * points and rectangles. Sent messages, sent Qt events and UpdateWindow take effect within the
 * call, while timers and posted messages arrive only when the event queue is pumped. Tests that
 * create windows call EnsureApp first, because a widget needs the application object.
 */
#include "TestSupport.h"

#include "platform/ui/Window.h"
#include "tests/support/CommaLocale.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <atomic>
#include <clocale>
#include <string>
#include <thread>
#include <vector>

using testing_support::EnsureApp;

namespace {

// Records messages, timers, points and paint rectangles in the order they arrive. The flags choose
// between its own handling and the default one.
class RecordingWnd : public CWnd {
public:
    std::vector<UINT> messages;
    std::vector<UINT_PTR> timerIds;
    std::vector<POINT> points;
    std::vector<RECT> paintRects;
    bool handlePaint = true;
    bool consumeInPreTranslate = false;
    bool eraseHandled = false;
    int erases = 0;
    std::vector<std::thread::id> postedThreads;

protected:
    bool PreTranslateMessage(MSG* msg) override
    {
        // The extra bit marks an entry seen in pre-translation. Window messages used here lie
        // below 0x10000, so such an entry can't be mistaken for one that reached WindowProc.
        messages.push_back(0x10000 | msg->message);
        // Only the left press is ever consumed, so the set-cursor message before it still passes.
        return consumeInPreTranslate && msg->message == WM_LBUTTONDOWN;
    }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        messages.push_back(msg);
        if (msg == WM_APP + 1) {
            // Noted before returning, so the tests can tell both how many posts arrived and on
            // which thread they were handled.
            postedThreads.push_back(std::this_thread::get_id());
            return 0;
        }
        return CWnd::WindowProc(msg, w, l);
    }
    void OnPaint() override
    {
        if (!handlePaint) {
            // Hands the current WM_PAINT to the default handling, which has to validate the
            // window, since no paint context is made on this path.
            Default();
            return;
        }
        CPaintDC dc(this);
        paintRects.push_back(dc.m_ps_rcPaint);
        RECT r;
        GetClientRect(&r);
        // Fills the whole client area even for a partial update, so that only the clipping of the
        // paint context can protect the other pixels. The colour is 0x00BBGGRR, so 0x0000FF is
        // red.
        dc.FillSolidRect(r, 0x0000FF);
    }
    bool OnEraseBkgnd(CDC* dc) override
    {
        // Counted before the choice below, so erases handled here and by the base class both show.
        ++erases;
        if (eraseHandled)
            return true;
        return CWnd::OnEraseBkgnd(dc);
    }
    void OnTimer(UINT_PTR id) override { timerIds.push_back(id); }
    void OnLButtonDown(UINT, POINT p) override { points.push_back(p); }
    void OnMouseMove(UINT, POINT p) override { points.push_back(p); }
};

// Compares exactly, so a handled message and its pre-translation entry, which has the 0x10000 bit,
// are counted apart.
int Count(const std::vector<UINT>& v, UINT m) { return static_cast<int>(std::count(v.begin(), v.end(), m)); }

// Names the mouse handler that ran, with its key flags and point.
class MouseHandlerWnd : public CWnd {
public:
    std::string last;

protected:
    void Record(const char* name, UINT flags, POINT p)
    {
        // Gives for instance "MouseMove 4 -3,7". Each call overwrites the last, so a test clears
        // the field before it sends a message.
        last = std::string(name) + " " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    void OnMouseMove(UINT f, POINT p) override { Record("MouseMove", f, p); }
    void OnLButtonDown(UINT f, POINT p) override { Record("LButtonDown", f, p); }
    void OnLButtonUp(UINT f, POINT p) override { Record("LButtonUp", f, p); }
    void OnLButtonDblClk(UINT f, POINT p) override { Record("LButtonDblClk", f, p); }
    void OnRButtonDown(UINT f, POINT p) override { Record("RButtonDown", f, p); }
    void OnRButtonUp(UINT f, POINT p) override { Record("RButtonUp", f, p); }
};

} // namespace

TEST(Window, PaintIsClippedToTheUpdateRectangleAndErasesFirst)
{
    EnsureApp();
    RecordingWnd w;
    ASSERT_TRUE(w.Create(nullptr, RECT{0, 0, 20, 10}));
    // Paints at once, without pumping events, and so the counts can be checked right after it.
    w.UpdateWindow();
    ASSERT_EQ(w.paintRects.size(), 1u);
    EXPECT_EQ(w.erases, 1);
    // The mask drops the alpha byte. Pixel 19,9 is the last one of a 20 by 10 window, so the fill
    // reached the far corner.
    EXPECT_EQ(w.GetBackingImage().pixel(19, 9) & 0xFFFFFF, 0xFF0000u); // red fill as 0xRRGGBB

    // Repaint only a part: the handler fills everything, the context keeps the rest.
    CClientDC client(&w);
    // Green everywhere, so that the pixels the partial repaint leaves alone can be told from the
    // red ones.
    client.FillSolidRect(RECT{0, 0, 20, 10}, 0x00FF00);
    // Right and bottom are exclusive: x runs from 2 to 4 and y from 3 to 6. Below, 2,3 must turn
    // red, while 5,3 and 2,7 lie just outside and stay green.
    const RECT part{2, 3, 5, 7};
    w.InvalidateRect(&part, false);
    w.UpdateWindow();
    ASSERT_EQ(w.paintRects.size(), 2u);
    EXPECT_TRUE(EqualRect(w.paintRects[1], part));
    EXPECT_EQ(w.erases, 1); // no erase asked for
    EXPECT_EQ(w.GetBackingImage().pixel(2, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(w.GetBackingImage().pixel(5, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(w.GetBackingImage().pixel(2, 7) & 0xFFFFFF, 0x00FF00u);
    // Nothing invalid: no paint.
    w.UpdateWindow();
    EXPECT_EQ(w.paintRects.size(), 2u);
}

TEST(Window, UnhandledMessagesFallBackToDefaultHandling)
{
    EnsureApp();
    RecordingWnd w;
    w.handlePaint = false;
    w.Create(nullptr, RECT{0, 0, 8, 8});
    w.UpdateWindow(); // default paint validates; default erase fills white
    EXPECT_EQ(w.GetBackingImage().pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);
    w.UpdateWindow();
    // A single paint after two updates shows that the default handling validated the window;
    // otherwise the second update would have painted again.
    EXPECT_EQ(Count(w.messages, WM_PAINT), 1);
    // Default handling of WM_SETCURSOR sets the arrow and reports it handled.
    EXPECT_EQ(w.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(&w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
}

TEST(Window, MouseEventsBecomeMessagesWithSetCursorAndPreTranslation)
{
    EnsureApp();
    RecordingWnd parent;
    parent.Create(nullptr, RECT{0, 0, 100, 100});
    RecordingWnd child;
    child.Create(&parent, RECT{10, 10, 60, 60}, 1001);
    EXPECT_EQ(parent.GetDlgItem(1001), &child);
    parent.ShowWindow(true);
    QWidget* wc = child.GetWidget();
    const QPointF local(5, 7);
    const QPointF global = wc->mapToGlobal(local);
    child.messages.clear();
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(wc, &press);
    // The target and its parent see the message before the target handles it; a
    // hit test (sent, not translated) and a set-cursor message come first.
    const std::vector<UINT> expect = {WM_NCHITTEST, 0x10000 | WM_SETCURSOR, WM_SETCURSOR, 0x10000 | WM_LBUTTONDOWN,
                                      WM_LBUTTONDOWN};
    EXPECT_EQ(child.messages, expect);
    // The parent sees the press in pre-translation only; its own handler isn't run for a press on
    // the child.
    EXPECT_EQ(Count(parent.messages, 0x10000 | WM_LBUTTONDOWN), 1);
    ASSERT_EQ(child.points.size(), 1u);
    EXPECT_EQ(child.points[0].x, 5);
    EXPECT_EQ(child.points[0].y, 7);

    // A pre-translation that consumes the message keeps it from the handler.
    child.consumeInPreTranslate = true;
    child.messages.clear();
    // The same event is sent again, so the flag is the only difference from the first press.
    QApplication::sendEvent(wc, &press);
    EXPECT_EQ(Count(child.messages, WM_LBUTTONDOWN), 0);
    child.consumeInPreTranslate = false;

    // While another window holds the capture, moves go to it in its own coordinates, without set-cursor.
    parent.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &parent);
    parent.messages.clear();
    parent.points.clear();
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(wc, &move);
    EXPECT_EQ(Count(parent.messages, WM_MOUSEMOVE), 1);
    EXPECT_EQ(Count(parent.messages, WM_SETCURSOR), 0);
    ASSERT_EQ(parent.points.size(), 1u);
    // The child sits at 10,10 in the parent, so its point 5,7 becomes 15,17.
    EXPECT_EQ(parent.points[0].x, 15);
    EXPECT_EQ(parent.points[0].y, 17);
    CWnd::ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The window losing the capture is told so, even when it is released on purpose.
    EXPECT_EQ(Count(parent.messages, WM_CAPTURECHANGED), 1);

    // A leave notification comes once, and only when asked for.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(wc, &leave);
    EXPECT_EQ(Count(child.messages, WM_MOUSELEAVE), 0);
    // One request covers one leave: the first event below uses it up and the second finds nothing
    // to report.
    child.TrackMouseLeave();
    QApplication::sendEvent(wc, &leave);
    QApplication::sendEvent(wc, &leave);
    EXPECT_EQ(Count(child.messages, WM_MOUSELEAVE), 1);
}

TEST(Window, EachMouseMessageReachesItsOwnHandler)
{
    EnsureApp();
    MouseHandlerWnd w;
    w.Create(nullptr, RECT{0, 0, 50, 50});
    const struct {
        UINT message;
        const char* handler;
    } cases[] = {
        {WM_MOUSEMOVE, "MouseMove"},         {WM_LBUTTONDOWN, "LButtonDown"}, {WM_LBUTTONUP, "LButtonUp"},
        {WM_LBUTTONDBLCLK, "LButtonDblClk"}, {WM_RBUTTONDOWN, "RButtonDown"}, {WM_RBUTTONUP, "RButtonUp"},
    };
    for (const auto& c : cases) {
        w.last.clear();
        // The negative x checks sign extension. Its 16-bit half is 0xFFFD, which would come out as
        // 65533 if it were read as unsigned.
        EXPECT_EQ(w.SendMessage(c.message, MK_SHIFT, MAKELPARAM(-3, 7)), 0);
        EXPECT_EQ(w.last, std::string(c.handler) + " " + std::to_string(MK_SHIFT) + " -3,7");
    }
}

TEST(Window, PointerShapesReachTheWidget)
{
    EnsureApp();
    CWnd w;
    w.Create(nullptr, RECT{0, 0, 20, 20});
    w.SetCapture(); // the pointer is set for the window holding the capture
    const struct {
        StandardCursor shape;
        Qt::CursorShape qt;
    } cases[] = {
        {StandardCursor::Arrow, Qt::ArrowCursor},    {StandardCursor::Hand, Qt::PointingHandCursor},
        {StandardCursor::Cross, Qt::CrossCursor},    {StandardCursor::SizeAll, Qt::SizeAllCursor},
        {StandardCursor::SizeWE, Qt::SizeHorCursor}, {StandardCursor::SizeNS, Qt::SizeVerCursor},
        {StandardCursor::No, Qt::ForbiddenCursor},   {StandardCursor::Wait, Qt::WaitCursor},
        {StandardCursor::IBeam, Qt::IBeamCursor},
    };
    for (const auto& c : cases) {
        SetCursor(LoadStandardCursor(c.shape));
        EXPECT_EQ(w.GetWidget()->cursor().shape(), c.qt) << static_cast<int>(c.shape);
        EXPECT_EQ(*w.GetWindowCursor(), c.shape);
    }
    // The capture is held outside any one window object, so it is given back before the window
    // goes.
    CWnd::ReleaseCapture();
}

TEST(Window, TimersByIdRestartKillAndMinimum)
{
    EnsureApp();
    RecordingWnd w;
    w.Create(nullptr, RECT{0, 0, 4, 4});
    EXPECT_EQ(w.SetTimer(7, 0), 7u);
    EXPECT_EQ(w.GetTimerInterval(7), USER_TIMER_MINIMUM); // 0 ms never busy-loops
    EXPECT_EQ(w.SetTimer(7, 5000), 7u);                   // same id: restarted, not doubled
    EXPECT_EQ(w.GetTimerInterval(7), 5000u);
    w.SetTimer(8, 15);
    // Three ticks of 15 ms come long before timer 7 is due. If the first, 0 ms version of timer 7
    // were still running, its id would turn up in the list.
    ASSERT_TRUE(platform::ui::PumpUntil([&] { return w.timerIds.size() >= 3; }, 5000));
    for (UINT_PTR id : w.timerIds)
        EXPECT_EQ(id, 8u); // timer 7 waits 5 s
    EXPECT_TRUE(w.KillTimer(8));
    // The first call removed the timer, so a second one reports that there was nothing to kill.
    EXPECT_FALSE(w.KillTimer(8));
    EXPECT_FALSE(w.HasTimer(8));
    const size_t ticks = w.timerIds.size();
    // The condition is never true, so this simply pumps for 80 ms, time enough for about five more
    // ticks of a 15 ms timer.
    platform::ui::PumpUntil([] { return false; }, 80);
    EXPECT_EQ(w.timerIds.size(), ticks);
    // Timers die with their window.
    w.DestroyWindow();
    EXPECT_FALSE(w.HasTimer(7));
}

TEST(Window, MessagesPostedFromOtherThreadsArriveOnTheUiThread)
{
    EnsureApp();
    RecordingWnd w;
    w.Create(nullptr, RECT{0, 0, 4, 4});
    // Atomic because four threads add to it. Each posts 25 messages, which makes the 100 expected
    // below.
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    // The handle is taken here on the UI thread, and the workers post to that value without
    // touching the window object.
    const HWND target = w.GetSafeHwnd();
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                accepted += PostMessageTo(target, WM_APP + 1, i, 0) ? 1 : 0;
        });
    // This thread is blocked here and pumps nothing, so the posts wait in the queue until
    // PumpUntil delivers them.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(accepted.load(), 100);
    ASSERT_TRUE(platform::ui::PumpUntil([&] { return w.postedThreads.size() == 100; }, 5000));
    for (auto id : w.postedThreads)
        EXPECT_EQ(id, std::this_thread::get_id());

    // Posting to a window that is gone fails, and what was queued is dropped.
    auto* gone = new RecordingWnd;
    gone->Create(nullptr, RECT{0, 0, 4, 4});
    EXPECT_TRUE(gone->PostMessage(WM_APP + 1));
    // Read before the delete, since the object can't be asked for it afterwards. The message
    // posted just above is still undelivered at this point.
    const HWND goneHandle = gone->GetSafeHwnd();
    delete gone;
    EXPECT_FALSE(PostMessageTo(goneHandle, WM_APP + 1, 0, 0));
    platform::ui::PumpEvents(); // must not reach the deleted window
}

TEST(Window, NumbersStayInTheCLocale)
{
    EnsureApp();
    // QApplication sets the user's locale; the layer puts numbers back to "C".
    EXPECT_EQ(platform::ui::FormatC("%.2f", 1.5), "1.50");
    double v = 0;
    EXPECT_TRUE(platform::ui::ParseDoubleC("2.25", v));
    EXPECT_EQ(v, 2.25);
    // A decimal comma makes the whole text invalid; it isn't read as 2 with the rest ignored.
    EXPECT_FALSE(platform::ui::ParseDoubleC("2,25", v));
    EXPECT_FALSE(platform::ui::ParseDoubleC("", v));
    // Even when something switches the process to a comma locale.
    {
        const korvex_test::CommaLocale comma(LC_NUMERIC);
        // Shows that plain formatting really uses a comma now. Without this, the checks below
        // could pass with the locale never having changed.
        ASSERT_EQ(korvex_test::CommaLocale::PlainHalf(), "0,5") << "no locale with a decimal comma could be made";
        EXPECT_EQ(platform::ui::FormatC("%g", 0.5), "0.5");
        EXPECT_EQ(platform::ui::FormatCW("%g", 1e-3), L"0.001");
        EXPECT_TRUE(platform::ui::ParseDoubleC("0.5", v));
        EXPECT_EQ(v, 0.5);
    }
    platform::ui::RestoreCNumericLocale();
}

TEST(Window, FormatsFromStringTablesAreChecked)
{
    // A format matches when its conversions agree in kind, order and number with the expected
    // list. Flags, width and precision don't matter, %% is no conversion, and i counts as d, so
    // "%i and %.6g" matches "%d%g". A star, a length prefix, %n or a lone % at the end is refused.
    struct Case {
        const char* format;
        const char* expected;
        bool ok;
    } cases[] = {
        {"オートレンジ(縦軸)%s(&A)", "%s", true},
        {"no conversion", "%s", false},
        {"%s %s", "%s", false},
        {"%d", "%s", false},
        {"100%% %s", "%s", true},
        {"%-10.3s", "%s", true},
        {"%n%s", "%s", false},
        {"%*d", "%d", false},
        {"%ld", "%d", false},
        {"%i and %.6g", "%d%g", true},
        {"%s", "", false},
        {"", "", true},
        {"trailing %", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ui::FormatMatches(c.format, c.expected), c.ok) << c.format;
    const std::string fallback = "Auto range %s";
    // Three conversions against one expected: using the string would read arguments that were
    // never passed, so the fallback comes back instead.
    EXPECT_EQ(platform::ui::CheckedFormat("%s%s%s", "%s", fallback), fallback);
}

TEST(Window, ChildWindowsOutlivedByTheirParentsWidgetStaySafe)
{
    EnsureApp();
    // Held by pointer so that it can be destroyed before the child, the reverse of what two local
    // objects would do.
    auto parent = std::make_unique<RecordingWnd>();
    parent->Create(nullptr, RECT{0, 0, 50, 50});
    RecordingWnd child;
    child.Create(parent.get(), RECT{0, 0, 10, 10}, 5);
    // Still running when the parent goes, so a timer left behind would have a chance to fire in
    // the pump at the end.
    child.SetTimer(1, 10);
    parent.reset(); // takes the child's widget along
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(child.PostMessage(WM_APP + 1));
    EXPECT_FALSE(child.HasTimer(1));
    // With no window behind it, the object must take these calls without effect.
    child.Invalidate();
    child.UpdateWindow();
    platform::ui::PumpEvents();
}

TEST(Window, SubclassingAControlByIdKeepsEarlierPointersWorking)
{
    EnsureApp();
    RecordingWnd dialog;
    dialog.Create(nullptr, RECT{0, 0, 100, 100});
    CWnd placeholder; // as made from a template
    placeholder.Create(&dialog, RECT{10, 10, 50, 40}, 1200);
    // Set before the subclassing, to show that a running timer moves over to the new object with
    // its id.
    placeholder.SetTimer(3, 15);
    // Adds a flag to the recorder, because the hook must run during SubclassDlgItem for a control
    // to prepare itself.
    struct Graph : RecordingWnd {
        bool subclassed = false;
        void PreSubclassWindow() override { subclassed = true; }
    } graph;
    ASSERT_TRUE(graph.SubclassDlgItem(1200, &dialog));
    EXPECT_TRUE(graph.subclassed);
    // The earlier object still names the same window: moving through it moves the graph.
    EXPECT_EQ(placeholder.GetSafeHwnd(), graph.GetSafeHwnd());
    EXPECT_EQ(dialog.GetDlgItem(1200), &graph);
    EXPECT_EQ(graph.GetDlgCtrlID(), 1200u);
    RECT r;
    graph.GetClientRect(&r);
    // The graph takes over the placeholder's size: 50 - 10 wide and 40 - 10 high.
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
    placeholder.MoveWindow(RECT{5, 5, 65, 45});
    graph.GetClientRect(&r);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 40);
    // Messages, posted ones and timers now reach the new object's handlers.
    EXPECT_TRUE(placeholder.PostMessage(WM_APP + 1));
    // Both need the event queue: the post made through the placeholder, and timer 3, which was
    // started on it.
    ASSERT_TRUE(platform::ui::PumpUntil([&] { return !graph.postedThreads.empty() && !graph.timerIds.empty(); }, 3000));
    EXPECT_EQ(graph.timerIds[0], 3u);
    // Exactly one, so the message wasn't delivered a second time by way of the earlier object.
    EXPECT_EQ(graph.postedThreads.size(), 1u);
    // No child has this id, so the call fails instead of attaching to something else.
    EXPECT_FALSE(graph.SubclassDlgItem(4242, &dialog));
}

TEST(Window, AShownWindowIsPaintedOncePerInvalidation)
{
    EnsureApp();
    RecordingWnd w;
    w.Create(nullptr, RECT{0, 0, 60, 40});
    w.ShowWindow(true);
    platform::ui::PumpUntil([] { return false; }, 150);
    // Showing a window may paint it more than once, so the count so far is the baseline and only
    // the growth after it is exact.
    const int first = Count(w.messages, WM_PAINT);
    EXPECT_GE(first, 1);
    // Drawing from a client context only shows the image again; it sends no paint.
    {
        // The inner block ends the context before the wait, so whatever its release sets off falls
        // within the pumped time.
        CClientDC dc(&w);
        dc.SetPixel(1, 1, 0);
    }
    platform::ui::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Count(w.messages, WM_PAINT), first);
    w.Invalidate(false);
    platform::ui::PumpUntil([] { return false; }, 150);
    EXPECT_EQ(Count(w.messages, WM_PAINT), first + 1); // no repaint loop
}
