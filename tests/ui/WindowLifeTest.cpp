// Window identity, destruction order, hit testing and the layer's move and size loops.
#include "TestSupport.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

using testing_support::EnsureApp;

namespace {

// Shared by every LoggingWnd, so one list shows the order of messages across several windows. Each
// test clears it before it creates windows, or entries from an earlier test would break the exact
// comparisons.
std::vector<std::string> g_log;

// Logs the messages the tests care about under its own name, while the public fields steer how it
// answers them.
class LoggingWnd : public CWnd {
public:
    explicit LoggingWnd(std::string n) : name(std::move(n)) {}
    std::string name;
    // Returned for every WM_NCHITTEST, whatever the point, so a test chooses the part of the
    // window a press lands on by setting this field and not by aiming.
    LRESULT hit = HTCLIENT;
    bool deleteSelfOnClick = false;
    bool snapMoves = false;
    RECT minSize{0, 0, 0, 0};

protected:
    // Cases that break are logged and still get the base handling. The hit test, the two rectangle
    // messages and the self-deleting click return early with an answer of their own.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        switch (msg) {
        case WM_DESTROY:
            g_log.push_back(name + " destroy");
            break;
        case WM_NCDESTROY:
            g_log.push_back(name + " ncdestroy");
            break;
        case WM_NCHITTEST:
            return hit;
        case WM_ENTERSIZEMOVE:
            g_log.push_back(name + " enter");
            break;
        case WM_EXITSIZEMOVE:
            g_log.push_back(name + " exit");
            break;
        case WM_MOVING: {
            // The parameter points at the proposed rectangle, and what is written to it here
            // becomes the window's new position.
            auto* r = reinterpret_cast<RECT*>(l);
            g_log.push_back(name + " moving " + std::to_string(r->left) + "," + std::to_string(r->top));
            if (snapMoves && r->left < 20) { // snap to the left edge
                // The right edge goes first because it needs the old left. With left 10 and right
                // 210 it becomes 200, then left becomes 0 and the width stays 200.
                r->right -= r->left;
                r->left = 0;
            }
            return 1;
        }
        case WM_SIZING: {
            auto* r = reinterpret_cast<RECT*>(l);
            g_log.push_back(name + " sizing " + std::to_string(w) + " " + std::to_string(r->right - r->left) + "x" +
                            std::to_string(r->bottom - r->top));
            // Only the right edge gives way, which suits a drag of the bottom right corner. The
            // height has no lower limit here.
            if (r->right - r->left < minSize.right)
                r->right = r->left + minSize.right;
            return 1;
        }
        case WM_LBUTTONDOWN:
            g_log.push_back(name + " lbuttondown");
            if (deleteSelfOnClick) {
                // PostNcDestroy deletes this object in the course of the call, so the code returns
                // at once without touching a member or the base class.
                DestroyWindow();
                return 0;
            }
            break;
        default:
            break;
        }
        return CWnd::WindowProc(msg, w, l);
    }
    void PostNcDestroy() override
    {
        // The flag also means the object was made with new. A window on the stack must leave it
        // false.
        if (deleteSelfOnClick)
            delete this;
    }
};

// Delivers the event synchronously, so its effects can be checked as soon as this returns. A move
// names no button of its own and shows the drag through the held buttons; a release is sent with
// none held.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons held = Qt::LeftButton)
{
    const QPointF l(local);
    QMouseEvent e(type, l, widget->mapToGlobal(l), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

} // namespace

TEST(WindowLife, DestroyOrderChildrenAndStaleHandles)
{
    EnsureApp();
    g_log.clear();
    LoggingWnd parent("parent"), child("child"), grandchild("grandchild");
    ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 100, 100}));
    ASSERT_TRUE(child.Create(&parent, RECT{0, 0, 50, 50}, 10));
    ASSERT_TRUE(grandchild.Create(&child, RECT{0, 0, 20, 20}, 11));
    // Copied while the child is alive, because its own GetSafeHwnd gives null after the
    // destruction.
    const HWND h = child.GetSafeHwnd();
    parent.DestroyWindow();
    // WM_DESTROY runs from the parent down and WM_NCDESTROY from the innermost window up, so a
    // parent still exists while its children finish.
    const std::vector<std::string> expect = {"parent destroy",       "child destroy",   "grandchild destroy",
                                             "grandchild ncdestroy", "child ncdestroy", "parent ncdestroy"};
    EXPECT_EQ(g_log, expect);
    // A handle outlives its window without naming another one.
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(PostMessageTo(h, WM_APP, 0, 0));
    LoggingWnd later("later");
    later.Create(nullptr, RECT{0, 0, 10, 10});
    EXPECT_NE(later.GetSafeHwnd(), h);
}

TEST(WindowLife, AWindowDeletingItselfInItsHandlerIsNotTouchedAgain)
{
    EnsureApp();
    g_log.clear();
    LoggingWnd parent("parent");
    parent.Create(nullptr, RECT{0, 0, 100, 100});
    auto* editor = new LoggingWnd("editor"); // deletes itself, as an in-place editor does
    editor->deleteSelfOnClick = true;
    editor->Create(&parent, RECT{10, 10, 60, 30}, 5);
    // Fetched before the press, because the editor pointer dangles once the press has been
    // handled. From then on only the parent and the log are examined.
    QWidget* widget = editor->GetWidget();
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(3, 3));
    EXPECT_EQ(parent.GetDlgItem(5), nullptr);
    const std::vector<std::string> expect = {"editor lbuttondown", "editor destroy", "editor ncdestroy"};
    EXPECT_EQ(g_log, expect);
    platform::ui::PumpEvents(); // the widget goes after its own event
}

TEST(WindowLife, TransparentHitsGoToTheParent)
{
    EnsureApp();
    g_log.clear();
    LoggingWnd parent("parent"), label("label");
    parent.Create(nullptr, RECT{0, 0, 100, 100});
    label.Create(&parent, RECT{10, 10, 60, 30}, 7);
    label.hit = HTTRANSPARENT;
    SendMouse(label.GetWidget(), QEvent::MouseButtonPress, QPoint(3, 3));
    // The label answers the hit test but logs no press. The parent keeps HTCLIENT, takes the press
    // and is the only one in the log.
    EXPECT_EQ(g_log, std::vector<std::string>{"parent lbuttondown"});
}

TEST(WindowLife, CaptionAndGripRunTheLayersOwnLoopsWithChangeableRectangles)
{
    EnsureApp();
    g_log.clear();
    LoggingWnd top("top");
    top.Create(nullptr, RECT{100, 100, 300, 250});
    top.ShowWindow(true);
    top.snapMoves = true;
    QWidget* w = top.GetWidget();
    // Read back from the shown window, so that the expectations below are relative to where it
    // really is.
    RECT start;
    top.GetWindowRect(&start);
    const int width = start.right - start.left, height = start.bottom - start.top;
    // Points fixed on the screen, whatever the window does meanwhile.
    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
        // The local point is worked out anew for each event, since the window moves under the
        // pointer during the drag.
        SendMouse(top.GetWidget(), type, top.GetWidget()->mapFromGlobal(origin + at), held);
    };
    auto text = [](const char* what, int a, int b) {
        return std::string("top ") + what + std::to_string(a) + "," + std::to_string(b);
    };
    top.hit = HTCAPTION;
    mouse(QEvent::MouseButtonPress, QPoint(50, 5));
    mouse(QEvent::MouseMove, QPoint(80, 25));  // +30,+20
    // Offsets count from the press, not from the previous move: -40 - 50 = -90. From a left edge
    // of 100 that proposes 10, which is under the snap limit of 20.
    mouse(QEvent::MouseMove, QPoint(-40, 25)); // -90: the handler snaps it to x = 0
    mouse(QEvent::MouseButtonRelease, QPoint(-40, 25), Qt::NoButton);
    RECT r;
    top.GetWindowRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, start.top + 20);
    EXPECT_EQ(r.right - r.left, width);
    // The handler logs before it snaps, so the second entry holds the proposed left edge and not
    // 0.
    const std::vector<std::string> moves = {"top enter", text("moving ", start.left + 30, start.top + 20),
                                            text("moving ", start.left - 90, start.top + 20), "top exit"};
    EXPECT_EQ(g_log, moves);

    g_log.clear();
    top.hit = HTBOTTOMRIGHT;
    top.minSize = RECT{0, 0, width - 50, 0};
    // The window has moved since origin was taken, but the forced hit code makes the place of the
    // press unimportant; only the distance dragged from it counts.
    mouse(QEvent::MouseButtonPress, QPoint(195, 145));
    mouse(QEvent::MouseMove, QPoint(95, 155)); // 100 narrower: held 50 narrower by the handler
    mouse(QEvent::MouseButtonRelease, QPoint(95, 155), Qt::NoButton);
    top.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, width - 50);
    EXPECT_EQ(r.bottom - r.top, height + 10);
    // The log has the proposal before the handler widens it. For a 200 by 150 window that is
    // 100x160, and the window ends up 150 by 160. The 8 is the edge code passed for the bottom
    // right corner.
    const std::vector<std::string> sizes = {
        "top enter", "top sizing 8 " + std::to_string(width - 100) + "x" + std::to_string(height + 10), "top exit"};
    EXPECT_EQ(g_log, sizes);
}
