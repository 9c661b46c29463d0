#include "common/DSP/WindowFunction.h"

#include <cmath>
#include <vector>

namespace DSP {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Longest window whose factors a thread keeps: its table takes n/2 values.
constexpr std::size_t kMaxTabledLength = std::size_t(1) << 17;

// f(c, i, w) for c = cos(i*w), applied symmetrically. A sonograph applies one
// window to every frame and the cosines cost more than the transform, so each
// thread keeps the factors of its last length per kind (each Factor is its
// own instantiation); they are the very values computed in place, so results
// do not depend on the table.
template <typename Factor>
void ApplySymmetric(double* data, std::size_t n, Factor factor)
{
    if (n < 2)
        return; // w would divide by zero; one value is the middle
    const double w = kTwoPi / static_cast<double>(n - 1);
    auto at = [&](std::size_t i) {
        const double x = static_cast<double>(i) * w;
        return factor(std::cos(x), x);
    };
    if (n > kMaxTabledLength) {
        for (std::size_t i = 0; i < n / 2; ++i) {
            const double f = at(i);
            data[i] *= f;
            data[n - 1 - i] *= f;
        }
        return;
    }
    thread_local std::vector<double> table;
    thread_local std::size_t tableLength = 0;
    if (tableLength != n) {
        table.resize(n / 2);
        for (std::size_t i = 0; i < n / 2; ++i)
            table[i] = at(i);
        tableLength = n;
    }
    for (std::size_t i = 0; i < n / 2; ++i) {
        data[i] *= table[i];
        data[n - 1 - i] *= table[i];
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
