#include "common/DSP/WindowFunction.h"

#include <cmath>

namespace DSP {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// f(c, i, w) for c = cos(i*w), applied symmetrically.
template <typename Factor>
void ApplySymmetric(double* data, std::size_t n, Factor factor)
{
    if (n < 2)
        return; // w would divide by zero; one value is the middle
    const double w = kTwoPi / static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n / 2; ++i) {
        const double x = static_cast<double>(i) * w;
        const double f = factor(std::cos(x), x);
        data[i] *= f;
        data[n - 1 - i] *= f;
    }
}

} // namespace

void CHanningWindow::Apply(double* data, std::size_t n) const
{
    ApplySymmetric(data, n, [](double c, double) { return 0.5 - 0.5 * c; });
}

void CHammingWindow::Apply(double* data, std::size_t n) const
{
    ApplySymmetric(data, n, [](double c, double) { return 0.54 - 0.46 * c; });
}

void CBlackmanWindow::Apply(double* data, std::size_t n) const
{
    // 0.42 - 0.5 cos(x) + 0.08 cos(2x) written in powers of cos(x)
    ApplySymmetric(data, n, [](double c, double) { return (0.16 * c - 0.5) * c + 0.34; });
}

void CFlatTopWindow::Apply(double* data, std::size_t n) const
{
    ApplySymmetric(data, n, [](double c, double x) {
        const double e = 2.0 * x;
        return (0.54 - 0.46 * c) * std::sin(e) / (e - kTwoPi);
    });
}

} // namespace DSP
