// One step of the real post-processing (Pre: pre-processing) between n/2
// complex points and the spectrum of n real values: points pk and pm, the
// pair k and n/2 - k, with weights wr = (1 - sin t) / 2 and wi = cos t / 2,
// t = 2 pi k / n. Shared by the built-in transform and Morlap's split one.
#pragma once

namespace DSP::FFT {
// Internal linkage: the built-in transform is compiled once per instruction
// set, and each build must keep its own copy.
namespace {

template <bool Pre>
inline void RealPair(double wr, double wi, double* pk, double* pm)
{
    const double xr = pk[0] - pm[0], xi = pk[1] + pm[1];
    double yr, yi;
    if constexpr (Pre) {
        yr = wr * xr + wi * xi;
        yi = wr * xi - wi * xr;
    } else {
        yr = wr * xr - wi * xi;
        yi = wr * xi + wi * xr;
    }
    pk[0] -= yr;
    pk[1] -= yi;
    pm[0] += yr;
    pm[1] -= yi;
}

} // namespace
} // namespace DSP::FFT
