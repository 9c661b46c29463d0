#include "ui/GraphUtility/GraphMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace GraphUtility;

TEST(GraphMath, RoundingAndPixelConversionNeverOverflow)
{
    struct Case {
        double x;
        int px;
    } cases[] = {
        {0.5, 1},
        {-0.5, -1},
        {1.49, 1},
        {-1.5, -2},
        {2.5, 3},
        {-2.4, -2},
        {0.0, 0},
        {1e300, 16777216},
        {-1e300, -16777216},
        {std::numeric_limits<double>::infinity(), 16777216},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToPixel(c.x), c.px) << c.x;
}

TEST(GraphMath, AxisUsability)
{
    EXPECT_TRUE(IsLinearUsable(1, 0, 1));
    EXPECT_FALSE(IsLinearUsable(1, 0, 1e-12));
    EXPECT_FALSE(IsLinearUsable(0, 0, 1));
    EXPECT_TRUE(IsLogUsable(0, 1, 10));
    EXPECT_FALSE(IsLogUsable(0, 1e-12, 10));
    EXPECT_FALSE(IsLogUsable(0, 1, 1.0000000000001));
    EXPECT_FALSE(IsLogUsable(1, 1, 10));
}

TEST(GraphMath, ValueAndPixelMaps)
{
    // Linear x axis [0, 1] on plot columns 10..409, and the log axis [10, 1000] on the same.
    struct Case {
        bool log;
        double lo, hi, value, pixel;
    } cases[] = {
        {false, 0, 1, 0, 10},        {false, 0, 1, 1, 409},
        {false, 0, 1, 0.5, 209.5},   {false, -2, 2, -1, 109.75},
        {true, 10, 1000, 10, 10},    {true, 10, 1000, 100, 209.5},
        {true, 10, 1000, 1000, 409}, {true, 10, 1000, 0, 10 + (std::log(1e-16) - std::log(10)) * 399 / std::log(100)},
    };
    for (const auto& c : cases) {
        ValueToPixel v2p;
        v2p.Set(c.lo, c.hi, 10, 409, c.log);
        EXPECT_NEAR(v2p.Map(c.value), c.pixel, 1e-9) << c.value;
        PixelToValue p2v;
        p2v.Set(10, 409, c.lo, c.hi, c.log);
        if (c.value > 0 || !c.log) {
            EXPECT_NEAR(p2v.Map(c.pixel, false), c.value, 1e-9 * std::max(1.0, std::fabs(c.value)));
        }
    }
    PixelToValue p2v;
    p2v.Set(10, 409, 0, 1, false);
    EXPECT_EQ(p2v.Map(-100, true), 0.0);
    EXPECT_EQ(p2v.Map(1000, true), 1.0);
    EXPECT_LT(p2v.Map(-100, false), 0.0);
    // A y axis runs downward: lo at the bottom row, hi at the top.
    ValueToPixel y;
    y.Set(-1, 1, 99, 0, false);
    EXPECT_DOUBLE_EQ(y.Map(-1), 99);
    EXPECT_DOUBLE_EQ(y.Map(1), 0);
}

TEST(GraphMath, VisibleSampleRange)
{
    const double values[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    struct Case {
        double viewLo, viewHi;
        std::uint64_t first, count;
        double startFrac, endFrac, firstValue, lastValue;
    } cases[] = {
        {0, 10, 0, 11, 0, 0, 0, 100},               // the whole series
        {2.25, 2.75, 3, 0, 0.75, 0.75, 22.5, 27.5}, // between samples 2 and 3: nothing inside
        {2, 3, 2, 2, 0, 0, 20, 30},                 // exactly on samples
        {1.5, 8.5, 2, 7, 0.5, 0.5, 15, 85},         // both ends between samples
        {9.5, 10, 10, 1, 0.5, 0, 95, 100},          // ends at the last sample
    };
    for (const auto& c : cases) {
        // Samples at x = 0..10 (sample k at x = k).
        const auto r = GetVisibleSampleRange(values, 11, 0, 10, c.viewLo, c.viewHi);
        EXPECT_EQ(r.first, c.first) << c.viewLo;
        EXPECT_EQ(r.count, c.count) << c.viewLo;
        EXPECT_NEAR(r.startFrac, c.startFrac, 1e-12) << c.viewLo;
        EXPECT_NEAR(r.endFrac, c.endFrac, 1e-12) << c.viewLo;
        EXPECT_NEAR(r.firstValue, c.firstValue, 1e-9) << c.viewLo;
        EXPECT_NEAR(r.lastValue, c.lastValue, 1e-9) << c.viewLo;
    }
    const auto none = GetVisibleSampleRange(values, 0, 0, 10, 0, 1);
    EXPECT_EQ(none.count, 0u);
    // A view far outside the span neither overflows nor reads outside.
    const auto far = GetVisibleSampleRange(values, 11, 0, 10, -1e300, 1e300);
    EXPECT_EQ(far.first, 0u);
    EXPECT_EQ(far.count, 11u);
}

namespace {

struct AxisMaps {
    ValueToPixel toPixel;
    PixelToValue toValue;
    AxisMaps(double lo, double hi, int p0, int p1, bool log = false)
    {
        toPixel.Set(lo, hi, p0, p1, log);
        toValue.Set(p0, p1, lo, hi, log);
    }
};

} // namespace

TEST(GraphMath, ShiftRangeByPixels)
{
    // View [0, 100] on pixels 0..100 (1 value per pixel), data [0, 1000].
    AxisMaps m(0, 100, 0, 100);
    struct Case {
        int delta;
        bool mirrored;
        double lo, hi;
    } cases[] = {
        {-10, false, 0, 100}, // already at the data start: unchanged
        {10, false, 10, 110}, // moves by 10 pixels
        {0, false, 0, 100},
        {10, true, 0, 100},   // the release view (moved by -10) is held at the data start, so is its mirror
        {-10, true, -10, 90}, // the release view (+10) fits inside the data; the mirror moves by -10
    };
    for (const auto& c : cases) {
        double lo, hi;
        ASSERT_TRUE(ShiftRangeByPixels(0, 1000, c.delta, 0, 100, m.toPixel, m.toValue, c.mirrored, lo, hi));
        EXPECT_NEAR(lo, c.lo, 1e-9) << c.delta << " " << c.mirrored;
        EXPECT_NEAR(hi, c.hi, 1e-9) << c.delta << " " << c.mirrored;
    }
    // Near the data end, an unmirrored shift stops at the end.
    AxisMaps end(900, 1000, 0, 100);
    double lo, hi;
    ShiftRangeByPixels(0, 1000, 30, 0, 100, end.toPixel, end.toValue, false, lo, hi);
    EXPECT_NEAR(lo, 900, 1e-9);
    EXPECT_NEAR(hi, 1000, 1e-9);
    // A y axis runs downward (p0 is the bottom row): -10 pixels move toward higher values.
    AxisMaps y(0, 100, 100, 0);
    ShiftRangeByPixels(0, 1000, -10, 100, 0, y.toPixel, y.toValue, false, lo, hi);
    EXPECT_NEAR(lo, 10, 1e-9);
    EXPECT_NEAR(hi, 110, 1e-9);
}

TEST(GraphMath, ZoomRangeAtPixel)
{
    struct Case {
        int p;
        bool in;
        double exponent, lo, hi;
    } cases[] = {
        {50, true, 1, 25, 75},    // halves around the middle
        {50, false, 1, -50, 150}, // doubles
        {0, true, 1, 0, 50},      // the value under the pointer stays put
        {100, false, 1, -100, 100}, {50, true, 0.1, 50 - 50 / std::pow(2, 0.1), 50 + 50 / std::pow(2, 0.1)},
    };
    AxisMaps m(0, 100, 0, 100);
    for (const auto& c : cases) {
        double lo, hi;
        ASSERT_TRUE(ZoomRangeAtPixel(c.p, 0, 100, m.toValue, c.in, c.exponent, lo, hi));
        EXPECT_NEAR(lo, c.lo, 1e-9);
        EXPECT_NEAR(hi, c.hi, 1e-9);
    }
    // On a log axis [10, 1000] zooming in at the middle keeps 100 there.
    AxisMaps log(10, 1000, 0, 100, true);
    double lo, hi;
    ZoomRangeAtPixel(50, 0, 100, log.toValue, true, 1, lo, hi);
    EXPECT_NEAR(lo, 100 / std::sqrt(10.0), 1e-9);
    EXPECT_NEAR(hi, 100 * std::sqrt(10.0), 1e-9);
}
