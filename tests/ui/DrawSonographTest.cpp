#include "TestSupport.h"

#include "ui/GraphUtility/DrawSonograph.h"
#include "ui/GraphUtility/Palette.h"

#include <cmath>
#include <limits>

using namespace GraphUtility;
using testing_support::Canvas;
using testing_support::Values;

namespace {

// A sonograph whose colours read back as numbers: linear colour range [0, 255] on the grey ramp.
struct Sono {
    CDrawSonograph s;
    Sono(int width, int height, double dataHi, double storedLo, double storedHi, unsigned rows, unsigned kind = 1)
    {
        testing_support::EnsureApp();
        EXPECT_TRUE(s.CreateColumnImage(width, height));
        s.SetFreqDataRange(0, dataHi, true);
        s.SetFreqStoredRange(storedLo, storedHi, true);
        s.SetFreqRange(storedLo, storedHi, true);
        s.rowCount = rows;
        s.freqKind = kind;
        s.colorScale = 1;
        s.colorLo = 0;
        s.colorHi = 255;
        s.palette = 3;
    }
    // The grey level of row o of image column x.
    int Row(int x, int o) const
    {
        const auto* px = static_cast<const std::uint32_t*>(s.columnImage.bits);
        return px[static_cast<size_t>(s.columnImage.size.cy - 1 - o) * s.columnImage.size.cx + x] & 0xFF;
    }
    std::vector<int> Rows(int x, int n) const
    {
        std::vector<int> v;
        for (int o = 0; o < n; ++o)
            v.push_back(Row(x, o));
        return v;
    }
};

} // namespace

TEST(DrawSonograph, FrequencyRangesNest)
{
    testing_support::EnsureApp();
    CDrawSonograph s;
    s.SetFreqDataRange(5, 100, false);
    EXPECT_EQ(s.freqDataLo, 0);
    EXPECT_EQ(s.freqDataHi, 100);
    s.SetFreqStoredRange(1, 200, false);
    EXPECT_EQ(s.freqStoredLo, 1);
    EXPECT_EQ(s.freqStoredHi, 100);
    s.SetFreqRange(-5, 50, false);
    EXPECT_EQ(s.freqLo, 1);
    EXPECT_EQ(s.freqHi, 50);
    s.SetFreqDataRange(0, -3, false);
    EXPECT_EQ(s.freqDataLo, -3);
    EXPECT_EQ(s.freqDataHi, 0);
    EXPECT_EQ(s.freqStoredLo, 0);
    EXPECT_EQ(s.freqStoredHi, 0);
    EXPECT_EQ(s.freqHi, 0);
}

TEST(DrawSonograph, RowsTakeMeansAndInterpolateEmptyBands)
{
    struct Case {
        double storedLo;
        unsigned rows;
        std::vector<int> expect;
    } cases[] = {
        // 3 bins at 0, 5, 10 Hz valued 0, 100, 200.
        {0, 10, {0, 20, 40, 60, 80, 100, 125, 150, 175, 200}}, // rows between bins interpolated
        {2.5, 4, {75, 100, 150, 200}}, // below the first bin: from the value at the range start (50)
        {0, 1, {100}},                 // one row: the mean of all bins
    };
    for (const auto& c : cases) {
        Sono s(4, 12, 10, c.storedLo, 10, c.rows);
        s.s.AddColumn(Values({0, 100, 200}));
        EXPECT_EQ(s.Rows(0, static_cast<int>(c.rows)), c.expect) << c.storedLo << " " << c.rows;
        EXPECT_EQ(s.Row(0, c.rows), 255) << "rows above the row count keep their white";
    }
}

TEST(DrawSonograph, LogarithmicColourScale)
{
    Sono s(4, 10, 3, 0, 3, 4);
    s.s.colorScale = 0;
    s.s.colorLo = 1e-4;
    s.s.colorHi = 0.1;
    s.s.AddColumn(Values({1e-4, 0.1, 0.01, 0.0}));
    EXPECT_EQ(s.Rows(0, 4), (std::vector<int>{0, 255, 170, 0}));

    // Ranges without a usable map give entry 0 instead of NaN indexes.
    struct Bad {
        unsigned scale;
        double lo, hi;
    } bad[] = {{1, 0.5, 0.5}, {0, 0.5, 0.5}, {0, 0.0, 1.0}, {0, -1.0, 1.0}, {1, 1.0, 0.5}};
    for (const auto& b : bad) {
        Sono t(2, 10, 3, 0, 3, 4);
        t.s.colorScale = b.scale;
        t.s.colorLo = b.lo;
        t.s.colorHi = b.hi;
        t.s.AddColumn(Values({0.25, 0.5, 1.0, 2.0}));
        EXPECT_EQ(t.Rows(0, 4), (std::vector<int>{0, 0, 0, 0})) << b.scale << " " << b.lo << " " << b.hi;
    }
}

TEST(DrawSonograph, RingWrapsOverTheOldestColumn)
{
    Sono s(3, 10, 1, 0, 1, 2);
    for (int i = 1; i <= 4; ++i)
        s.s.AddColumn(Values({i * 10.0, i * 10.0}));
    EXPECT_EQ(s.s.firstColumn, 1);
    EXPECT_EQ(s.s.nextColumn, 1);
    EXPECT_EQ(s.Row(0, 0), 40); // the first column added has been overwritten
    EXPECT_EQ(s.Row(1, 0), 20);
    s.s.ClearColumns();
    EXPECT_EQ(s.s.firstColumn, -1);
    EXPECT_EQ(s.s.nextColumn, 0);
    EXPECT_EQ(s.Row(0, 0), 255);
}

TEST(DrawSonograph, NothingIsWrittenOutsideTheColumnImage)
{
    testing_support::EnsureApp();
    CDrawSonograph none; // no column image yet
    none.AddColumn(Values({1, 2, 3}));
    EXPECT_EQ(none.firstColumn, -1);
    Canvas cv(50, 30);
    none.Draw(&cv.dc, RECT{0, 0, 50, 30}); // an empty sonograph paints a white plot
    EXPECT_EQ(cv.At(25, 15), 0xFFFFFFu);

    // More rows asked for than the image is high: only the image's rows are written.
    Sono s(2, 8, 10, 0, 10, 50);
    s.s.AddColumn(Values({0, 50, 100}));
    EXPECT_EQ(s.Row(0, 0), 0);
    EXPECT_EQ(s.Row(0, 7), 100);
    // A failed replacement keeps the old image.
    EXPECT_FALSE(s.s.CreateColumnImage(0, 10));
    EXPECT_EQ(s.s.columnImage.size.cx, 2);
    EXPECT_EQ(s.s.firstColumn, 0);
}

TEST(DrawSonograph, FollowingViewShowsTheNewestColumnsAtTheRight)
{
    Sono s(200, 10, 10, 0, 10, 10);
    s.s.secondsPerColumn = 0.1;
    s.s.columnWidth = 5;
    for (int i = 0; i < 30; ++i)
        s.s.AddColumn(Values({0, 0}));
    double lo, hi;
    EXPECT_EQ(s.s.GetTimeView(500, lo, hi), 2);
    EXPECT_DOUBLE_EQ(lo, 10);
    EXPECT_DOUBLE_EQ(hi, 0);
    Canvas cv(500, 40, 0x123456);
    s.s.Draw(&cv.dc, RECT{0, 0, 500, 40});
    EXPECT_EQ(cv.At(349, 20), 0xFFFFFFu); // not yet written: blank
    EXPECT_EQ(cv.At(350, 20), 0x000000u);
    EXPECT_EQ(cv.At(499, 39), 0x000000u);
    EXPECT_EQ(cv.At(0, 0), 0xFFFFFFu);

    // Following with the right edge at t >= 0, and an explicit view.
    s.s.timeLo = s.s.timeHi = 20;
    EXPECT_EQ(s.s.GetTimeView(500, lo, hi), 1);
    EXPECT_DOUBLE_EQ(lo, 10);
    s.s.timeLo = 0;
    s.s.timeHi = 10;
    EXPECT_EQ(s.s.GetTimeView(500, lo, hi), 0);
}

TEST(DrawSonograph, TimeToPixelSnapsToColumns)
{
    testing_support::EnsureApp();
    CDrawSonograph s;
    s.timeLo = 0;
    s.timeHi = 10;
    s.secondsPerColumn = 1;
    const RECT plot{0, 0, 101, 50};
    struct Case {
        double t, px;
    } cases[] = {{3.4, 30}, {3.5, 40}, {3.6, 40}, {0, 0}, {10, 100}, {-0.4, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(s.TimeToPixel(plot, c.t), c.px) << c.t;
}

TEST(DrawSonograph, FittingBufferSizeAndVisibleRows)
{
    Sono s(10, 300, 1000, 10, 1000, 100, 0);
    const RECT rect{0, 0, 120, 200};
    const SIZE fit = s.s.GetFittingBufferSize(rect);
    EXPECT_EQ(fit.cx, 120);
    EXPECT_EQ(fit.cy, 200); // shown = stored: H rows
    // Half the stored decades shown: twice as many rows.
    s.s.SetFreqRange(10, 100, true);
    const SIZE half = s.s.GetFittingBufferSize(rect);
    ASSERT_GT(half.cy, 0);
    int first, count;
    s.s.GetVisibleRows(half.cy, first, count);
    EXPECT_EQ(count, 200);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(s.s.GetFittingBufferSize(RECT{0, 0, 0, 0}).cx, 0);
}

TEST(DrawSonograph, AxesTicksAndGridByXor)
{
    Sono s(100, 50, 10, 0, 10, 50);
    s.s.secondsPerColumn = 0.02;
    s.s.columnWidth = 1;
    s.s.timeLabels = s.s.timeGrid = true;
    s.s.freqLabels = s.s.freqGrid = true;
    s.s.InvalidateAxis();
    std::vector<TickRecord> ticks;
    s.s.tickRecord = &ticks;
    Canvas cv(400, 200, 0x123456);
    s.s.Draw(&cv.dc, RECT{0, 0, 400, 200});
    const RECT plot = s.s.GetPlotRect(RECT{0, 0, 400, 200}, true);
    // Frequency ticks 0..10 (linear rows), then time ticks: (10 - 0) seconds ... from 0 at the right edge.
    ASSERT_FALSE(ticks.empty());
    std::vector<std::wstring> labels;
    for (const auto& t : ticks)
        labels.push_back(t.label);
    EXPECT_EQ(labels.front(), L"0");
    EXPECT_NE(std::find(labels.begin(), labels.end(), L"5"), labels.end());
    // No column yet: the plot is the inverted black axis image: white, grid lines inverted.
    EXPECT_EQ(cv.At(plot.left + 3, plot.top + 3), 0xFFFFFFu);
    EXPECT_EQ(cv.At(0, 199), 0xC0C0C0u); // the corner
    // The axis image is not redrawn when nothing changed.
    const int redraws = s.s.axisRedraws;
    s.s.Draw(&cv.dc, RECT{0, 0, 400, 200});
    EXPECT_EQ(s.s.axisRedraws, redraws);
    // Columns are XORed over the black plot: a column of grey 0x40 shows 0x40 off the grid lines.
    for (int i = 0; i < 100; ++i)
        s.s.AddColumn(Values({64, 64}));
    s.s.Draw(&cv.dc, RECT{0, 0, 400, 200});
    int plain = 0;
    for (int x = plot.right - 100; x < plot.right; ++x)
        plain += cv.At(x, plot.top + 1) == 0x404040u;
    EXPECT_GT(plain, 80); // the 100 newest columns at the right, grid pixels aside

    // Negative times are not labelled in an explicit view starting below 0.
    ticks.clear();
    s.s.timeLo = -2;
    s.s.timeHi = 3;
    s.s.freqLabels = s.s.freqGrid = false;
    s.s.InvalidateAxis();
    s.s.Draw(&cv.dc, RECT{0, 0, 400, 200});
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().label, L"0");
}

TEST(DrawSonograph, LogarithmicRowMeansMatchTheGeometricMean)
{
    // Many bins per row over many decades, zeros, negatives and infinities among them:
    // each row's colour is 255 * (mean ln max(|v|, 1e-16) - ln lo) / ln(hi / lo).
    const int bins = 4000, rows = 8;
    fast_stl::fast_vector<double> spectrum(bins);
    std::uint32_t seed = 7;
    for (int i = 0; i < bins; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double mag = std::pow(10.0, -12.0 + 15.0 * (seed >> 8) / 16777216.0);
        spectrum[i] = (i % 7 == 0) ? -mag : (i % 97 == 0) ? 0.0 : mag;
    }
    spectrum[bins - 10] = std::numeric_limits<double>::infinity();
    Sono s(1, 10, bins - 1, 0, bins - 1, rows);
    s.s.colorScale = 0;
    s.s.colorLo = 1e-6;
    s.s.colorHi = 1e-2;
    s.s.AddColumn(spectrum);
    // Row j takes bins ceil(j * (bins - 1) / rows) .. below ceil((j + 1) * (bins - 1) / rows); the last includes the
    // end.
    for (int j = 0; j < rows; ++j) {
        const int from = static_cast<int>(std::ceil(j * (bins - 1.0) / rows));
        const int to = j == rows - 1 ? bins : static_cast<int>(std::ceil((j + 1) * (bins - 1.0) / rows));
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += std::log(std::max(std::fabs(spectrum[i]), 1e-16));
        const double index = 255 * (sum / (to - from) - std::log(1e-6)) / std::log(1e4);
        EXPECT_EQ(s.Row(0, j), ClampColorIndex(index)) << "row " << j << " index " << index;
    }
    EXPECT_EQ(s.Row(0, rows - 1), 255); // the infinity
}
