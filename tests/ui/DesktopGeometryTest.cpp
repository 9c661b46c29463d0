#include "TestSupport.h"

#include "platform/ui/Monitor.h"
#include "platform/ui/WindowCapture.h"
#include "platform/ui/WindowPlacement.h"

#include <QWidget>

using testing_support::EnsureApp;

namespace {

// Two monitors side by side; the left one has a panel along its top.
class TwoMonitors : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        platform::ui::SetMonitorLayout({{RECT{0, 0, 1920, 1080}, RECT{0, 40, 1920, 1080}},
                                        {RECT{1920, 0, 3200, 1024}, RECT{1920, 0, 3200, 1024}}});
    }
    void TearDown() override { platform::ui::SetMonitorLayout({}); }

    static int IndexOf(HMONITOR m)
    {
        MONITORINFO info;
        if (!GetMonitorInfo(m, &info))
            return -1;
        return info.rcMonitor.left == 0 ? 0 : 1;
    }
};

bool Collect(HMONITOR m, void*, RECT*, LPARAM data)
{
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(m);
    return true;
}

} // namespace

TEST_F(TwoMonitors, EnumerationAndInfo)
{
    std::vector<HMONITOR> all;
    EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, &Collect, reinterpret_cast<LPARAM>(&all)));
    ASSERT_EQ(all.size(), 2u);
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(all[0], &info));
    EXPECT_EQ(info.cbSize, 40u);
    EXPECT_EQ(info.rcWork.top, 40);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    ASSERT_TRUE(GetMonitorInfo(all[1], &info));
    EXPECT_EQ(info.dwFlags, 0u);
    // Handles stay the same from one enumeration to the next.
    std::vector<HMONITOR> again;
    EnumDisplayMonitors(nullptr, nullptr, &Collect, reinterpret_cast<LPARAM>(&again));
    EXPECT_EQ(all, again);
    // A clip leaves out the monitors it does not touch.
    std::vector<HMONITOR> clipped;
    const RECT right{2000, 10, 2100, 20};
    EnumDisplayMonitors(nullptr, &right, &Collect, reinterpret_cast<LPARAM>(&clipped));
    EXPECT_EQ(clipped, std::vector<HMONITOR>{all[1]});
    // Once the monitors are gone, their handles are no longer answered.
    platform::ui::SetMonitorLayout({{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600}}});
    EXPECT_FALSE(GetMonitorInfo(all[1], &info));
}

TEST_F(TwoMonitors, MonitorFromRect)
{
    struct Case {
        RECT rect;
        DWORD flags;
        int monitor; // -1: none
    } cases[] = {
        {{100, 100, 200, 200}, MONITOR_DEFAULTTONULL, 0},
        {{1800, 100, 2100, 200}, MONITOR_DEFAULTTONULL, 1}, // larger share on the right
        {{1850, 100, 1990, 200}, MONITOR_DEFAULTTONULL, 0}, // equal share: the first
        {{-500, 100, -490, 400}, MONITOR_DEFAULTTONULL, -1},
        {{-500, 100, -490, 400}, MONITOR_DEFAULTTONEAREST, 0},
        {{3300, 1100, 3400, 1200}, MONITOR_DEFAULTTONEAREST, 1},
        {{3300, 1100, 3400, 1200}, MONITOR_DEFAULTTOPRIMARY, 0},
        {{2500, 500, 2500, 500}, MONITOR_DEFAULTTONULL, 1}, // empty: where its corner is
    };
    for (const auto& c : cases) {
        HMONITOR m = MonitorFromRect(c.rect, c.flags);
        EXPECT_EQ(m ? IndexOf(m) : -1, c.monitor) << c.rect.left << "," << c.rect.top;
    }
    EXPECT_EQ(IndexOf(MonitorFromPoint(POINT{1920, 0}, MONITOR_DEFAULTTONULL)), 1);
}

TEST(WindowPlacement, MaximisedKeepsTheNormalRectangle)
{
    EnsureApp();
    CWnd w;
    w.Create(nullptr, RECT{0, 0, 200, 100});
    WINDOWPLACEMENT p;
    p.showCmd = SW_SHOWMAXIMIZED;
    p.rcNormalPosition = RECT{30, 40, 330, 240};
    ASSERT_TRUE(SetWindowPlacement(&w, &p));
    platform::ui::PumpEvents();
    EXPECT_TRUE(IsZoomed(&w));
    WINDOWPLACEMENT back;
    ASSERT_TRUE(GetWindowPlacement(&w, &back));
    EXPECT_EQ(back.length, 44u);
    EXPECT_EQ(back.showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(back.rcNormalPosition.left, 30);
    EXPECT_EQ(back.rcNormalPosition.top, 40);
    EXPECT_EQ(back.rcNormalPosition.right, 330);
    EXPECT_EQ(back.rcNormalPosition.bottom, 240);

    p.showCmd = SW_SHOWNORMAL;
    p.rcNormalPosition = RECT{50, 60, 250, 160};
    ASSERT_TRUE(SetWindowPlacement(&w, &p));
    platform::ui::PumpEvents();
    EXPECT_FALSE(IsZoomed(&w));
    const RECT r = platform::ui::FrameRect(&w);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 250);
    EXPECT_EQ(r.bottom, 160);
    RECT client;
    w.GetClientRect(&client);
    EXPECT_LE(client.right, 200); // the frame's border comes off the client area

    p.showCmd = SW_HIDE;
    SetWindowPlacement(&w, &p);
    GetWindowPlacement(&w, &back);
    EXPECT_EQ(back.showCmd, SW_HIDE);
    EXPECT_FALSE(GetWindowPlacement(nullptr, &back));
}

// The limits a window's own sizing holds it to hold for every placement: a
// saved rectangle smaller than the minimum (or larger than a maximum) puts
// the window back at the limit, not past it.
TEST(WindowPlacement, NoPlacementTakesAWindowPastItsSizeLimits)
{
    EnsureApp();
    CWnd w;
    w.Create(nullptr, RECT{0, 0, 300, 120});
    platform::ui::SetSizeLimits(&w, SIZE{200, 100}, SIZE{-1, 150});
    struct Case {
        RECT placed;
        LONG width, height;
    } cases[] = {
        {{10, 20, 60, 70}, 200, 100},   // smaller than the minimum on both sides
        {{10, 20, 410, 70}, 400, 100},  // too low only
        {{10, 20, 610, 420}, 600, 150}, // higher than the maximum; no widest
        {{10, 20, 260, 140}, 250, 120}, // within the limits: as placed
    };
    for (const Case& c : cases) {
        WINDOWPLACEMENT p;
        p.rcNormalPosition = c.placed;
        ASSERT_TRUE(SetWindowPlacement(&w, &p));
        const RECT r = platform::ui::FrameRect(&w);
        EXPECT_EQ(r.right - r.left, c.width) << c.placed.right << "," << c.placed.bottom;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.placed.right << "," << c.placed.bottom;
        EXPECT_EQ(r.left, 10);
    }
}

// The buttons a window's title asks the window manager for (Qt's window
// flags, which Qt hands on as Motif hints) are those of its style: close
// with the system menu, minimise and maximise with their boxes, maximise
// only where the window may be maximised. Also after a change of style.
TEST(WindowPlacement, TitleButtonsFollowTheStyle)
{
    EnsureApp();
    constexpr DWORD kTitle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    struct Row {
        const char* name;
        DWORD style;
        bool limited; // held to a largest size
        bool minimise, maximise;
    } rows[] = {
        {"a box or fixed dialog", kTitle, false, false, false},
        {"a sizing border, no boxes", kTitle | WS_THICKFRAME, false, false, false},
        {"the main window", kTitle | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, false, true, true},
        {"held to a largest size", kTitle | WS_THICKFRAME | WS_MAXIMIZEBOX, true, false, false},
        {"a maximise box, no sizing border", kTitle | WS_MAXIMIZEBOX, false, false, false},
        {"a minimise box alone", kTitle | WS_MINIMIZEBOX, false, true, false},
    };
    const auto expectButtons = [](CWnd& w, bool minimise, bool maximise) {
        const Qt::WindowFlags flags = w.GetWidget()->window()->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), minimise);
        EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), maximise);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWnd w;
        ASSERT_TRUE(w.Create(nullptr, RECT{0, 0, 300, 120}, 0, L"Korvex", row.style));
        if (row.limited)
            platform::ui::SetSizeLimits(&w, SIZE{200, 100}, SIZE{400, 200});
        expectButtons(w, row.minimise, row.maximise);
        w.ModifyStyle(0, WS_MINIMIZEBOX);
        expectButtons(w, true, row.maximise);
    }
}

TEST_F(TwoMonitors, CentringAndMoving)
{
    CWnd owner, w, child;
    owner.Create(nullptr, RECT{2000, 100, 2400, 500});
    owner.ShowWindow(true);
    w.Create(nullptr, RECT{0, 0, 100, 60});
    // Over the owner.
    CenterWindow(&w, &owner);
    RECT r = platform::ui::FrameRect(&w);
    const RECT o = platform::ui::FrameRect(&owner);
    EXPECT_EQ((r.left + r.right) / 2, (o.left + o.right) / 2);
    EXPECT_EQ((r.top + r.bottom) / 2, (o.top + o.bottom) / 2);
    // Without an owner, on the work area of its monitor.
    SetWindowPos(&w, 10, 500, 0, 0, SWP_NOSIZE);
    CenterWindow(&w);
    r = platform::ui::FrameRect(&w);
    EXPECT_EQ(r.left, 960 - 50);
    EXPECT_EQ(r.top, (40 + 1080) / 2 - 30);
    // An owner near the edge: the window stays inside the work area.
    SetWindowPos(&owner, 3150, 990, 40, 30, 0);
    CenterWindow(&w, &owner);
    r = platform::ui::FrameRect(&w);
    EXPECT_EQ(r.right, 3200);
    EXPECT_EQ(r.bottom, 1024);
    // A child is centred in its parent's client area.
    child.Create(&owner, RECT{0, 0, 10, 6});
    SetWindowPos(&owner, 0, 0, 40, 30, SWP_NOMOVE);
    RECT oc;
    owner.GetClientRect(&oc);
    CenterWindow(&child);
    r = platform::ui::FrameRect(&child);
    EXPECT_EQ(r.left, (oc.right - 10) / 2);
    EXPECT_EQ(r.top, (oc.bottom - 6) / 2);
    // Moving alone keeps the size; sizing alone keeps the place.
    SetWindowPos(&w, 7, 9, 1, 1, SWP_NOSIZE | SWP_NOZORDER);
    r = platform::ui::FrameRect(&w);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.right - r.left, 100);
    SetWindowPos(&w, 500, 500, 120, 70, SWP_NOMOVE);
    r = platform::ui::FrameRect(&w);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.bottom - r.top, 70);
}

namespace {

class Painted : public CWnd {
protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(r, 0x0000FF);
        dc.FillSolidRect(RECT{0, 0, 5, 5}, 0x00FF00);
    }
};

} // namespace

TEST(WindowCapture, ClientAndWholeWindow)
{
    EnsureApp();
    Painted w;
    w.Create(nullptr, RECT{20, 20, 60, 50});
    w.ShowWindow(true);
    platform::ui::PumpEvents();
    const QImage client = platform::ui::GrabWindowImage(&w, true);
    ASSERT_EQ(client.size(), QSize(40, 30));
    EXPECT_EQ(client.pixel(1, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(client.pixel(39, 29) & 0xFFFFFF, 0xFF0000u);

    // The whole window: the frame's size, the client inside it.
    const RECT f = platform::ui::FrameRect(&w);
    CWindowDC dc(&w);
    ASSERT_TRUE(dc.IsValid());
    const QPoint inside = w.GetWidget()->geometry().topLeft() - QPoint(f.left, f.top);
    EXPECT_EQ(dc.GetPixel(inside.x() + 1, inside.y() + 1), 0x00FF00u);
    EXPECT_EQ(dc.GetPixel(inside.x() + 39, inside.y() + 29), 0x0000FFu);
    EXPECT_EQ(f.right - f.left >= 40 && f.bottom - f.top >= 30, true);

    CWnd gone;
    EXPECT_TRUE(platform::ui::GrabWindowImage(&gone, false).isNull());
    CWindowDC none(&gone);
    EXPECT_FALSE(none.IsValid());
}

TEST(Pointer, WindowFromPointFindsOnlyOurWindows)
{
    EnsureApp();
    CWnd top, child;
    top.Create(nullptr, RECT{300, 300, 400, 400});
    child.Create(&top, RECT{10, 10, 30, 30});
    top.ShowWindow(true);
    platform::ui::PumpEvents();
    POINT inChild{0, 0}, inTop{0, 0};
    child.ClientToScreen(&inChild);
    top.ClientToScreen(&inTop);
    inChild.x += 5;
    inChild.y += 5;
    inTop.x += 80;
    inTop.y += 80;
    EXPECT_EQ(WindowFromPoint(inChild), &child);
    EXPECT_EQ(WindowFromPoint(inTop), &top);
    EXPECT_TRUE(platform::ui::IsOwnWindowAt(inTop));
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
    EXPECT_FALSE(platform::ui::IsOwnWindowAt(POINT{5, 5}));
    POINT p;
    EXPECT_TRUE(GetCursorPos(&p));
}
