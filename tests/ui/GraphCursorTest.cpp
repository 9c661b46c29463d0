#include "TestSupport.h"

#include "ui/GraphUtility/GraphCursor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

using namespace GraphUtility;

namespace {

// A window with a plot at (10, 10, 90, 70); cursor values are pixels.
class CursorWindow : public CWnd, public CGraphCursorManager {
public:
    CursorWindow() : CGraphCursorManager(this) {}
    RECT plot{10, 10, 90, 70};
    RECT* GetPlotRect(RECT& out) override
    {
        out = plot;
        return &out;
    }
};

class PixelCursor : public CGraphCursor {
public:
    void ValueToPixels(double s, double w, int& p0, int& p1) override
    {
        p0 = static_cast<int>(s);
        p1 = static_cast<int>(s + w);
    }
};

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::EnsureApp();
        w.Create(nullptr, RECT{0, 0, 100, 80});
        CClientDC dc(&w);
        testing_support::FillPattern(dc, 100, 80);
        original = w.GetBackingImage().copy();
    }
    bool Unchanged() { return testing_support::SameRgb(original, w.GetBackingImage()); }
    COLORREF At(int x, int y) { return PixelToColor(w.GetBackingImage().pixel(x, y)); }
    COLORREF Was(int x, int y) { return PixelToColor(original.pixel(x, y)); }
    // Under the not-XOR black pen a drawn pixel is the inverse of what it was.
    bool Inverted(int x, int y) { return At(x, y) == (~Was(x, y) & 0xFFFFFF); }

    CursorWindow w;
    QImage original;
};

} // namespace

TEST_F(CursorTest, BandsDrawAndEraseByNotXor)
{
    PixelCursor c;
    w.AddCursor(&c);
    c.SetRange(20, 10); // columns 20..30
    EXPECT_FALSE(Unchanged());
    EXPECT_TRUE(Inverted(20, 10));
    EXPECT_TRUE(Inverted(30, 69));
    EXPECT_TRUE(Inverted(20, 40));
    EXPECT_FALSE(Inverted(25, 40));   // inside the band: untouched
    EXPECT_EQ(At(20, 9), Was(20, 9)); // clipped to the plot
    c.SetRange(40, 5);                // moved: the old outline is erased
    EXPECT_EQ(At(20, 40), Was(20, 40));
    EXPECT_TRUE(Inverted(45, 40));
    c.SetRange(40, 0); // width 0: invisible, erased
    EXPECT_TRUE(Unchanged());
    EXPECT_FALSE(c.IsVisible());

    // Three nested outlines, then erased exactly.
    c.lineStyle = 2;
    c.SetRange(30, 20);
    EXPECT_TRUE(Inverted(32, 40));
    EXPECT_FALSE(Inverted(33, 40));
    c.SetRange(0, 0);
    EXPECT_TRUE(Unchanged());
}

TEST_F(CursorTest, SinglePixelBandAndBandsOutsideThePlot)
{
    PixelCursor c;
    w.AddCursor(&c);
    c.SetRange(50, 0.5); // both ends on column 50
    for (int y = 10; y < 70; ++y)
        EXPECT_TRUE(Inverted(50, y)) << y;
    EXPECT_FALSE(Inverted(51, 40));
    EXPECT_FALSE(Inverted(49, 40));
    c.SetRange(0, 0);
    EXPECT_TRUE(Unchanged());

    c.SetRange(20, 3);
    c.SetRange(0, 5); // entirely left of the plot: nothing drawn, old outline erased
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(c.pixel0, 0);
    EXPECT_EQ(c.pixel1, 5);

    PixelCursor h; // a horizontal band across the plot width
    h.vertical = false;
    w.AddCursor(&h);
    h.SetRange(30, 2);
    EXPECT_TRUE(Inverted(10, 30));
    EXPECT_TRUE(Inverted(89, 32));
    EXPECT_FALSE(Inverted(50, 31));
    h.SetRange(30, 0);
    EXPECT_TRUE(Unchanged());
}

TEST_F(CursorTest, PointsAndColouredPens)
{
    CGraphPoint p;
    p.size = 7;
    w.AddCursor(&p);
    p.SetPoint(true, 40, 40);
    EXPECT_TRUE(Inverted(37, 37));
    EXPECT_TRUE(Inverted(43, 43));
    EXPECT_TRUE(Inverted(40, 37));
    EXPECT_FALSE(Inverted(40, 40)); // the white brush leaves the inside alone
    EXPECT_FALSE(Inverted(36, 36));
    p.SetPoint(false, 40, 40);
    EXPECT_TRUE(Unchanged());
    // With the double outline a 9 x 9 square surrounds the 7 x 7 one.
    p.doubleOutline = true;
    p.SetPoint(true, 30, 30);
    EXPECT_TRUE(Inverted(26, 26));
    EXPECT_TRUE(Inverted(34, 34));
    EXPECT_TRUE(Inverted(27, 27));
    EXPECT_FALSE(Inverted(25, 25));
    EXPECT_FALSE(Inverted(28, 28));
    p.SetPoint(false, 30, 30);
    EXPECT_TRUE(Unchanged());

    // A coloured pen: not-XOR with that colour, drawn twice leaves nothing.
    CursorTest::SetUp();
    PixelCursor c;
    c.SetColor(0x0000FF);
    w.AddCursor(&c);
    c.SetRange(60, 4);
    EXPECT_EQ(At(60, 20), ~(0x0000FFu ^ Was(60, 20)) & 0xFFFFFF);
    c.SetRange(60, 0);
    EXPECT_TRUE(Unchanged());
}

TEST_F(CursorTest, RepaintErasesCopiesAndRedraws)
{
    PixelCursor a, b;
    w.AddCursor(&a);
    w.AddCursor(&b);
    a.SetRange(20, 10);
    b.SetRange(25, 10); // overlapping bands
    const QImage shown = w.GetBackingImage().copy();
    // The repaint of a graph control: erase, copy the graph image, draw again.
    w.BeginDraw();
    w.DrawAll(false);
    EXPECT_TRUE(Unchanged());
    {
        CClientDC dc(&w);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dc, 100, 80);
        mem.SelectObject(&bmp);
        mem.BitBlt(0, 0, 100, 80, &dc, 0, 0, SRCCOPY);
        dc.BitBlt(0, 0, 100, 80, &mem, 0, 0, SRCCOPY);
    }
    w.DrawAll(true);
    w.EndDraw();
    EXPECT_TRUE(testing_support::SameRgb(shown, w.GetBackingImage()));
    // No pass when nothing is visible or the plot is empty.
    a.SetRange(0, 0);
    b.SetRange(0, 0);
    w.BeginDraw();
    EXPECT_EQ(w.drawDC, nullptr);
    w.plot = RECT{0, 0, 0, 0};
    a.SetRange(30, 3);
    EXPECT_TRUE(Unchanged());
}

namespace {

class TipWindow : public CWnd {
public:
    struct Tip : CDataTipEx {
        int asked = 0;
        RECT* GetToolRect(RECT& out) override
        {
            out = RECT{10, 10, 90, 70};
            return &out;
        }
        std::wstring* GetTipText(std::wstring& text, COLORREF& color) override
        {
            ++asked;
            text = L"f = " + std::to_wstring(asked) + L" Hz";
            color = 0x0000FF;
            return &text;
        }
    } tip;

protected:
    bool PreTranslateMessage(MSG* msg) override
    {
        tip.RelayEvent(*msg);
        return false;
    }
    bool OnNotify(WPARAM, LPARAM lParam, LRESULT*) override
    {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (info->hdr.code != TTN_GETDISPINFOW)
            return false;
        tip.OnNeedText(*info);
        return true;
    }
};

void SendMove(CWnd& w, int x, int y)
{
    QWidget* widget = w.GetWidget();
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

} // namespace

TEST(DataTip, AsksForTextOnEveryMoveWhileActive)
{
    testing_support::EnsureApp();
    TipWindow w;
    w.Create(nullptr, RECT{0, 0, 100, 80});
    ASSERT_TRUE(w.tip.Create(&w));
    EXPECT_EQ(w.tip.tip.GetDelayTime(TTDT_AUTOPOP), 32767);
    EXPECT_EQ(w.tip.tip.GetDelayTime(TTDT_INITIAL), 0);
    SendMove(w, 50, 50);
    EXPECT_EQ(w.tip.asked, 0); // inactive until toggled on
    EXPECT_FALSE(w.IsTrackingMouseLeave());

    w.tip.Activate(true);
    SendMove(w, 50, 50);
    EXPECT_TRUE(w.tip.tip.IsShown());
    EXPECT_EQ(w.tip.tip.GetShownText(), L"f = 1 Hz");
    EXPECT_EQ(w.tip.tip.GetTipTextColor(), 0x0000FFu);
    EXPECT_TRUE(w.IsTrackingMouseLeave());
    SendMove(w, 51, 50);
    EXPECT_EQ(w.tip.tipText, L"f = 2 Hz");
    SendMove(w, 51, 50); // the same point: no new text
    EXPECT_EQ(w.tip.asked, 2);
    SendMove(w, 5, 5); // outside the plot: hidden
    EXPECT_FALSE(w.tip.tip.IsShown());

    // Leaving hides the tip; coming back shows it again with a fresh text.
    SendMove(w, 50, 50);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.GetWidget(), &leave);
    EXPECT_FALSE(w.tip.tip.IsShown());
    EXPECT_TRUE(w.tip.active);
    const int before = w.tip.asked;
    SendMove(w, 50, 50);
    EXPECT_TRUE(w.tip.tip.IsShown());
    EXPECT_GT(w.tip.asked, before);

    // Toggled off: hidden at once; moves neither update nor track.
    w.tip.Activate(false);
    EXPECT_FALSE(w.tip.tip.IsShown());
    EXPECT_FALSE(w.tip.tip.IsActive());
    QApplication::sendEvent(w.GetWidget(), &leave); // clears the pending leave request
    const int asked = w.tip.asked;
    SendMove(w, 60, 60);
    EXPECT_EQ(w.tip.asked, asked);
    EXPECT_FALSE(w.IsTrackingMouseLeave());
}
