#include "TestSupport.h"

#include "ui/GraphUtility/DrawGraph.h"
#include "ui/GraphUtility/Palette.h"

#include <chrono>
#include <cmath>

using namespace GraphUtility;
using testing_support::Canvas;
using testing_support::Values;

namespace {

constexpr COLORREF kBlack = 0, kWhite = 0xFFFFFF, kGrey = 0xC0C0C0;

// A graph without margins on a w x h canvas: x view over the series span, y view [ylo, yhi].
struct Fixture {
    CDrawGraph g;
    Canvas cv;
    RECT client;
    Fixture(int w, int h, double ylo, double yhi) : cv(w, h, 0x123456), client{0, 0, w, h}
    {
        g.SetYRange(ylo, yhi, true);
    }
    void SetSeries(int i, const fast_stl::fast_vector<double>& s, double x0, double x1)
    {
        g.SetDataXRange(x0, x1, i, true);
        if (i == 0)
            g.SetXRange(x0, x1, true);
        g.SetSeries(i, &s);
    }
    void Draw() { g.Draw(cv.dc, client); }
};

} // namespace

TEST(DrawGraph, BackgroundWhiteOrColouredAndGreyMargins)
{
    Fixture f(200, 100, 0, 1);
    f.g.xAxis.labels = f.g.yAxis.labels = true;
    f.g.SetColorRange(0.5, 0.5, true); // equal bounds: no colour background
    f.Draw();
    RECT plot;
    f.g.GetPlotRect(plot, f.client);
    EXPECT_EQ(plot.left, GetLabelMetrics().labelWidth);
    EXPECT_EQ(plot.bottom, 100 - GetLabelMetrics().labelHeight);
    EXPECT_EQ(f.cv.At(plot.left + 5, plot.top + 5), kWhite);
    EXPECT_EQ(f.cv.At(plot.right - 1, plot.bottom - 1), kWhite);
    EXPECT_EQ(f.cv.At(0, 20), kGrey);
    EXPECT_EQ(f.cv.At(plot.left + 3, plot.bottom + 1), kGrey);

    // A linear colour range over the y view on the grey ramp: black at the bottom, white at the top.
    Fixture c(50, 52, 0, 1);
    c.g.colorScale = 1;
    c.g.palette = 3;
    c.g.SetColorRange(0, 1, true);
    c.Draw();
    EXPECT_EQ(c.cv.At(10, 51), 0x000000u);
    EXPECT_EQ(c.cv.At(10, 0), 0xFFFFFFu);
    const double v = (25 - 51.0) / (0 - 51.0);
    const int idx = ClampColorIndex(v * 255);
    EXPECT_EQ(c.cv.At(10, 25), static_cast<COLORREF>(idx) * 0x010101u);

    // A one-row plot takes the colour of the low end instead of dividing 0 by 0.
    Fixture one(30, 1, 0.25, 1);
    one.g.colorScale = 1;
    one.g.palette = 3;
    one.g.SetColorRange(0, 1, true);
    one.Draw();
    EXPECT_EQ(one.cv.At(3, 0), static_cast<COLORREF>(ClampColorIndex(0.25 * 255)) * 0x010101u);
}

TEST(DrawGraph, SparseSeriesIsAPolylineFromEdgeToEdge)
{
    // y [0, 10] on 11 rows: row = 10 - value.
    const auto s = Values({0, 10, 0});
    Fixture f(100, 11, 0, 10);
    f.SetSeries(0, s, 0, 2);
    f.g.SetXRange(0.5, 1.5, true); // one visible sample in the middle, edges halfway between samples
    f.Draw();
    EXPECT_EQ(f.cv.At(0, 5), kBlack);  // interpolated value 5 at the left edge
    EXPECT_EQ(f.cv.At(50, 0), kBlack); // the sample itself at column 49.5 -> 50
    EXPECT_EQ(f.cv.At(99, 5), kBlack); // and 5 again at the right edge
    EXPECT_EQ(f.cv.At(99, 6), kWhite); // the last stroke leaves out its end point
    EXPECT_EQ(f.cv.At(0, 0), kWhite);

    // A view between two samples: a straight line between the two interpolated values.
    const auto two = Values({0, 10});
    Fixture b(100, 11, 0, 10);
    b.SetSeries(0, two, 0, 1);
    b.g.SetXRange(0.2, 0.8, true);
    b.Draw();
    EXPECT_EQ(b.cv.At(0, 8), kBlack);
    EXPECT_EQ(b.cv.At(99, 2), kBlack);

    // Four samples over the whole view on 100 columns: columns 0, 33, 66, 99
    // (the last column is right - 1), each sample at its own row on 100 rows.
    const auto four = Values({0, 99, 0, 99});
    Fixture e(100, 100, 0, 99);
    e.SetSeries(0, four, 0, 3);
    e.Draw();
    for (int k = 0; k < 4; ++k) {
        const int column = k * 33, row = k % 2 ? 0 : 99;
        EXPECT_EQ(e.cv.At(column, row), kBlack) << "sample " << k;
    }
}

TEST(DrawGraph, DenseSeriesShowsMinMaxStrokesUnderColumnAverages)
{
    fast_stl::fast_vector<double> s(1000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (i % 2) ? 1.0 : -1.0;
    Fixture f(100, 21, -1, 1);
    f.SetSeries(0, s, 0, 999);
    f.Draw();
    for (int x : {1, 50, 98}) {
        EXPECT_EQ(f.cv.At(x, 0), 0xA0A0A0u) << x;  // stroke from the maximum ...
        EXPECT_EQ(f.cv.At(x, 20), 0xA0A0A0u) << x; // ... to the minimum
        EXPECT_EQ(f.cv.At(x, 10), kBlack) << x;    // black line through the mean 0
    }
    // Only the line without the stroke style.
    f.g.SetStyle(1);
    f.Draw();
    EXPECT_EQ(f.cv.At(50, 0), kWhite);
    EXPECT_EQ(f.cv.At(50, 10), kBlack);
    // Dots: 3 x 3 squares.
    const auto sparse = Values({0, 10, 0});
    Fixture d(100, 11, 0, 10);
    d.SetSeries(0, sparse, 0, 2);
    d.g.SetStyle(4);
    d.Draw();
    EXPECT_EQ(d.cv.Row(0, kBlack, 47, 53), "..###.");
}

TEST(DrawGraph, SecondSeriesOnlyWhenItCoversTheView)
{
    fast_stl::fast_vector<double> a(11, 5.0), b(11, 2.0);
    Fixture f(100, 11, 0, 10);
    f.SetSeries(0, a, 0, 10);
    f.SetSeries(1, b, 2, 8); // narrower than the view [0, 10]
    f.Draw();
    EXPECT_EQ(f.cv.At(50, 5), kBlack);
    EXPECT_EQ(f.cv.At(50, 8), kWhite);
    f.g.SetXRange(3, 7, true);
    f.Draw();
    EXPECT_EQ(f.cv.At(50, 8), 0xA9A9A9u);
    EXPECT_TRUE(f.g.IsSeriesDrawable(1));
    f.g.SetSeries(1, nullptr);
    EXPECT_FALSE(f.g.IsSeriesDrawable(1));
}

TEST(DrawGraph, LogarithmicYTakesMagnitudes)
{
    // y log [0.01, 1] on 101 rows: 0.1 lies on row 50; -0.1 is drawn at its magnitude; 0 at 1e-16.
    const auto s = Values({-0.1, -0.1, 0.0, 0.0});
    Fixture f(100, 101, 0.01, 1);
    f.g.yAxis.kind = 0;
    f.SetSeries(0, s, 0, 3);
    f.g.SetXRange(0, 1, true);
    f.Draw();
    EXPECT_EQ(f.cv.At(30, 50), kBlack);
    f.g.SetXRange(2, 3, true);
    f.g.InvalidateBackground();
    f.Draw();
    for (int y = 0; y < 101; ++y)
        EXPECT_EQ(f.cv.At(50, y), kWhite) << y; // the zero samples lie far below, cut by the clip
}

TEST(DrawGraph, RangesClampAndCachesAvoidRedrawing)
{
    fast_stl::fast_vector<double> s(11, 1.0);
    Fixture f(50, 20, 0, 2);
    f.SetSeries(0, s, 0, 10);
    f.g.SetXRange(-100, 100, false);
    EXPECT_EQ(f.g.xAxis.lo, 0);
    EXPECT_EQ(f.g.xAxis.hi, 10);
    f.g.SetXRange(7, 3, false);
    EXPECT_EQ(f.g.xAxis.lo, 3);
    EXPECT_EQ(f.g.xAxis.hi, 7);
    f.g.SetDataXRange(4, 6, 0, false); // the view follows into the new span
    EXPECT_EQ(f.g.xAxis.lo, 4);
    EXPECT_EQ(f.g.xAxis.hi, 6);

    f.Draw();
    const int bg = f.g.backgroundRedraws, comp = f.g.compositeRedraws;
    f.Draw();
    EXPECT_EQ(f.g.backgroundRedraws, bg);
    EXPECT_EQ(f.g.compositeRedraws, comp);
    f.g.SetSeries(0, &s); // new samples: only the series
    f.Draw();
    EXPECT_EQ(f.g.backgroundRedraws, bg);
    EXPECT_EQ(f.g.compositeRedraws, comp + 1);
    f.g.SetYRange(0, 3, false);
    f.Draw();
    EXPECT_EQ(f.g.backgroundRedraws, bg + 1);
    EXPECT_EQ(f.g.compositeRedraws, comp + 2);
    f.client = RECT{0, 0, 40, 20}; // a new size redraws both
    f.Draw();
    EXPECT_EQ(f.g.backgroundRedraws, bg + 2);
}

TEST(DrawGraph, ReferenceLinesNeedLabelsOrGrid)
{
    Fixture f(60, 21, -1, 1);
    f.g.referenceLineOn[0] = true;
    f.g.referenceLineValue[0] = 0.5; // rows 5 and 15
    f.g.referenceLineOn[1] = true;
    f.g.referenceLineValue[1] = 0.9; // rows 1 and 19 (1.0 and 19.0)
    f.Draw();
    EXPECT_EQ(f.cv.At(30, 15), kWhite);
    f.g.yAxis.grid = true;
    f.g.InvalidateBackground();
    f.Draw();
    EXPECT_EQ(f.cv.Row(15, 0x0000FF, 0, 60), std::string(60, '#'));
    EXPECT_EQ(f.cv.Row(14, 0x0000FF, 0, 60), std::string(60, '#')); // 2 pixels wide
    EXPECT_EQ(f.cv.Row(5, 0x0000FF, 0, 60), std::string(60, '#'));
    EXPECT_EQ(f.cv.Row(1, 0x0000FF, 0, 8), "#.#.#.#."); // line 1 dotted
}

TEST(DrawGraph, ExtremeZoomDoesNotOverflowOrHang)
{
    fast_stl::fast_vector<double> s(3);
    s[0] = -1e300, s[1] = 1e300, s[2] = -1e300;
    Fixture f(400, 300, -1, 1);
    f.SetSeries(0, s, 0, 2);
    f.g.SetXRange(0.5 - 2e-12, 0.5 + 2e-12, true); // usable: wider than 1e-12; the line crosses 1e300 per unit
    f.g.xAxis.labels = f.g.yAxis.labels = f.g.xAxis.grid = f.g.yAxis.grid = true;
    f.g.SetStyle(7);
    f.Draw();
    RECT plot;
    f.g.GetPlotRect(plot, f.client);
    // The line runs from far below to far above the plot and crosses it in the middle.
    bool any = false;
    for (int x = plot.left; x < plot.right; ++x)
        any |= f.cv.At(x, (plot.top + plot.bottom) / 2) == kBlack;
    EXPECT_TRUE(any);
}

TEST(DrawGraph, TextOverlayIsXoredAlignedOrScaled)
{
    WindowUtility::CTextOverlay overlay(L"録音待機中", L"Arial", 20, 5);
    Fixture f(400, 200, 0, 1);
    f.g.overlays[0] = &overlay;
    f.Draw();
    ASSERT_GT(overlay.image.size.cx, 0);
    const SIZE sz = overlay.image.size;
    ASSERT_LT(sz.cx, 400);
    const POINT origin = WindowUtility::GetAlignedOrigin(RECT{0, 0, 400, 200}, sz, 5);
    int changed = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            const COLORREF c = f.cv.At(x, y);
            if (c == kWhite)
                continue;
            ++changed;
            EXPECT_EQ(c, 0x7F7F7Fu); // white XOR grey 0x808080
            EXPECT_TRUE(x >= origin.x && x < origin.x + sz.cx && y >= origin.y && y < origin.y + sz.cy);
        }
    EXPECT_GT(changed, 0);
    // A plot smaller than the text: scaled down, aspect kept, inside the plot.
    Fixture small(60, 100, 0, 1);
    small.g.overlays[1] = &overlay;
    small.Draw();
    int inside = 0;
    const int h = 60 * sz.cy / sz.cx;
    const int top = 50 - h / 2;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 60; ++x)
            if (small.cv.At(x, y) != kWhite) {
                ++inside;
                EXPECT_TRUE(y >= top && y < top + h) << y;
            }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(WindowUtility::GetAlignedOrigin(RECT{10, 20, 110, 220}, SIZE{30, 40}, 2 | 8).x, 80);
    EXPECT_EQ(WindowUtility::GetAlignedOrigin(RECT{10, 20, 110, 220}, SIZE{30, 40}, 2 | 8).y, 180);
    EXPECT_EQ(WindowUtility::GetAlignedOrigin(RECT{10, 20, 110, 220}, SIZE{31, 41}, 5).x, 45);
}
