// The caption flash as the window shows it: a frame drawn inside the
// top-level window, over its children, for the time asked, then gone.
#include "TestSupport.h"

#include "platform/ui/FlashWindow.h"
#include "platform/ui/WindowCapture.h"

#include <QImage>
#include <QWidget>

using testing_support::EnsureApp;

namespace {

// Pixels on the middle of each edge, and the middle of the window.
struct Sample {
    bool edges;
    bool middle;
};

Sample Look(CWnd& top)
{
    const QImage shot = platform::ui::GrabWindowImage(&top, true);
    const COLORREF c = platform::ui::kFlashFrameColor;
    const QRgb warning = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    const int w = shot.width(), h = shot.height(), k = platform::ui::kFlashFrameWidth - 1;
    bool edges = true;
    for (const QPoint p : {QPoint(0, h / 2), QPoint(w - 1 - k, h / 2), QPoint(w / 2, k), QPoint(w / 2, h - 1)})
        edges = edges && shot.pixel(p) == warning;
    return {edges, shot.pixel(w / 2, h / 2) == warning};
}

bool PumpUntil(const std::function<bool()>& done) { return platform::ui::PumpUntil(done, 20000); }

class Painted : public CWnd {
protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        RECT r{};
        GetClientRect(&r);
        dc.FillSolidRect(r, 0xFFFFFF);
    }
};

FLASHWINFO Flash(CWnd& w, DWORD flags, DWORD ms)
{
    FLASHWINFO f;
    f.hwnd = w.GetSafeHwnd();
    f.dwFlags = flags;
    f.uCount = 1;
    f.dwTimeout = ms;
    return f;
}

TEST(FlashWindow, TheCaptionFlashIsAFrameOverTheWindowForTheTimeAsked)
{
    EnsureApp();
    CWnd top;
    ASSERT_TRUE(top.Create(nullptr, RECT{0, 0, 300, 200}));
    // A child covering all of it: the frame is drawn above the children.
    Painted child;
    ASSERT_TRUE(child.Create(&top, RECT{0, 0, 300, 200}, 7, {}, WS_CHILD | WS_VISIBLE));
    top.ShowWindow(true);
    platform::ui::PumpEvents();
    ASSERT_FALSE(Look(top).edges);

    // Asked through the child, shown on its window.
    FLASHWINFO f = Flash(child, FLASHW_CAPTION, 40);
    ASSERT_TRUE(FlashWindowEx(&f));
    const Sample shown = Look(top);
    EXPECT_TRUE(shown.edges);
    EXPECT_FALSE(shown.middle);
    // The pointer reaches the child through the frame.
    QWidget* widget = top.GetWidget();
    EXPECT_EQ(widget->childAt(1, 100), child.GetWidget());
    EXPECT_TRUE(PumpUntil([&] { return !Look(top).edges; }));

    // A long flash, stopped.
    f = Flash(top, FLASHW_CAPTION, 60000);
    ASSERT_TRUE(FlashWindowEx(&f));
    ASSERT_TRUE(Look(top).edges);
    f = Flash(top, FLASHW_STOP, 0);
    ASSERT_TRUE(FlashWindowEx(&f));
    EXPECT_FALSE(Look(top).edges);

    // The task-bar flash alone draws nothing in the window.
    f = Flash(top, FLASHW_TRAY, 60000);
    ASSERT_TRUE(FlashWindowEx(&f));
    EXPECT_FALSE(Look(top).edges);

    top.DestroyWindow();
    EXPECT_FALSE(FlashWindowEx(&f));
}

} // namespace
