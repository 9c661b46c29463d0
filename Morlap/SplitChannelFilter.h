// The frequency-domain commands on long channels. The whole channel stays one
// zero-phase circular transform over its length padded to a power of two, as
// DSP::ApplyFrequencyFilterFFT makes it; only the work is arranged so that it
// runs on several threads: radix-4 passes split the complex transform into
// leaves small enough for the built-in kernel to finish inside the caches,
// the leaves and the passes are cut into pieces that threads take as they
// come free, and the spectrum stays in that split order while its bins are
// weighted (a filter needs no natural order in between). The leaves and the
// pieces follow from the length alone: the same channel gives the same bytes
// whatever the number of threads.
#pragma once

#include "common/DSP/FrequencyFilter.h"
#include "common/DSP/IProgress.h"
#include "common/fast_stl/fast_vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace WaveUtil {

// Padded lengths from this one up take the split transform. Shorter channels,
// and every channel while FFTW is switched on (-FFTW asks for FFTW's numbers),
// go through DSP::ApplyFrequencyFilterFFT, bit for bit as before.
constexpr std::uint64_t kSplitTransformFrom = std::uint64_t{1} << 16;

// The same result as DSP::ApplyFrequencyFilterFFT within rounding. The padding
// is given back to the system afterwards, so that filtering one channel after
// another holds one channel's padding at a time.
void FilterChannel(fast_stl::fast_vector<double>& channel, DSP::CFrequencyFilter& filter, DSP::IProgress* progress);

// e^(2 pi i k / n) for 0 <= k < n, n a power of two, as the product of two
// correctly rounded values from tables of about sqrt(n) entries each: within
// an ulp or two of the exact value, and the same wherever it is asked for.
class CTwiddleTable {
public:
    explicit CTwiddleTable(std::uint64_t n);
    void At(std::uint64_t k, double& re, double& im) const
    {
        const double* c = &coarse_[2 * (k >> shift_)];
        const double* f = &fine_[2 * (k & mask_)];
        re = c[0] * f[0] - c[1] * f[1];
        im = c[0] * f[1] + c[1] * f[0];
    }

private:
    unsigned shift_;
    std::uint64_t mask_;
    std::vector<double> coarse_, fine_; // (re, im) pairs
};

// The split transform in place of n real values, n a power of two of at least
// 64 (32768 for Filter): forward gives the bins of DSP::RealDFT in split order,
// inverse takes them back to n / 2 times the values (times scale). Radix-4
// passes split the n / 2 complex points into 4^levels leaves. workers: the
// threads that take the pieces of each pass; the numbers never depend on it.
class CSplitRealTransform {
public:
    // Leaves of at most this many complex points (4 MiB) keep the kernel's
    // own passes, its bit reversal above all, within the caches.
    static constexpr std::uint64_t kLeafPoints = std::uint64_t{1} << 18;

    // One per processor the process may use, up to eight.
    static unsigned DefaultWorkers();

    explicit CSplitRealTransform(std::uint64_t n, std::uint64_t leafPoints = kLeafPoints,
                                 unsigned workers = DefaultWorkers());
    void Forward(double* data) const;
    void Inverse(double* data, double scale = 1.0) const;
    // SplitAll, Weight, CombineAll: DSP::ApplyFrequencyFilterFFT's arithmetic
    // on the split transform.
    void Filter(double* data, DSP::CFrequencyFilter& filter, double scale) const;
    // The complex transform of the n / 2 points into split order, and back
    // (unscaled, times scale).
    void SplitAll(double* data) const;
    void CombineAll(double* data, double scale) const;
    // Between the two: the real post-processing, each bin times the filter's
    // gain (prepared here for n / 2), the real pre-processing.
    void Weight(double* data, DSP::CFrequencyFilter& filter) const;
    // Offset of bin k's (cosine sum, sine sum) pair, 0 < k < n / 2; bins 0
    // and n / 2 stay at offsets 0 and 1 as in DSP::RealDFT. Each pass puts
    // bins by their lowest base-4 digit into its four quarters.
    std::uint64_t Bin(std::uint64_t k) const
    {
        std::uint64_t offset = 0, size = n_ / 2;
        for (unsigned l = 0; l < levels_; ++l) {
            size /= 4;
            offset += (k & 3) * size;
            k >>= 2;
        }
        return 2 * (offset + k);
    }
    std::uint64_t Length() const { return n_; }
    unsigned Levels() const { return levels_; }

private:
    void Split(double* data, std::uint64_t block, std::uint64_t from, std::uint64_t to) const;
    void Combine(double* data, std::uint64_t block, std::uint64_t from, std::uint64_t to, double scale) const;
    template <bool Pre>
    void RealPairs(double* data, std::uint64_t from, std::uint64_t to) const;
    void LastPassAndLeaves(double* data, int direction, double scale) const;
    void WeightChunk(double* data, const DSP::CFrequencyFilter& filter, std::uint64_t chunk, double* gains) const;

    std::uint64_t n_; // real values
    unsigned levels_; // radix-4 passes
    unsigned workers_;
    CTwiddleTable twiddles_; // over n: a block of B points steps by n / B
};

} // namespace WaveUtil
