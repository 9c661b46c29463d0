// Auto range: margins on linear and logarithmic scales, the visible bins of
// a spectrum, and the sonograph's column-by-column range.

#include <gtest/gtest.h>

#include "Tonvista/Analysis/AutoRange.h"

using namespace Dialog::Analysis;
using fast_stl::fast_vector;

namespace {

TEST(AutoRange, MarginsWidenOrNarrowTheRange)
{
    struct {
        double min, max, lower, upper;
        bool log;
        double wantMin, wantMax;
    } cases[] = {
        {0, 10, 0.1, 0.2, false, -1, 12}, {0, 10, -0.1, -0.1, false, 1, 9},     {5, 5, 0.5, 0.5, false, 5, 5},
        {0, 10, 0, 0, true, 0, 10},       {0.01, 1, 0.5, 0.5, true, 0.001, 10}, // two decades: one more at each end
        {0, 1, 0.5, 0.5, true, 0, 1e6}, // a floor of 1e-12 for the logarithm; the minimum stays
    };
    for (const auto& c : cases) {
        double lo = c.min, hi = c.max;
        ApplyRangeMargins(lo, hi, c.lower, c.upper, c.log);
        EXPECT_NEAR(lo, c.wantMin, 1e-9 * std::max(1.0, std::abs(c.wantMin))) << c.min << " " << c.max;
        EXPECT_NEAR(hi, c.wantMax, 1e-9 * std::max(1.0, std::abs(c.wantMax))) << c.min << " " << c.max;
    }
}

TEST(AutoRange, VisibleBinsOfTheShownFrequencies)
{
    struct {
        double lowHz, highHz, discard;
        std::uint64_t first, count;
    } cases[] = {
        {0, 22050, 0, 0, 1025},     {1000, 2000, 0, 47, 46}, {1000, 1010, 0, 46, 2}, // narrower than a bin: two bins
        {0, 22050, 0.1, 103, 819},                                                   // a tenth discarded at each end
        {22050, 22050, 0, 1024, 1},
    };
    for (const auto& c : cases) {
        const BinRange r = GetVisibleBinRange(false, c.discard, c.discard, 1025, 44100, c.lowHz, c.highHz);
        EXPECT_EQ(r.first, c.first) << c.lowHz << " " << c.highHz;
        EXPECT_EQ(r.count, c.count) << c.lowHz << " " << c.highHz;
    }
}

TEST(AutoRange, SonographRangeIsTheLoudestColumnIgnoringShortOnes)
{
    double min = 0, max = 0;
    GetDataCodomainRangeSonographListener listener(BinRange{1, 3}, 5, min, max);
    const auto feed = [&](std::initializer_list<double> v) {
        fast_vector<double> column(v.begin(), v.end());
        listener.OnColumn(column);
    };
    feed({100, 0.2, 0.5, 0.3, 100}); // bins outside 1…3 do not count
    EXPECT_EQ(min, 0.2);
    EXPECT_EQ(max, 0.5);
    feed({0, 0.1, 0.4, 0.1, 0}); // quieter: no change
    feed({0, 0.3, 0.5, 0.4, 0}); // as loud: its minimum counts
    feed({0, 9.0, 9.0, 9.0});    // a short column at the data end
    EXPECT_EQ(min, 0.3);
    EXPECT_EQ(max, 0.5);
}

} // namespace
