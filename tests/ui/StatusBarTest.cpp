// The status bar and the size grip driven through their messages offscreen.
#include "TestSupport.h"

#include "platform/ui/StatusBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

using testing_support::EnsureApp;
using testing_support::RectText;
using namespace platform::ui;

namespace {

// A top-level window that logs the drawing requests and size-loop messages it gets.
struct BarParent : CWnd {
    // Shared by the whole fixture: messages append here in arrival order, and a test clears it
    // before the step whose messages it wants to compare.
    std::vector<std::string> log;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        // A draw request is logged as "draw item value", so pane 1 holding 7 gives "draw 1 7".
        // Returning 1 reports it as handled and keeps it from the base class.
        if (msg == WM_DRAWITEM) {
            const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            log.push_back("draw " + std::to_string(dis->itemID) + " " + std::to_string(dis->itemData));
            return 1;
        }
        if (msg == WM_ENTERSIZEMOVE)
            log.push_back("enter");
        // For WM_SIZING the WPARAM says which edge or corner is dragged. The three size-loop
        // messages are only noted here and still go on to the base class below.
        if (msg == WM_SIZING)
            log.push_back("sizing " + std::to_string(w));
        if (msg == WM_EXITSIZEMOVE)
            log.push_back("exit");
        return CWnd::WindowProc(msg, w, l);
    }
};

class StatusBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // The 300 by 200 size is what the placement tests count from: they expect a bar ending at
        // 300 and 200, and a grip in that corner.
        parent.Create(nullptr, RECT{0, 0, 300, 200});
        parent.ShowWindow(true);
    }
    void TearDown() override { parent.DestroyWindow(); }
    RECT ClientOf(CWnd& w)
    {
        RECT r;
        w.GetClientRect(&r);
        return r;
    }
    // The bar's rectangle in its parent's client coordinates.
    RECT PlaceOf(CWnd& w)
    {
        // QRect::right() is left + width - 1, while a RECT's right edge lies one past the last
        // pixel. Adding the width and height gives the RECT form, so a full-width bar reads 300,
        // not 299.
        const QRect g = w.GetWidget()->geometry();
        return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    void Repaint(CWnd& w)
    {
        // Clearing first leaves only the requests of this paint. Callers compare the log straight
        // after, so the drawing has to be done by the time UpdateWindow returns.
        parent.log.clear();
        w.Invalidate();
        w.UpdateWindow();
    }
    LRESULT HitAt(CWnd& w, QPoint local)
    {
        // WM_NCHITTEST carries screen coordinates packed into its LPARAM, so the widget's local
        // point has to be mapped before it is sent.
        const QPoint g = w.GetWidget()->mapToGlobal(local);
        return w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(g.x(), g.y()));
    }
    BarParent parent;
};

TEST_F(StatusBarFixture, PartsAndTextsRoundTrip)
{
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    // Each number is a pane's right edge, not its width, and -1 runs to the end of the bar. Pane 0
    // covers 0 to 100, pane 1 covers 100 to 180 and pane 2 the rest.
    ASSERT_TRUE(bar.SetParts({100, 180, -1}));
    EXPECT_EQ(bar.GetParts(), (std::vector<int>{100, 180, -1}));
    const struct {
        const char* what;
        int pane;
        std::wstring text;
        UINT type;
        bool accepted;
    } cases[] = {
        {"plain", 0, L"44100 Hz 16 bit ステレオ", 0, true},
        {"no borders", 1, L"Hanning", SBT_NOBORDERS, true},
        {"pop out", 2, L"録音中", SBT_POPOUT, true},
        {"empty", 1, L"", 0, true},
        {"simple-mode text", static_cast<int>(SB_SIMPLEID), L"開く", 0, true},
        {"beyond the parts", 3, L"lost", 0, false},
    };
    // The cases share one bar and run in order, so "empty" also shows that an empty text replaces
    // the "Hanning" set in pane 1 before it.
    for (const auto& c : cases) {
        EXPECT_EQ(bar.SetText(c.text, c.pane, c.type), c.accepted) << c.what;
        if (!c.accepted)
            continue;
        // The start value is none of the types in the table, so a GetText that left the type
        // unwritten would fail the comparison.
        UINT type = 0xFFFF;
        EXPECT_EQ(bar.GetText(c.pane, &type), c.text) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
    }
    // The simple-mode text is not a pane's.
    EXPECT_EQ(bar.GetText(0), L"44100 Hz 16 bit ステレオ");

    RECT r;
    ASSERT_TRUE(bar.GetRect(1, &r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 180);
    ASSERT_TRUE(bar.GetRect(2, &r));
    EXPECT_EQ(r.right, ClientOf(bar).right); // no grip: the last pane reaches the end
    EXPECT_FALSE(bar.GetRect(3, &r));

    // Fewer parts drop the panes beyond them.
    ASSERT_TRUE(bar.SetParts({50, -1}));
    // Pane 2 took a text while there were three parts; with two, only 0 and 1 are valid. The empty
    // list tried next is refused and leaves these two parts in place.
    EXPECT_FALSE(bar.SetText(L"x", 2));
    EXPECT_FALSE(bar.SetParts({}));
    EXPECT_EQ(bar.GetParts().size(), 2u);
}

TEST_F(StatusBarFixture, OwnerDrawnPanesAreDrawnPerPane)
{
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    bar.SetParts({100, 180, -1});
    bar.SetText(L"plain", 0);
    // The WPARAM joins the pane index in its low byte with the drawing type above it. With
    // SBT_OWNERDRAW the LPARAM is a value for the drawer, here 7, not a pointer to text.
    bar.SendMessage(SB_SETTEXTW, 1 | SBT_OWNERDRAW, 7);
    bar.SendMessage(SB_SETTEXTW, 2 | SBT_OWNERDRAW, 9);
    // An owner-drawn pane answers its value, not a text.
    EXPECT_EQ(bar.SendMessage(SB_GETTEXTW, 1, 0), 7);
    UINT type = 0;
    EXPECT_EQ(bar.GetText(2, &type), L"");
    EXPECT_EQ(type, SBT_OWNERDRAW);

    Repaint(bar);
    // Pane 0 holds plain text and asks nothing of the parent. The other two ask in pane order,
    // each with its own value.
    EXPECT_EQ(parent.log, (std::vector<std::string>{"draw 1 7", "draw 2 9"}));

    // A plain text ends the owner drawing of its pane.
    bar.SetText(L"steady", 2);
    Repaint(bar);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"draw 1 7"}));
}

TEST_F(StatusBarFixture, ABarThatDrawsItsOwnPanesKeepsThemFromItsParent)
{
    struct RedBar : CStatusBar {
        std::vector<RECT> drawn;
        void DrawItem(DRAWITEMSTRUCT* dis) override
        {
            drawn.push_back(dis->rcItem);
            // A COLORREF keeps red in its lowest byte, so 0x0000FF is red. The pixel checks below
            // compare against the same number.
            dis->hDC->FillSolidRect(dis->rcItem, 0x0000FF);
        }
    } bar;
    ASSERT_TRUE(bar.Create(&parent));
    bar.SetParts({100, -1});
    bar.SendMessage(SB_SETTEXTW, 1 | SBT_OWNERDRAW, 0);
    Repaint(bar);
    EXPECT_TRUE(parent.log.empty());
    ASSERT_EQ(bar.drawn.size(), 1u);
    const RECT pane = bar.drawn[0];
    // The rectangle handed to DrawItem may lie inside the pane's borders, so only a lower bound is
    // checked, not exactly 100.
    EXPECT_GE(pane.left, 100);
    CClientDC dc(&bar);
    // The first sample lies 3 pixels inside the drawn rectangle; the second, at x = 50 on the same
    // row, is in pane 0 and shows that the fill stayed out of it.
    EXPECT_EQ(dc.GetPixel(pane.left + 3, (pane.top + pane.bottom) / 2), 0x0000FFu);
    EXPECT_NE(dc.GetPixel(50, (pane.top + pane.bottom) / 2), 0x0000FFu);
}

TEST_F(StatusBarFixture, SimpleModeShowsOneTextAndKeepsThePanes)
{
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    bar.SetParts({100, 180, -1});
    bar.SendMessage(SB_SETTEXTW, 2 | SBT_OWNERDRAW, 5);
    // SB_SIMPLEID is 255, the item number the draw request shows below. The value can be set while
    // simple mode is off and waits there until the mode is switched on.
    bar.SendMessage(SB_SETTEXTW, SB_SIMPLEID | SBT_OWNERDRAW, 11);
    EXPECT_FALSE(bar.IsSimple());

    bar.SetSimple(true);
    EXPECT_TRUE(bar.IsSimple());
    Repaint(bar);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"draw 255 11"}));
    RECT r;
    ASSERT_TRUE(bar.GetRect(0, &r));
    EXPECT_EQ(r.left, 0);
    // In simple mode item 0 is the whole bar, so its right edge is the client's and not the 100
    // set for pane 0.
    EXPECT_EQ(r.right, ClientOf(bar).right);
    EXPECT_FALSE(bar.GetRect(1, &r));

    bar.SetSimple(false);
    Repaint(bar);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"draw 2 5"}));
    EXPECT_EQ(bar.GetParts(), (std::vector<int>{100, 180, -1}));
}

TEST_F(StatusBarFixture, TheBarFollowsItsParentsBottomEdgeAndStretchesOnePane)
{
    CStatusBar bar;
    ASSERT_TRUE(bar.CreateEx(&parent, SBARS_SIZEGRIP, WS_CHILD | WS_VISIBLE, 0xE801));
    EXPECT_EQ(bar.GetDlgCtrlID(), 0xE801);
    RECT place = PlaceOf(bar);
    EXPECT_EQ(place.bottom, 200);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.right, 300);
    EXPECT_GT(place.bottom - place.top, 10);

    ASSERT_TRUE(bar.SetPaneWidths({-1, 80, 60}));
    const int end = 300 - SizeGripSide();
    // The fixed panes take 80 + 60 = 140 from the space left of the grip. The stretching pane
    // therefore ends at end - 140, the next one 80 further on at end - 60, and the last is stored
    // as -1.
    EXPECT_EQ(bar.GetParts(), (std::vector<int>{end - 140, end - 60, -1}));

    parent.MoveWindow(RECT{0, 0, 400, 250});
    // The bar lays itself out again on its own WM_SIZE, so the test sends one after resizing the
    // parent, before reading the new place and parts.
    bar.SendMessage(WM_SIZE);
    place = PlaceOf(bar);
    const RECT client = ClientOf(parent);
    EXPECT_EQ(place.bottom, client.bottom) << RectText(place);
    EXPECT_EQ(place.right, client.right) << RectText(place);
    const int end2 = client.right - SizeGripSide();
    EXPECT_EQ(bar.GetParts(), (std::vector<int>{end2 - 140, end2 - 60, -1}));

    // A bar too narrow for its fixed panes gives the stretching one nothing, not a negative width.
    parent.MoveWindow(RECT{0, 0, 100, 250});
    bar.SendMessage(WM_SIZE);
    // With less than 140 pixels for the fixed panes, the first edge stops at 0. The second is then
    // 0 + 80 = 80, which keeps the edges in rising order.
    EXPECT_EQ(bar.GetParts(), (std::vector<int>{0, 80, -1}));
}

TEST_F(StatusBarFixture, GripsAnswerTheSizingHitCode)
{
    CStatusBar gripped, plain;
    ASSERT_TRUE(gripped.CreateEx(&parent, SBARS_SIZEGRIP, WS_CHILD | WS_VISIBLE, 1));
    ASSERT_TRUE(plain.CreateEx(&parent, 0, WS_CHILD | WS_VISIBLE | CCS_TOP, 2));
    CSizeGrip grip;
    ASSERT_TRUE(grip.Create(&parent, 3));
    const RECT g = PlaceOf(grip);
    EXPECT_EQ(RectText(g), RectText(RECT{300 - SizeGripSide(), 200 - SizeGripSide(), 300, 200}));

    const RECT bar = ClientOf(gripped);
    // Right and bottom edges are exclusive. The grip's first column is therefore right -
    // SizeGripSide(), and the column one to its left already answers HTCLIENT.
    const struct {
        const char* what;
        CWnd* w;
        QPoint at;
        LRESULT hit;
    } cases[] = {
        {"bar's corner", &gripped, QPoint(bar.right - 2, bar.bottom - 2), HTBOTTOMRIGHT},
        {"bar's grip edge", &gripped, QPoint(bar.right - SizeGripSide(), bar.bottom - 1), HTBOTTOMRIGHT},
        {"left of the grip", &gripped, QPoint(bar.right - SizeGripSide() - 1, bar.bottom - 2), HTCLIENT},
        {"bar's first pane", &gripped, QPoint(5, 5), HTCLIENT},
        {"bar without a grip", &plain, QPoint(ClientOf(plain).right - 2, ClientOf(plain).bottom - 2), HTCLIENT},
        {"size grip", &grip, QPoint(2, 2), HTBOTTOMRIGHT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitAt(*c.w, c.at), c.hit) << c.what;

    // A press on the grip runs the size loop of the top-level window.
    QWidget* w = gripped.GetWidget();
    const QPointF at(bar.right - 3, bar.bottom - 3);
    parent.log.clear();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    const QPointF to = at + QPointF(20, 10);
    // A move names no button as its cause but lists the left one as still held. The size loop
    // started by the press sees this as a drag of 20 by 10 pixels.
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(at) + QPointF(20, 10), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(at) + QPointF(20, 10), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"enter", "sizing " + std::to_string(WMSZ_BOTTOMRIGHT), "exit"}));
}

} // namespace
