#include "common/WaveUtil/Spline.h"

#include <vector>

namespace WaveUtil {

void ComputeNaturalSpline(const double* y, std::uint64_t n, double* y2, DSP::IProgress* progress, double* work)
{
    if (n < 2) {
        for (std::uint64_t i = 0; i < n; ++i)
            y2[i] = 0.0;
        return;
    }
    std::vector<double> own;
    if (!work) {
        own.resize(n - 1);
        work = own.data();
    }
    double* const u = work;
    y2[0] = 0.0;
    u[0] = 0.0;
    // The coefficients p, -0.5 / p and 1 / p do not depend on the samples and
    // become stationary after a few dozen steps; from then on the divisions
    // are skipped (the values are the same bit for bit).
    double r = 0.0;
    bool stationary = false;
    for (std::uint64_t i = 1; i + 1 < n; ++i) {
        if (!stationary) {
            const double p = 0.5 * y2[i - 1] + 2.0;
            r = 1.0 / p;
            y2[i] = -0.5 / p;
            stationary = i > 1 && y2[i] == y2[i - 1];
        } else {
            y2[i] = y2[i - 1];
        }
        u[i] = (3.0 * ((y[i + 1] - y[i]) - (y[i] - y[i - 1])) - 0.5 * u[i - 1]) * r;
        if (progress && i % 8192 == 0)
            progress->Step(8192);
    }
    if (progress)
        progress->Step(n % 8192);
    y2[n - 1] = 0.0;
    std::uint64_t done = 0;
    for (std::uint64_t k = n - 1; k-- > 0;) {
        y2[k] = y2[k] * y2[k + 1] + u[k];
        if (progress && ++done % 8192 == 0)
            progress->Step(8192);
    }
    if (progress)
        progress->Step(n % 8192);
}

} // namespace WaveUtil
