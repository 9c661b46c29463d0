#include "ui/WindowUtility/SpinValues.h"

#include "platform/ui/Controls.h"
#include "ui/GraphUtility/GraphMath.h"

#include <climits>
#include <cmath>

namespace WindowUtility {

namespace {

constexpr int kStepsPerDecade = 90;

// m x 10^e, divided by the exact power for negative e so that 99 x 10^-2 is
// the double nearest 0.99.
double Scale(double m, int e) { return e >= 0 ? m * std::pow(10.0, e) : m / std::pow(10.0, -e); }

int RoundToInt(double x)
{
    const double r = GraphUtility::RoundHalfAway(x);
    if (!(r > INT_MIN)) // NaN too
        return INT_MIN;
    return r < INT_MAX ? static_cast<int>(r) : INT_MAX;
}

} // namespace

double LogPositionToValue(int pos)
{
    const int k = pos >= 0 ? pos / kStepsPerDecade : -((-(pos + 1)) / kStepsPerDecade) - 1;
    const int m = pos - kStepsPerDecade * k;
    return Scale(m + 10, k - 1);
}

int ValueToLogPosition(double value)
{
    if (!(value >= 1e-300))
        value = 1e-300;
    if (value > 1e300)
        value = 1e300;
    int k = static_cast<int>(std::floor(std::log10(value)));
    // log10 may land a hair off for exact powers of ten.
    double mantissa = Scale(value, 1 - k);
    if (mantissa >= 100) {
        ++k;
        mantissa = Scale(value, 1 - k);
    } else if (mantissa < 10) {
        --k;
        mantissa = Scale(value, 1 - k);
    }
    const int n = static_cast<int>(GraphUtility::RoundHalfAway(mantissa));
    return kStepsPerDecade * k + n - 10;
}

int ValueToTenths(double value) { return RoundToInt(value * 10); }

int GetSpinPos32(CWnd* spin)
{
    return spin && spin->GetSafeHwnd() ? static_cast<int>(spin->SendMessage(UDM_GETPOS32)) : 0;
}

} // namespace WindowUtility
