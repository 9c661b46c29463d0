#include "Morlap/SplitChannelFilter.h"

#include "common/DSP/FFT.h"
#include "common/DSP/FFT/RealPair.h"
#include "common/DSP/WaveFormat.h"
#include "platform/core/Memory.h"
#include "platform/core/Processor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

namespace WaveUtil {

namespace {

// Threads take the pieces of a pass as they come free. Where a piece starts
// and ends depends on the length alone, and a piece is computed the same way
// whichever thread takes it: the result is the same with any number of
// threads. work(from, to, worker) gets the piece [from, to) of [0, count) and
// the index of the thread, for scratch space of its own. A thread that cannot
// be had leaves its pieces to the others, the calling one included.
template <typename Work>
void InPieces(std::uint64_t count, std::uint64_t piece, unsigned workers, Work work)
{
    const std::uint64_t pieces = (count + piece - 1) / piece;
    std::atomic<std::uint64_t> next{0};
    auto take = [&](unsigned worker) {
        for (std::uint64_t p = next++; p < pieces; p = next++)
            work(p * piece, std::min(count, (p + 1) * piece), worker);
    };
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < workers && w < pieces; ++w) {
        try {
            threads.emplace_back(take, w);
        } catch (const std::system_error&) {
            break;
        }
    }
    take(0);
    for (auto& t : threads)
        t.join();
}

struct Complex {
    double re, im;
};
inline Complex Load(const double* p) { return {p[0], p[1]}; }
inline void Store(double* p, Complex z)
{
    p[0] = z.re;
    p[1] = z.im;
}
inline Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex operator*(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Complex operator*(Complex a, double s) { return {a.re * s, a.im * s}; }
inline Complex TimesI(Complex a) { return {-a.im, a.re}; }
inline Complex Conj(Complex a) { return {a.re, -a.im}; }
inline Complex Turn(const CTwiddleTable& table, std::uint64_t k)
{
    Complex z;
    table.At(k, z.re, z.im);
    return z;
}

// Bin pairs weighted together: enough for runs of many points in every leaf,
// few enough that the gains stay in the second-level cache.
constexpr std::uint64_t kPairChunk = 8192;
// Butterflies, or pairs of bins, per piece of a pass over the whole array:
// runs long enough to stream, enough pieces to share out.
constexpr std::uint64_t kPiece = 2048;
} // namespace

// The passes over the whole array are bound by memory more than by
// arithmetic, and on a busy machine a few threads too many cost little.
unsigned CSplitRealTransform::DefaultWorkers()
{
    static const unsigned workers = [] {
        std::uint64_t mine = 0, all = 0;
        unsigned usable = 0;
        if (!platform::GetProcessAffinity(mine, all, usable) || usable == 0)
            usable = 4;
        return std::min(usable, 8u);
    }();
    return workers;
}

CTwiddleTable::CTwiddleTable(std::uint64_t n)
{
    unsigned bits = 0;
    while ((std::uint64_t{1} << bits) < n)
        ++bits;
    shift_ = bits / 2;
    mask_ = (std::uint64_t{1} << shift_) - 1;
    // In long double, then rounded once: the angle itself carries no error
    // that double's rounding would see.
    const auto fill = [n](std::vector<double>& table, std::uint64_t count, std::uint64_t step) {
        table.resize(2 * count);
        for (std::uint64_t k = 0; k < count; ++k) {
            const long double t =
                2 * std::numbers::pi_v<long double> * static_cast<long double>(k * step) / static_cast<long double>(n);
            table[2 * k] = static_cast<double>(std::cos(t));
            table[2 * k + 1] = static_cast<double>(std::sin(t));
        }
    };
    fill(fine_, mask_ + 1, 1);
    fill(coarse_, ((n - 1) >> shift_) + 1, mask_ + 1);
}

CSplitRealTransform::CSplitRealTransform(std::uint64_t n, std::uint64_t leafPoints, unsigned workers)
    : n_(n), levels_(1), workers_(std::max(workers, 1u)), twiddles_(n)
{
    // Every leaf needs a run of points in each chunk of weighted pairs.
    while (((n_ / 2) >> (2 * levels_)) > leafPoints && (std::uint64_t{4} << (2 * levels_)) <= kPairChunk)
        ++levels_;
}

// Calls butterfly(p0, p1, p2, p3, w1, w2, w3) for the butterflies [from, to)
// of blocks of B points, counted over all blocks: p0..p3 are point j of the
// block's four quarters, w1..w3 = e^(2 pi i j r / B) for r = 1..3.
template <class Butterfly>
void ForEachButterfly(const CTwiddleTable& twiddles, std::uint64_t n, double* a, std::uint64_t block,
                      std::uint64_t from, std::uint64_t to, Butterfly&& butterfly)
{
    const std::uint64_t q = block / 4, step = n / block;
    while (from < to) {
        double* base = a + 2 * (from / q) * block;
        const std::uint64_t first = from % q, last = std::min(q, first + (to - from));
        for (std::uint64_t j = first; j < last; ++j) {
            double* p0 = base + 2 * j;
            double* p1 = p0 + 2 * q;
            double* p2 = p1 + 2 * q;
            double* p3 = p2 + 2 * q;
            const std::uint64_t k = j * step;
            butterfly(p0, p1, p2, p3, Turn(twiddles, k), Turn(twiddles, 2 * k), Turn(twiddles, 3 * k));
        }
        from += last - first;
    }
}

// Radix-4 decimation in frequency with the forward (positive) exponent:
// quarter r of a block of B points takes y_r[j] = w^(jr) sum_m x[j + mB/4] i^(mr),
// w = e^(2 pi i / B), and its transform gives the block's bins 4q + r.
void CSplitRealTransform::Split(double* a, std::uint64_t block, std::uint64_t from, std::uint64_t to) const
{
    ForEachButterfly(twiddles_, n_, a, block, from, to,
                     [](double* p0, double* p1, double* p2, double* p3, Complex w1, Complex w2, Complex w3) {
                         const Complex x0 = Load(p0), x1 = Load(p1), x2 = Load(p2), x3 = Load(p3);
                         const Complex s02 = x0 + x2, d02 = x0 - x2, s13 = x1 + x3, d13 = TimesI(x1 - x3);
                         Store(p0, s02 + s13);
                         Store(p1, (d02 + d13) * w1);
                         Store(p2, (s02 - s13) * w2);
                         Store(p3, (d02 - d13) * w3);
                     });
}

// The inverse of Split for the backward (negative) exponent, unscaled as the
// built-in backward transform is, times scale.
void CSplitRealTransform::Combine(double* a, std::uint64_t block, std::uint64_t from, std::uint64_t to,
                                  double scale) const
{
    ForEachButterfly(twiddles_, n_, a, block, from, to,
                     [scale](double* p0, double* p1, double* p2, double* p3, Complex w1, Complex w2, Complex w3) {
                         const Complex z0 = Load(p0), z1 = Load(p1) * Conj(w1), z2 = Load(p2) * Conj(w2),
                                       z3 = Load(p3) * Conj(w3);
                         const Complex s02 = z0 + z2, d02 = z0 - z2, s13 = z1 + z3, d13 = TimesI(z1 - z3);
                         Store(p0, (s02 + s13) * scale);
                         Store(p1, (d02 - d13) * scale);
                         Store(p2, (s02 - s13) * scale);
                         Store(p3, (d02 + d13) * scale);
                     });
}

// The real post-processing (Pre: pre-processing) of DSP::RealDFT between
// points k and M - k, for k in [from, to), on the split order: with
// t = 2 pi k / n, wr = (1 - sin t) / 2 and wi = cos t / 2.
template <bool Pre>
void CSplitRealTransform::RealPairs(double* a, std::uint64_t from, std::uint64_t to) const
{
    const std::uint64_t m = n_ / 2;
    for (std::uint64_t k = from; k < to; ++k) {
        const Complex w = Turn(twiddles_, k);
        DSP::FFT::RealPair<Pre>(0.5 - 0.5 * w.im, 0.5 * w.re, a + Bin(k), a + Bin(m - k));
    }
}

// The last pass and the four leaves under each of its blocks run together on
// one thread, while the block is still in the caches; the passes above it
// cover the whole array, shared out by butterflies.
void CSplitRealTransform::LastPassAndLeaves(double* a, int direction, double scale) const
{
    const std::uint64_t m = n_ / 2;
    const std::uint64_t block = m >> (2 * (levels_ - 1));
    const std::uint64_t q = block / 4;
    InPieces(m / block, 1, workers_, [&](std::uint64_t b, std::uint64_t, unsigned) {
        double* base = a + 2 * b * block;
        if (direction > 0)
            Split(a, block, b * q, (b + 1) * q);
        for (int r = 0; r < 4; ++r)
            DSP::ComplexDFT(static_cast<std::int64_t>(2 * q), direction, base + 2 * r * q);
        if (direction < 0)
            Combine(a, block, b * q, (b + 1) * q, scale);
    });
}

void CSplitRealTransform::SplitAll(double* a) const
{
    const std::uint64_t m = n_ / 2;
    for (unsigned l = 0; l + 1 < levels_; ++l) {
        const std::uint64_t block = m >> (2 * l);
        InPieces(m / 4, kPiece, workers_,
                 [&](std::uint64_t from, std::uint64_t to, unsigned) { Split(a, block, from, to); });
    }
    LastPassAndLeaves(a, 1, 1.0);
}

void CSplitRealTransform::CombineAll(double* a, double scale) const
{
    const std::uint64_t m = n_ / 2;
    LastPassAndLeaves(a, -1, levels_ == 1 ? scale : 1.0);
    for (unsigned l = levels_ - 1; l-- > 0;) {
        const std::uint64_t block = m >> (2 * l);
        const double factor = l == 0 ? scale : 1.0;
        InPieces(m / 4, kPiece, workers_,
                 [&](std::uint64_t from, std::uint64_t to, unsigned) { Combine(a, block, from, to, factor); });
    }
}

void CSplitRealTransform::Forward(double* a) const
{
    SplitAll(a);
    InPieces(n_ / 4, kPiece, workers_, [&](std::uint64_t from, std::uint64_t to, unsigned) {
        RealPairs<false>(a, std::max<std::uint64_t>(from, 1), to);
    });
    const double x = a[0] - a[1];
    a[0] += a[1];
    a[1] = x;
}

void CSplitRealTransform::Inverse(double* a, double scale) const
{
    a[1] = 0.5 * (a[0] - a[1]);
    a[0] -= a[1];
    InPieces(n_ / 4, kPiece, workers_, [&](std::uint64_t from, std::uint64_t to, unsigned) {
        RealPairs<true>(a, std::max<std::uint64_t>(from, 1), to);
    });
    CombineAll(a, scale);
}

// Bins k and M - k meet only each other in the real post- and pre-processing,
// so one pass over the pairs does both and weights the two bins in between.
// Bins k, k + P, k + 2P, ... (P leaves) lie side by side in one leaf, so a
// chunk of bins is walked leaf by leaf in runs the processor can prefetch.
// gains: room for 4 kPairChunk values.
void CSplitRealTransform::WeightChunk(double* a, const DSP::CFrequencyFilter& filter, std::uint64_t chunk,
                                      double* gains) const
{
    const std::uint64_t m = n_ / 2;
    const std::uint64_t leaves = std::uint64_t{1} << (2 * levels_);
    const std::uint64_t run = kPairChunk / leaves;
    const std::uint64_t k0 = chunk * kPairChunk;
    // The gains come from the filter's own Apply, so each bin gets the very
    // factor the whole-channel pass gives it.
    double* low = gains;
    double* high = gains + 2 * kPairChunk;
    std::fill(gains, gains + 4 * kPairChunk, 1.0);
    filter.Apply(low, kPairChunk, k0);
    filter.Apply(high, kPairChunk, m - (k0 + kPairChunk) + 1);
    for (std::uint64_t d = 0; d < leaves; ++d) {
        // Point 0 holds bins 0 and M: the caller weights it.
        const std::uint64_t first = k0 + d == 0 ? 1 : 0;
        double* pk = a + Bin(k0 + d + first * leaves);
        double* pm = a + Bin(m - (k0 + d + first * leaves));
        for (std::uint64_t r = first; r < run; ++r, pk += 2, pm -= 2) {
            const std::uint64_t i = d + r * leaves;
            const Complex w = Turn(twiddles_, k0 + i);
            const double wr = 0.5 - 0.5 * w.im, wi = 0.5 * w.re;
            double xr = pk[0] - pm[0], xi = pk[1] + pm[1];
            double yr = wr * xr - wi * xi, yi = wr * xi + wi * xr;
            const double gk = low[2 * i], gm = high[2 * (kPairChunk - 1 - i)];
            const double kr = (pk[0] - yr) * gk, ki = (pk[1] - yi) * gk;
            const double mr = (pm[0] + yr) * gm, mi = (pm[1] - yi) * gm;
            xr = kr - mr;
            xi = ki + mi;
            yr = wr * xr + wi * xi;
            yi = wr * xi - wi * xr;
            pk[0] = kr - yr;
            pk[1] = ki - yi;
            pm[0] = mr + yr;
            pm[1] = mi - yi;
        }
    }
}

void CSplitRealTransform::Weight(double* a, DSP::CFrequencyFilter& filter) const
{
    const std::uint64_t m = n_ / 2;
    filter.Prepare(m);
    // Scratch for each thread, had here where a failure can be reported.
    std::vector<double> gains(std::size_t{workers_} * 4 * kPairChunk);
    InPieces(m / 2 / kPairChunk, 1, workers_, [&](std::uint64_t chunk, std::uint64_t, unsigned worker) {
        WeightChunk(a, filter, chunk, gains.data() + std::size_t{worker} * 4 * kPairChunk);
    });
    // Bin M / 2 pairs with itself; bins 0 and M share point 0.
    double* middle = a + Bin(m / 2);
    double gain[2] = {1.0, 1.0};
    filter.Apply(gain, 1, m / 2);
    middle[0] *= gain[0];
    middle[1] *= gain[1];
    const double x = a[0] - a[1];
    a[0] = filter.Gain(a[0] + a[1], 0.0);
    a[1] = filter.Gain(x, static_cast<double>(m));
    a[1] = 0.5 * (a[0] - a[1]);
    a[0] -= a[1];
}

void CSplitRealTransform::Filter(double* a, DSP::CFrequencyFilter& filter, double scale) const
{
    SplitAll(a);
    Weight(a, filter);
    CombineAll(a, scale);
}

void FilterChannel(fast_stl::fast_vector<double>& channel, DSP::CFrequencyFilter& filter, DSP::IProgress* progress)
{
    const std::size_t n = channel.size();
    const auto N = static_cast<std::size_t>(DSP::CeilPowerOfTwo(n));
    if (n < 2 || N < kSplitTransformFrom || DSP::FFTWEnabled) {
        DSP::ApplyFrequencyFilterFFT(channel, filter, progress);
        return;
    }
    const std::uint64_t g = n / 100;
    channel.resize(N, 0.0);
    double* a = channel.data();
    const CSplitRealTransform transform(N);
    transform.SplitAll(a);
    if (progress)
        progress->Step(38 * g);
    transform.Weight(a, filter);
    if (progress)
        progress->Step(15 * g);
    // 2 / N is a power of two: scaling inside the last pass rounds nothing.
    transform.CombineAll(a, 2.0 / static_cast<double>(N));
    if (progress)
        progress->Step(38 * g);
    channel.resize(n);
    platform::ReleasePages(channel.data() + n, (channel.capacity() - n) * sizeof(double));
    if (progress)
        progress->Step(9 * g);
}

} // namespace WaveUtil
