#include "MainWindow/Graphs/ValueRanges.h"

#include <cmath>

namespace Dialog {

double RoundToSignificantDigits(double x, int digits)
{
    if (x == 0 || !std::isfinite(x))
        return 0;
    const double k = digits - 1 - std::floor(std::log10(std::fabs(x)));
    const double scale = std::pow(10.0, k);
    const double scaled = std::fabs(x) * scale;
    // Beyond double's range the value keeps as many digits as it has.
    if (!std::isfinite(scale) || !std::isfinite(scaled) || scale == 0)
        return x;
    return std::copysign(std::floor(scaled + 0.5) / scale, x);
}

} // namespace Dialog
