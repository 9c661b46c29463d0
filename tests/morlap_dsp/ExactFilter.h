// The frequency-domain filter computed in long double: a radix-2 transform
// with twiddles from long double sines and cosines, and the gains the filter
// gives each bin. The rounding left is small next to double's, so it serves
// as the reference the double transforms are measured against.
#pragma once

#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

#include "common/DSP/FrequencyFilter.h"

namespace ExactFilter {

// x is padded with zeros to the next power of two; the result has x's length.
inline std::vector<double> Filtered(const std::vector<double>& x, DSP::CFrequencyFilter& filter)
{
    using Cx = std::complex<long double>;
    std::size_t N = 1;
    while (N < x.size())
        N <<= 1;
    std::vector<Cx> a(N), twiddle(N / 2);
    for (std::size_t i = 0; i < x.size(); ++i)
        a[i] = x[i];
    for (std::size_t k = 0; k < N / 2; ++k) {
        const long double t = 2 * std::numbers::pi_v<long double> * static_cast<long double>(k) / N;
        twiddle[k] = {std::cos(t), -std::sin(t)};
    }
    const auto transform = [&](bool back) {
        for (std::size_t i = 1, j = 0; i < N; ++i) {
            std::size_t bit = N >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j |= bit;
            if (i < j)
                std::swap(a[i], a[j]);
        }
        for (std::size_t len = 2; len <= N; len <<= 1)
            for (std::size_t i = 0; i < N; i += len)
                for (std::size_t j = 0; j < len / 2; ++j) {
                    const Cx w = back ? std::conj(twiddle[j * (N / len)]) : twiddle[j * (N / len)];
                    const Cx u = a[i + j], v = a[i + j + len / 2] * w;
                    a[i + j] = u + v;
                    a[i + j + len / 2] = u - v;
                }
    };
    transform(false);
    filter.Prepare(N / 2);
    std::vector<double> gains(N, 1.0);
    filter.Apply(gains.data() + 2, N / 2 - 1, 1);
    a[0] *= filter.Gain(1.0, 0.0);
    a[N / 2] *= filter.Gain(1.0, static_cast<double>(N / 2));
    for (std::size_t k = 1; k < N / 2; ++k) {
        a[k] *= gains[2 * k];
        a[N - k] *= gains[2 * k];
    }
    transform(true);
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = static_cast<double>(a[i].real() / N);
    return y;
}

} // namespace ExactFilter
