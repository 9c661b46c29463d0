/*
 * Designs linear-phase filters as Kaiser-windowed sinc taps and applies them to a signal in one of
 * two ways. The window supplies the degree D and the weights, and the band designs reshape a
 * low-pass result of 2D + 1 taps. ProcessSample streams through a ring of past inputs, its output
 * D samples late, while CFFTConvolver rewrites an array in place by overlap-save, its output
 * aligned with the input. The convolver needs Prepare first, then MakePiece for the pieces, then
 * Run, which overwrites inputs that neighbouring pieces still need.
 */
#include "common/DSP/FIRFilter.h"

#include "common/DSP/Correlation.h"
#include "common/DSP/FFT.h"
#include "common/DSP/WaveFormat.h"

#include <algorithm>
#include <cmath>

namespace DSP {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kOneOverPi = 0.3183098861837907;

double Horner(const double* c, std::size_t n, double z)
{
    double v = c[0];
    for (std::size_t i = 1; i < n; ++i)
        v = v * z + c[i];
    return v;
}
} // namespace

// I0 is even, so the sign of x is dropped. From 3.75 up, the growth exp(ax) / sqrt(ax) is factored
// out and the polynomial in 3.75 / ax only corrects it.
double BesselI0(double x)
{
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        static const double c[] = {0.0045813, 0.0360768, 0.2659732, 1.2067492, 3.0899424, 3.5156229, 1.0};
        const double t = x * 0.26666666666666666;
        return Horner(c, std::size(c), t * t);
    }
    static const double c[] = {0.00392377,  -0.01647633, 0.02635537, -0.02057706, 0.00916281,
                               -0.00157565, 0.00225319,  0.01328592, 0.39894228};
    return Horner(c, std::size(c), 3.75 / ax) * (std::exp(ax) / std::sqrt(ax));
}

KaiserWindow::KaiserWindow(std::uint64_t d) : degree(d)
{
    // Computed once per process; the initialisation of statics is thread-safe.
    static const double kBeta = 5.65326;
    static const double kReciprocalI0 = 1.0 / BesselI0(kBeta);
    beta = kBeta;
    reciprocalI0 = kReciprocalI0;
    values.assign(2 * d + 1, 0.0);
    values[d] = 1.0;
    const double step = d ? 1.0 / static_cast<double>(d) : 0.0;
    for (std::uint64_t i = 1; i <= d; ++i)
        values[d - i] = values[d + i] = (*this)(static_cast<double>(i) * step);
}

// x is the distance from the centre as a fraction of the half-width; beyond -1 to 1 the square
// root would get a negative argument. At the edge I0(0) = 1, which leaves the reciprocal alone.
double KaiserWindow::operator()(double x) const
{
    if (beta == 0.0 || x == 0.0)
        return 1.0;
    if (x == 1.0)
        return reciprocalI0;
    return BesselI0(beta * std::sqrt(1.0 - x * x)) * reciprocalI0;
}

void CFIRFilter::DesignLowPass(double x, const KaiserWindow& window)
{
    const std::uint64_t d = window.degree;
    taps.resize(2 * d + 1);
    // The centre tap is the limit of sin(i * w) / (pi * i) at i = 0, where the loop's formula
    // would divide by zero. For x = 0.25 the unwindowed taps are 0.5, then about 0.318, then about
    // 0.
    taps[d] = 2.0 * x;
    const double w = kTwoPi * x;
    for (std::uint64_t i = 1; i <= d; ++i)
        taps[d - i] = taps[d + i] = std::sin(static_cast<double>(i) * w) * (kOneOverPi / static_cast<double>(i));
    for (std::size_t i = 0; i < taps.size(); ++i)
        taps[i] *= window.values[i];
}

void CFIRFilter::SetSymmetricTaps(std::uint64_t d, const double* half)
{
    taps.resize(2 * d + 1);
    for (std::uint64_t i = 0; i <= d; ++i)
        taps[d - i] = taps[d + i] = half[i];
}

void CFIRFilter::Reset()
{
    ring.clear();
    position = 0;
}

double CFIRFilter::ProcessSample(double x)
{
    const std::size_t l = taps.size();
    if (l == 0)
        return x;
    // The ring takes its length from the taps only while empty, so a change in the number of taps
    // needs a Reset before the next sample.
    if (ring.empty()) {
        ring.resize(l, 0.0);
        position = 0;
    }
    ring[position] = x;
    if (++position == l)
        position = 0;
    // The oldest sample meets taps[0], and the sum is split where the ring wraps. With l = 5 and p
    // = 3, ring[3..4] take taps[0..1] and ring[0..2] take taps[2..4].
    const std::size_t p = position; // the oldest sample
    double a = 0.0;
    for (std::size_t j = 0; j < l - p; ++j)
        a += taps[j] * ring[p + j];
    double b = 0.0;
    for (std::size_t i = 0; i < p; ++i)
        b += ring[i] * taps[l - p + i];
    return b + a;
}

void CFIRFilter::ProcessBlock(std::size_t count, const double* in, double* out)
{
    if (count == 0 || !in || !out)
        return;
    if (taps.empty()) {
        if (in != out)
            std::copy_n(in, count, out);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = ProcessSample(in[i]);
}

double CFIRFilter::Flush()
{
    if (taps.empty())
        return 0.0;
    return ProcessSample(0.0);
}

namespace {
bool BandChecks(const CFIRFilter& filter, double rate, double upper, double lower)
{
    return filter.degree != 0 && rate > 1e-12 && upper >= 0.0 && lower >= 0.0 && upper >= lower && rate >= 2.0 * upper;
}

// The band designs share the low-pass prototype of half the band's width
// moved to the band's centre.
double DesignBandPrototype(CFIRFilter& filter, double rate, double upper, double lower, const KaiserWindow& window)
{
    // Turns Hz into cycles per sample and halves it. At rate 48000, a band from 1000 to 3000 gives
    // a prototype cutoff of 1000 / 48000 and a centre of 2 pi * 2000 / 48000, about 0.262 radians
    // per sample.
    const double h = 0.5 / rate;
    filter.DesignLowPass((upper - lower) * h, window);
    return ((upper + lower) * kTwoPi) * h;
}
} // namespace

bool DesignBandPass(CFIRFilter& filter, double rate, double upper, double lower, const KaiserWindow& window)
{
    if (!BandChecks(filter, rate, upper, lower))
        return false;
    const double omega = DesignBandPrototype(filter, rate, upper, lower, window);
    const std::uint64_t d = window.degree;
    auto& t = filter.taps;
    // Multiplying by 2 cos(i * omega) moves the low-pass to plus and minus the centre frequency,
    // and the 2 restores unit gain there. At i = 0 the cosine is 1.
    t[d] *= 2.0;
    for (std::uint64_t i = 1; i <= d; ++i)
        t[d - i] = t[d + i] = std::cos(static_cast<double>(i) * omega) * t[d + i] * 2.0;
    return true;
}

bool DesignBandReject(CFIRFilter& filter, double rate, double upper, double lower, const KaiserWindow& window)
{
    if (!BandChecks(filter, rate, upper, lower))
        return false;
    const double omega = DesignBandPrototype(filter, rate, upper, lower, window);
    const std::uint64_t d = window.degree;
    auto& t = filter.taps;
    // A unit impulse minus the band-pass taps: what the band-pass would keep is subtracted from
    // the signal. With upper equal to lower the prototype is all zeros and the signal passes
    // unchanged, only delayed.
    t[d] = 1.0 - 2.0 * t[d];
    for (std::uint64_t i = 1; i <= d; ++i)
        t[d - i] = t[d + i] = std::cos(static_cast<double>(i) * omega) * t[d + i] * -2.0;
    return true;
}

bool CFFTConvolver::Prepare(std::size_t n, const fast_stl::fast_vector<double>& taps)
{
    const std::size_t l = taps.size();
    if (n < 2 || l < 2)
        return false;
    const std::size_t d = l / 2;
    // 12 L per block measured fastest: smaller blocks waste more of each
    // transform on the 2D overlap, larger ones leave the cache.
    std::size_t N = static_cast<std::size_t>(CeilPowerOfTwo(12 * l));
    // A short signal fits one smaller transform. With n = 412 and l = 101, N becomes 512 and the
    // block 512 - 100 = 412, the whole signal.
    if (N - l >= n)
        N = static_cast<std::size_t>(CeilPowerOfTwo(n + l - 1));
    m_n = n;
    m_size = N;
    m_degree = d;
    // Each block yields B outputs from B + 2D inputs (D before, D after).
    m_block = N - 2 * d;
    m_kernel.resize(N);
    std::copy_n(taps.data(), l, m_kernel.data());
    std::fill(m_kernel.data() + l, m_kernel.data() + N, 0.0);
    ForwardRealFFT(m_kernel.data(), N);
    return true;
}

CFFTConvolver::Piece CFFTConvolver::MakePiece(double* x, std::size_t begin, std::size_t end) const
{
    const std::size_t d = m_degree;
    Piece p;
    p.x = x;
    p.begin = begin;
    p.end = end;
    // Inputs before the start of the signal count as zeros, and the real ones sit at the end:
    // begin = 3 and d = 5 give 0, 0, x[0], x[1], x[2].
    p.before.assign(d, 0.0);
    if (begin > 0) {
        const std::size_t k = std::min(begin, d);
        std::copy_n(x + begin - k, k, p.before.data() + d - k);
    }
    p.after.assign(x + end, x + std::min(m_n, end + d));
    return p;
}

void CFFTConvolver::Run(Piece& p) const
{
    const std::size_t N = m_size, d = m_degree, B = m_block, n = m_n;
    fast_stl::fast_vector<double> work;
    work.resize(N);
    // The D inputs before the block, saved before the previous block's
    // outputs overwrote them.
    std::vector<double>& before = p.before;
    // The forward and inverse transforms together multiply by N / 2, which this undoes.
    const double scale = 2.0 / static_cast<double>(N);
    double* x = p.x;
    for (std::size_t s = p.begin; s < p.end; s += B) {
        std::copy(before.begin(), before.end(), work.data());
        // With N = 512 and D = 50, a full block takes 50 saved inputs and 462 from s on, and
        // yields 412 outputs. A piece ending before the signal does must span whole blocks, so
        // that its last one asks p.after for at most D values.
        const std::size_t avail = std::min(N - d, n - s);
        // Inputs past the piece come from its copy: the next piece may have
        // written its outputs there already.
        const std::size_t own = std::min(avail, p.end - s);
        std::copy_n(x + s, own, work.data() + d);
        std::copy_n(p.after.data(), avail - own, work.data() + d + own);
        std::fill(work.data() + d + avail, work.data() + N, 0.0);
        // work[B + i] holds x[s + B - D + i]: the next block's leading inputs.
        std::copy_n(work.data() + B, d, before.begin());

        ForwardRealFFT(work.data(), N);
        MultiplySpectra(work.data(), m_kernel.data(), N);
        InverseRealFFT(work.data(), N);
        // Symmetric taps: the circular result at 2D + t is the centred output
        // at s + t, free of wrap-around.
        const std::size_t count = std::min(B, p.end - s);
        for (std::size_t t = 0; t < count; ++t)
            x[s + t] = scale * work[2 * d + t];
    }
}

bool ConvolveFFT(fast_stl::fast_vector<double>& channel, const fast_stl::fast_vector<double>& taps)
{
    CFFTConvolver convolver;
    if (!convolver.Prepare(channel.size(), taps))
        return false;
    auto whole = convolver.MakePiece(channel.data(), 0, channel.size());
    convolver.Run(whole);
    return true;
}

} // namespace DSP
