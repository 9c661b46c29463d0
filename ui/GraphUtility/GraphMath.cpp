/*
 * Converts between axis values and pixels, and works out visible, shifted and zoomed ranges.
 * ValueToPixel and PixelToValue are each prepared by Set for one linear or logarithmic axis and
 * then used through Map. Shift and zoom do their arithmetic in pixels and convert only the results
 * to values, so the same steps serve both kinds of axis. Set divides by the extent of the range,
 * so an axis should pass IsLinearUsable or IsLogUsable first.
 */
#include "ui/GraphUtility/GraphMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace GraphUtility {

double RoundHalfAway(double x) { return x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

int ToPixel(double x)
{
    // NaN passes through clamp unchanged, and converting it to int is undefined, so it is caught
    // first.
    if (std::isnan(x))
        return 0;
    return static_cast<int>(RoundHalfAway(std::clamp(x, -kPixelLimit, kPixelLimit)));
}

int ToPixelTrunc(double x)
{
    if (std::isnan(x))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(x, -kPixelLimit, kPixelLimit)));
}

double SafeLog(double x) { return std::log(std::max(std::fabs(x), 1e-16)); }

void OrderAndLimit(double& lo, double& hi, double min, double max)
{
    if (lo > hi)
        std::swap(lo, hi);
    lo = std::max(std::min(lo, max), min);
    hi = std::max(std::min(hi, max), min);
}

bool StoreRange(double lo, double hi, double& storedLo, double& storedHi, bool force)
{
    // The comparison is exact, so the smallest change counts. NaN equals nothing and is therefore
    // stored each time.
    if (!force && lo == storedLo && hi == storedHi)
        return false;
    storedLo = lo;
    storedHi = hi;
    return true;
}

bool IsLinearUsable(int kind, double lo, double hi) { return kind == 1 && hi - lo > 1e-12; }

// The bound on lo keeps the logarithm defined, and the ratio test keeps log(hi / lo) above zero as
// a divisor.
bool IsLogUsable(int kind, double lo, double hi) { return kind == 0 && lo > 1e-12 && hi > lo * 1.000000000001; }

void ValueToPixel::Set(double valueLo, double valueHi, double pixelLo, double pixelHi, bool log)
{
    isLog = log;
    if (!log) {
        // Values 0 to 10 on pixels 100 to 300 give slope 20 and intercept 100, so 5 maps to 200.
        // Pixels that fall as values rise just make the slope negative.
        slope = (pixelHi - pixelLo) / (valueHi - valueLo);
        intercept = pixelLo - slope * valueLo;
    } else {
        logScale = (pixelHi - pixelLo) / std::log(valueHi / valueLo);
        logOffset = pixelLo - SafeLog(valueLo) * logScale;
    }
}

double ValueToPixel::Map(double x) const
{
    if (!isLog)
        return x * slope + intercept;
    // Zero and negative values all land on the pixel of 1e-16.
    return std::log(std::max(x, 1e-16)) * logScale + logOffset;
}

void PixelToValue::Set(double pixelLo, double pixelHi, double vLo, double vHi, bool log)
{
    valueLo = vLo;
    valueHi = vHi;
    isLog = log;
    if (!log) {
        slope = (vHi - vLo) / (pixelHi - pixelLo);
        intercept = vLo - slope * pixelLo;
    } else {
        logStep = std::log(vHi / vLo) / (pixelHi - pixelLo);
        expStep = std::exp(logStep);
        // The value at pixel 0, from which Map grows exponentially. Pixels 0 to 200 for values 1
        // to 100 give logBase 1, and pixel 100 maps to 10.
        logBase = vLo * std::exp(-logStep * pixelLo);
    }
}

double PixelToValue::Map(double p, bool clamp) const
{
    double v = isLog ? std::exp(p * logStep) * logBase : p * slope + intercept;
    if (clamp) {
        v = std::min(v, valueHi);
        v = std::max(v, valueLo);
    }
    return v;
}

VisibleSampleRange GetVisibleSampleRange(const double* values, std::size_t n, double xStart, double xEnd, double viewLo,
                                         double viewHi)
{
    VisibleSampleRange r;
    if (n == 0 || !values)
        return r;
    const double span = xEnd - xStart;
    const double scale = span != 0 ? static_cast<double>(n - 1) / span : 0.0;
    // View edges become fractional sample indices. With 11 samples from 0 to 10, a view of 2.5 to
    // 7.2 gives samples 3 to 7, so first = 3, count = 5, startFrac = 0.5 and endFrac = 0.2.
    const double fLo = (viewLo - xStart) * scale;
    const double fHi = (viewHi - xStart) * scale;
    const double nd = static_cast<double>(n);
    // Positions are limited before conversion: NaN or far views must not overflow.
    double sD = std::ceil(fLo);
    // Written as a negation so that NaN also becomes 0.
    if (!(sD >= 0))
        sD = 0;
    sD = std::min(sD, nd);
    double eD = std::floor(fHi) + 1;
    if (!(eD >= 0))
        eD = 0;
    eD = std::min(eD, nd);
    const std::uint64_t s = static_cast<std::uint64_t>(sD);
    const std::uint64_t e = static_cast<std::uint64_t>(eD);
    r.count = s < e ? e - s : 0;
    // Limited to n - 1 because s reaches n when the view starts behind the last sample.
    r.first = std::min<std::uint64_t>(s, n - 1);
    r.startFrac = std::clamp(static_cast<double>(r.first) - fLo, 0.0, 1.0);
    const std::uint64_t e1 = std::max<std::uint64_t>(e, 1);
    r.endFrac = std::clamp(fHi - static_cast<double>(e1 - 1), 0.0, 1.0);
    if (std::isnan(r.startFrac))
        r.startFrac = 0;
    if (std::isnan(r.endFrac))
        r.endFrac = 0;
    // The curve's height at the view edges, interpolated towards the neighbour outside. This holds
    // even when the view falls between two samples and count is 0.
    r.firstValue = r.first == 0 ? values[0] : values[r.first] + r.startFrac * (values[r.first - 1] - values[r.first]);
    r.lastValue = e1 == n ? values[n - 1] : values[e1 - 1] + r.endFrac * (values[e1] - values[e1 - 1]);
    return r;
}

bool ShiftRangeByPixels(double dataLo, double dataHi, int delta, int p0, int p1, const ValueToPixel& toPixel,
                        const PixelToValue& toValue, bool mirrored, double& lo, double& hi)
{
    const double g = toPixel.Map(dataLo), h = toPixel.Map(dataHi);
    double l = static_cast<double>(p0) + delta, m = static_cast<double>(p1) + delta;
    const bool upward = g < h;
    if (!mirrored) {
        if ((upward && g > l) || (!upward && l > g)) {
            lo = dataLo;
            // The overshoot is added back to the other end, so the width in pixels survives. With
            // g = 0, ends 10 and 110 and delta -30, l is -20 and hi is taken at pixel 100.
            hi = toValue.Map(m - (l - g), false);
        } else if ((upward && m > h) || (!upward && h > m)) {
            lo = toValue.Map(l - (m - h), false);
            hi = dataHi;
        } else {
            lo = toValue.Map(l, false);
            hi = toValue.Map(m, false);
        }
        return true;
    }
    // The limit is tested on the opposite shift, but the result still moves by +delta. With g = 0,
    // ends 10 and 110 and delta 30, a is -20, so the move is cut to 10 and ends at 20 and 120.
    const double a = static_cast<double>(p0) - delta, b = static_cast<double>(p1) - delta;
    if ((upward && g > a) || (!upward && a > g)) {
        l += a - g;
        m += a - g;
    } else if ((upward && b > h) || (!upward && h > b)) {
        l += b - h;
        m += b - h;
    }
    lo = toValue.Map(l, false);
    hi = toValue.Map(m, false);
    return true;
}

bool ZoomRangeAtPixel(int p, int p0, int p1, const PixelToValue& toValue, bool zoomIn, double exponent, double& lo,
                      double& hi)
{
    const double f = std::pow(2.0, exponent);
    const double P = p, P0 = p0, P1 = p1;
    if (zoomIn) {
        // Both distances from p shrink by f, which keeps p at the same fraction of the view. For p
        // = 30 in 0 to 100 and f = 2 the new ends are 15 and 65; zooming out gives -30 and 170.
        lo = toValue.Map(P - (P - P0) / f, false);
        hi = toValue.Map(P + (P1 - P) / f, false);
    } else {
        lo = toValue.Map(P0 - (P - P0) * (f - 1), false);
        hi = toValue.Map(P1 + (P1 - P) * (f - 1), false);
    }
    return true;
}

} // namespace GraphUtility
