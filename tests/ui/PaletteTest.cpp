/*
 * Checks entries of the colour tables, then the step from a double to a table entry. The second
 * test runs on palette 3, a grey ramp. Its entry i holds i in all three channels, so the colour
 * shows directly which index was chosen.
 */
#include "ui/GraphUtility/Palette.h"

#include <gtest/gtest.h>

#include <limits>

using namespace GraphUtility;

TEST(Palette, CheckEntries)
{
    struct Case {
        int palette, index, r, g, b;
    } cases[] = {
        {0, 0, 0, 0, 125},       {0, 44, 0, 0, 255},    {0, 100, 0, 164, 113},   {0, 131, 0, 255, 21},
        {0, 138, 21, 255, 0},    {0, 200, 205, 204, 0}, {0, 255, 255, 38, 0},    {1, 0, 0, 0, 128},
        {1, 8, 0, 0, 163},       {1, 66, 0, 169, 255},  {1, 85, 0, 255, 255},    {1, 86, 0, 255, 250},
        {1, 142, 1, 255, 0},     {1, 170, 127, 255, 0}, {1, 199, 255, 252, 0},   {1, 255, 255, 0, 0},
        {2, 0, 255, 255, 255},   {2, 255, 0, 0, 0},     {2, 100, 155, 155, 155}, {3, 0, 0, 0, 0},
        {3, 255, 255, 255, 255}, {3, 77, 77, 77, 77},
    };
    for (const auto& c : cases) {
        const COLORREF v = GetPalette(c.palette)[c.index];
        // COLORREF keeps red in the low byte, so the blue of the first case, 125, prints as
        // 7d0000.
        EXPECT_EQ(v, RGB(c.r, c.g, c.b)) << "palette " << c.palette << " entry " << c.index << " got " << std::hex << v;
    }
    EXPECT_TRUE(PaletteTables.built);
    EXPECT_EQ(GetPalette(7), GetPalette(1));
}

TEST(Palette, ColorMapRoundsThenLimits)
{
    BuildPalettes();
    // With 1.0 and 0.0 the input reaches the rounding unchanged. Halves go up: 254.5 gives 255,
    // where rounding to even would give 254.
    ColorMap map{1.0, 0.0, GetPalette(3)};
    struct Case {
        double v;
        int index;
    } cases[] = {
        {-5, 0},
        {0.49, 0},
        {0.5, 1},
        {0.7, 1},
        {1.0, 1},
        {127.5, 128},
        {254.4, 254},
        {254.5, 255},
        {255.4, 255},
        {1e300, 255},
        {-1e300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(map.Index(c.v), c.index) << c.v;
        EXPECT_EQ(map.Map(c.v), static_cast<COLORREF>(c.index) * 0x010101u) << c.v;
    }
}
