// Natural cubic spline through samples at unit spacing, used wherever a sound
// is resampled by interpolation.
#pragma once

#include <cstdint>

#include "common/DSP/IProgress.h"

namespace WaveUtil {

// Second derivatives y2[0..n-1] of the natural cubic spline through (i, y[i]),
// n >= 2. Reports about 2 * n units of progress (steps of 8192). y and y2 must
// not overlap; y2 doubles as the sweep's scratch row, so nothing else is
// allocated for it.
void ComputeNaturalSpline(const double* y, std::uint64_t n, double* y2, DSP::IProgress* progress = nullptr);

// The spline's value between samples m and m + 1 at fraction f in [0, 1).
inline double SplineValue(const double* y, const double* y2, std::uint64_t m, double f)
{
    const double g = 1.0 - f;
    return ((f * f * f - f) * y2[m + 1] + (g * g * g - g) * y2[m]) * 0.16666666666666666 + (f * y[m + 1] + g * y[m]);
}

} // namespace WaveUtil
