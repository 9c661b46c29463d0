#include "common/WaveUtil/Spline.h"

#include <vector>

namespace WaveUtil {

void ComputeNaturalSpline(const double* y, std::uint64_t n, double* y2, DSP::IProgress* progress)
{
    if (n < 2) {
        for (std::uint64_t i = 0; i < n; ++i)
            y2[i] = 0.0;
        return;
    }
    // y2 first holds the forward sweep's u values and is then overwritten,
    // from the end, by the second derivatives: each u[k] is read exactly once,
    // right where y2[k] goes, so no scratch row is needed. The sweep's
    // coefficients c[i] = -0.5 / p do not depend on the samples and become
    // stationary after a few dozen steps, so only their start is kept; the
    // divisions stop there (the values are the same bit for bit).
    std::vector<double> coef{0.0};
    double c = 0.0;
    double r = 0.0;
    bool stationary = false;
    double* const u = y2;
    u[0] = 0.0;
    for (std::uint64_t i = 1; i + 1 < n; ++i) {
        if (!stationary) {
            const double p = 0.5 * c + 2.0;
            r = 1.0 / p;
            const double next = -0.5 / p;
            stationary = i > 1 && next == c;
            c = next;
            if (!stationary)
                coef.push_back(c);
        }
        u[i] = (3.0 * ((y[i + 1] - y[i]) - (y[i] - y[i - 1])) - 0.5 * u[i - 1]) * r;
        if (progress && i % 8192 == 0)
            progress->Step(8192);
    }
    if (progress)
        progress->Step(n % 8192);
    y2[n - 1] = 0.0;
    // Beyond the kept start every coefficient equals the last one.
    const std::uint64_t kept = coef.size();
    std::uint64_t done = 0;
    for (std::uint64_t k = n - 1; k-- > 0;) {
        const double ck = k < kept ? coef[k] : c;
        y2[k] = ck * y2[k + 1] + u[k];
        if (progress && ++done % 8192 == 0)
            progress->Step(8192);
    }
    if (progress)
        progress->Step(n % 8192);
}

} // namespace WaveUtil
