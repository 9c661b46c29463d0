/*
 * Computes four colour tables of 256 entries and turns numbers into colours or table positions.
 * The tables share one static array, which GetPalette has filled on first use before it returns a
 * pointer into it. Each colour channel is worked out as a real number, then rounded and limited to
 * a byte.
 */
#include "ui/GraphUtility/Palette.h"

#include <algorithm>
#include <cmath>

namespace GraphUtility {

PaletteTablesRecord PaletteTables{};

namespace {

double RoundHalfAway(double x) { return x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

int Channel(double v)
{
    // Written as a negation so that NaN also gives 0 and never reaches the integer cast.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<int>(std::clamp(RoundHalfAway(v), 0.0, 255.0));
}

// From b at x0 to e at x1, in the exact arithmetic order the tables were specified with.
double Ramp(double x, double x0, double x1, double b, double e)
{
    // The weights of both ends sum to 1: x = 1 between 0 and 4, going from 0 to 255, gives 63.75.
    const double w = 1.0 / ((x - x0) + (x1 - x));
    return (w * (x - x0)) * e + (w * (x1 - x)) * b;
}

constexpr double k1 = 0.1111111111111111;
constexpr double k3 = 0.3333333333333333;
constexpr double k5 = 0.5555555555555556;
constexpr double k7 = 0.7777777777777778;

} // namespace

int ClampColorIndex(double x)
{
    const double r = RoundHalfAway(x);
    if (!(r >= 1)) // below 1, and NaN
        return 0;
    // The limit comes before the cast, because converting a double outside the range of int is
    // undefined.
    if (r > 255)
        return 255;
    return static_cast<int>(r);
}

COLORREF RainbowColor(double x)
{
    double r, g, b;
    if (x <= k5)
        r = 0;
    else if (x < k7)
        r = Ramp(x, k5, k7, 0, 255);
    else
        r = 255;
    if (x <= k1)
        g = 0;
    else if (x < k3)
        g = Ramp(x, k1, k3, 0, 255);
    else if (x <= k7)
        g = 255;
    else
        g = Ramp(x, k7, 1.0, 255, 0);
    // The blue ramp starts at -1/9, outside the valid range, so x = 0 is already about
    // half-strength blue instead of black.
    if (x < k1)
        b = Ramp(x, -k1, k1, 0, 255);
    else if (x <= k3)
        b = 255;
    else if (x < k5)
        b = Ramp(x, k3, k5, 255, 0);
    else
        b = 0;
    return RGB(Channel(r), Channel(g), Channel(b));
}

void BuildPalettes()
{
    if (PaletteTables.built)
        return;
    COLORREF* t = PaletteTables.entries;
    for (int i = 0; i < 256; ++i) {
        const double x = i;
        // Red is 0 up to entry 131 and full from 217. Green climbs from entry 44 to 131, stays
        // full to 183 and falls to 38 at 255. Blue starts at 125, is full from 44 to 52 and gone
        // at 138. Channel cuts off what lies outside 0 to 255.
        const double red = (x - 131) * 255 / 86;
        const double green = std::min((x - 44) * 255 / 87, (255 - x) * 217 / 72 + 38);
        const double blue = std::min(x * 130 / 44 + 125, (138 - x) * 255 / 86);
        t[i] = RGB(Channel(red), Channel(green), Channel(blue));
        t[256 + i] = RainbowColor(i * 0.00392156862745098);
        // The multiplication copies one byte into all three channels: i = 1 gives 0xFEFEFE. This
        // table runs from white to black, the next from black to white.
        t[512 + i] = static_cast<COLORREF>(255 - i) * 0x010101u;
        t[768 + i] = static_cast<COLORREF>(i) * 0x010101u;
    }
    PaletteTables.built = true;
}

const COLORREF* GetPalette(int p)
{
    BuildPalettes();
    if (p < 0 || p > 3)
        p = 1;
    return PaletteTables.entries + p * 256;
}

} // namespace GraphUtility
