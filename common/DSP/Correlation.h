// Correlations of sample vectors through the FFT, normalised to unbiased
// estimates (each lag divided by the number of sample pairs it sums).
#pragma once

#include "common/fast_stl/fast_vector.h"

#include <cstddef>

namespace DSP {

// Replaces the n samples by the autocorrelation at lags 0 ... m - 1,
// m = min(n, maxLag): value i = (1 / (n - i)) sum_j x_j x_(j+i). Fewer than
// two samples leave the vector empty.
void AutoCorrelation(fast_stl::fast_vector<double>& vector, std::size_t maxLag);

// With pA = min(nA, lagsA) and pB = min(nB, lagsB): a receives the lags
// 0 ... pA - 1 and b the lags -(pB - 1) ... 0 in ascending order, the value
// at lag l being the mean of a_(j+l) b_j over the pairs that exist. When
// either vector has fewer than two samples, a is emptied and b left alone.
void CrossCorrelation(fast_stl::fast_vector<double>& a, fast_stl::fast_vector<double>& b, std::size_t lagsA,
                      std::size_t lagsB);

// p *= q element by element for two transforms of n values in the layout of
// ForwardRealFFT: p[0], p[1] as real numbers, then complex pairs.
void MultiplySpectra(double* p, const double* q, std::size_t n);

} // namespace DSP
