// Axis arithmetic shared by the graph and sonograph engines, their controls,
// the mouse operations and the cursors: usability of an axis, value <-> pixel
// maps, the visible part of an evenly spaced series, pixel-based shift and zoom.
#pragma once

#include <cstddef>
#include <cstdint>

namespace GraphUtility {

// Half away from zero: x + 0.5 truncated for positive x, x - 0.5 otherwise.
double RoundHalfAway(double x);
// A pixel coordinate from a double: rounded half away from zero and limited to
// +-kPixelLimit, so that views zoomed to 1e-12 wide never overflow an int; NaN gives 0.
constexpr double kPixelLimit = 16777216.0;
int ToPixel(double x);
// Truncation toward zero with the same limits, for positions that are floored by the engines.
int ToPixelTrunc(double x);
// ln(max(|x|, 1e-16)).
double SafeLog(double x);

// Puts lo <= hi, then limits both to [min, max] (min wins should the bounds cross).
void OrderAndLimit(double& lo, double& hi, double min, double max);
// Stores [lo, hi] when it differs from the stored range or force is set;
// true when stored, and the caller's images must then be redrawn.
bool StoreRange(double lo, double hi, double& storedLo, double& storedHi, bool force);

bool IsLinearUsable(int kind, double lo, double hi);
bool IsLogUsable(int kind, double lo, double hi);

struct ValueToPixel {
    double slope = 0, intercept = 0;
    double logScale = 0, logOffset = 0;
    bool isLog = false;

    void Set(double valueLo, double valueHi, double pixelLo, double pixelHi, bool log);
    double Map(double x) const;
};

struct PixelToValue {
    double slope = 0, intercept = 0;
    double expStep = 1, logStep = 0, logBase = 0;
    double valueLo = 0, valueHi = 0;
    bool isLog = false;

    void Set(double pixelLo, double pixelHi, double vLo, double vHi, bool log);
    double Map(double p, bool clamp) const;
};

// Another axis kind for one call of a map builder; the builder clears overrideSet after use.
struct KindOverride {
    bool overrideSet = false;
    int kind = 1;
};

struct VisibleSampleRange {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    double startFrac = 0;
    double endFrac = 0;
    double firstValue = 0;
    double lastValue = 0;
};

// n samples evenly spaced from xStart (sample 0) to xEnd (sample n - 1); the
// view should lie inside [xStart, xEnd]. n = 0 gives an empty range.
VisibleSampleRange GetVisibleSampleRange(const double* values, std::size_t n, double xStart, double xEnd, double viewLo,
                                         double viewHi);

// The view moved by delta pixels, kept inside [dataLo, dataHi]. p0 and p1 are
// the pixels of the view's two ends.
bool ShiftRangeByPixels(double dataLo, double dataHi, int delta, int p0, int p1, const ValueToPixel& toPixel,
                        const PixelToValue& toValue, bool mirrored, double& lo, double& hi);
// Zoom by 2^exponent about pixel p; the value under p stays put. No clamping.
bool ZoomRangeAtPixel(int p, int p0, int p1, const PixelToValue& toValue, bool zoomIn, double exponent, double& lo,
                      double& hi);

} // namespace GraphUtility
