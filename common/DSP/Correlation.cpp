/*
 * Computes correlations in the caller's own vectors, which also serve as FFT work space. Both
 * functions pad with zeros to a power of two, go through the spectrum and back, cut the result to
 * the lags asked for and divide each lag by its pair count. CrossCorrelation conjugates the
 * spectrum of b before MultiplySpectra, which makes the product a correlation instead of a
 * convolution.
 */
#include "common/DSP/Correlation.h"

#include "common/DSP/FFT.h"
#include "common/DSP/WaveFormat.h"

#include <algorithm>

namespace DSP {

void MultiplySpectra(double* p, const double* q, std::size_t n)
{
    if (n < 2)
        return;
    p[0] *= q[0];
    p[1] *= q[1];
    for (std::size_t k = 2; k + 1 < n; k += 2) {
        const double re = p[k] * q[k] - p[k + 1] * q[k + 1];
        // Needs the old p[k], so both parts are computed before either is stored.
        const double im = p[k] * q[k + 1] + p[k + 1] * q[k];
        p[k] = re;
        p[k + 1] = im;
    }
}

void AutoCorrelation(fast_stl::fast_vector<double>& vector, std::size_t maxLag)
{
    const std::size_t n = vector.size();
    const std::size_t m = std::min(n, maxLag);
    if (n < 2 || m == 0) {
        vector.clear();
        return;
    }
    // Padding to n + m keeps the circular sums free of wrap-around for the
    // lags kept.
    const std::size_t N = static_cast<std::size_t>(CeilPowerOfTwo(n + m));
    vector.resize(N, 0.0);
    PowerSpectrumCosineTransform(vector.data(), N);
    vector.resize(m);
    const double half = static_cast<double>(N / 2);
    for (std::size_t i = 0; i < m; ++i)
        vector[i] /= static_cast<double>(n - i) * half;
}

void CrossCorrelation(fast_stl::fast_vector<double>& a, fast_stl::fast_vector<double>& b, std::size_t lagsA,
                      std::size_t lagsB)
{
    const std::size_t nA = a.size(), nB = b.size();
    if (nA < 2 || nB < 2) {
        a.clear();
        return;
    }
    const std::size_t pA = std::min(nA, lagsA), pB = std::min(nB, lagsB);
    const std::size_t N = static_cast<std::size_t>(CeilPowerOfTwo(std::max({nB + pA, nA + pB, std::size_t{2}})));
    a.resize(N, 0.0);
    b.resize(N, 0.0);
    ForwardRealFFT(a.data(), N);
    ForwardRealFFT(b.data(), N);
    // Imaginary parts sit in the odd slots from 3 up; slot 1 is a real value and keeps its sign.
    for (std::size_t k = 3; k < N; k += 2)
        b[k] = -b[k];
    MultiplySpectra(a.data(), b.data(), N);
    InverseRealFFT(a.data(), N);

    const double scale = 2.0 / static_cast<double>(N);
    // Negative lags -(pB - 1) ... -1 sit at the end of the circular result,
    // lag 0 at its start.
    b.clear();
    if (pB > 0) {
        // Copied before a is cut to pA, which would drop this tail. With pB = 3, slots N - 2, N -
        // 1 and 0 give lags -2, -1 and 0.
        b.insert(b.end(), a.data() + (N - pB + 1), a.data() + N);
        b.insert(b.end(), a.data(), a.data() + 1);
        for (std::size_t k = 0; k < pB; ++k) {
            const std::size_t i = pB - 1 - k; // lag -i
            b[k] *= scale / static_cast<double>(std::min(nB - i, nA));
        }
    }
    a.resize(pA);
    // The divisor is the pair count: nA = 5, nB = 3, l = 3 gives min(5, 6) - 3 = 2.
    for (std::size_t l = 0; l < pA; ++l)
        a[l] *= scale / static_cast<double>(std::min(nA, nB + l) - l);
}

} // namespace DSP
