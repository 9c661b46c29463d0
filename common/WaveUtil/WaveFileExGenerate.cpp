// Test-signal generators. Every sample is computed from its own index (no
// running phase), so long signals keep their frequency exactly.
#include <cmath>
#include <ctime>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>

#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"

namespace WaveUtil {

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double TwoPi = 6.283185307179586;
constexpr double HalfPi = 1.5707963267948966;
constexpr double InvPi = 0.3183098861837907;

// A mono format for the generators; the rate must be usable as a divisor.
bool MakeGeneratorFormat(std::uint64_t samplesPerSec, std::uint64_t bits, WAVEFORMATEX& format)
{
    // Checked before the narrowing casts: a rate of 0x100000001 would otherwise become 1.
    if (samplesPerSec == 0 || samplesPerSec > 0xFFFFFFFFu || bits > 0xFFFF)
        return false;
    format = DSP::MakeWaveFormat(1, static_cast<DWORD>(samplesPerSec), static_cast<WORD>(bits));
    // The product is the byte rate, which a wave format stores in 32 bits. With 8 bytes per
    // sample, 600000000 Hz would need 4800000000 and is refused.
    if (static_cast<std::uint64_t>(format.nBlockAlign) * samplesPerSec > 0xFFFFFFFFu)
        return false;
    return DSP::IsSupportedWaveFormat(format);
}

// Coefficients for a frequency of f * r^t + c * t at t seconds, worked out once so that Phase
// needs just the sample index. Integrating that frequency gives the phase: the r term leads to W
// and q, the c term to k.
struct Sweep {
    double w; // phase step, constant and linear modes
    double k; // quadratic phase coefficient
    double q; // exponent step, exponential modes
    double W; // phase scale, exponential modes
    double g; // chirp per sample
    double f;
};

// Picks the phase formula. It becomes a template argument, so the choice is made once per signal
// and not once per sample.
enum class Mode { Constant, Linear, Exponential, Both };

// A piecewise-linear segment y = s * e + b through two end points.
struct Segment {
    double s, b;
    // The two x values must differ, as the slope divides by their distance.
    static Segment Through(double x0, double y0, double x1, double y1)
    {
        const double s = (y1 - y0) / (x1 - x0);
        return {s, y0 - s * x0};
    }
    double operator()(double e) const { return s * e + b; }
};

// Brings a phase into one period from 0 to 2 pi. Rounding down, not towards zero, makes negative
// phases work too: -pi/2 gives floor(-0.25) = -1 and so 3 pi/2. Such phases occur when r is below
// 1, since W is then negative for a positive f.
inline double ReducePhase(double theta)
{
    const double m = std::floor((theta * InvPi) * 0.5);
    return theta - m * TwoPi;
}

// Needs no reduction, the sine being periodic itself.
struct SineShape {
    double operator()(double theta) const { return std::sin(theta); }
};

// Starts at 0 like the sine and shares its peaks: 1 at pi/2, -1 at 3 pi/2. At 3 pi/4 the falling
// segment gives 0.5.
struct TriangleShape {
    Segment up = Segment::Through(0.0, 0.0, HalfPi, 1.0);
    Segment down = Segment::Through(HalfPi, 1.0, Pi + HalfPi, -1.0);
    Segment rise = Segment::Through(Pi + HalfPi, -1.0, TwoPi, 0.0);
    double operator()(double theta) const
    {
        const double e = ReducePhase(theta);
        if (e <= HalfPi)
            return up(e);
        if (e <= Pi + HalfPi)
            return down(e);
        return rise(e);
    }
};

struct SquareShape {
    double operator()(double theta) const { return ReducePhase(theta) <= Pi ? 1.0 : -1.0; }
};

// Climbs from 0 to 1 at pi, drops to -1 and climbs back to 0, so 3 pi/2 gives -0.5. The phase pi
// itself still belongs to the first segment.
struct SawtoothShape {
    Segment first = Segment::Through(0.0, 0.0, Pi, 1.0);
    Segment second = Segment::Through(Pi, -1.0, TwoPi, 0.0);
    double operator()(double theta) const
    {
        const double e = ReducePhase(theta);
        return e <= Pi ? first(e) : second(e);
    }
};

// The sawtooth with its sign turned: both segments have the negated end points.
struct ReverseSawtoothShape {
    Segment first = Segment::Through(0.0, 0.0, Pi, -1.0);
    Segment second = Segment::Through(Pi, 1.0, TwoPi, 0.0);
    double operator()(double theta) const
    {
        const double e = ReducePhase(theta);
        return e <= Pi ? first(e) : second(e);
    }
};

// One raised-cosine bump per period, centred at the reduced phase pi. The
// local frequency evaluates the sweep at the offset from the bump's centre.
template <Mode M>
struct ImpulseShape {
    // Held by reference, so the sweep must outlive the shape.
    const Sweep& sw;
    double width;
    double operator()(double theta) const
    {
        const double d = ReducePhase(theta) - Pi;
        double F;
        if constexpr (M == Mode::Constant)
            F = sw.f;
        else if constexpr (M == Mode::Linear)
            F = sw.f + d * sw.g;
        else if constexpr (M == Mode::Exponential)
            F = std::exp(d * sw.q) * sw.f;
        else
            F = std::exp(d * sw.q) * sw.f + d * sw.g;
        // In constant mode width is the bump's whole duration in seconds. At 100 Hz and width
        // 0.001 the product is 0.1, so the bump fills a tenth of the 10 ms period and the rest is
        // 0. A zero width makes u infinite or NaN; both fail the comparison below and give 0.
        const double u = d / (width * F);
        return (-Pi < u && u < Pi) ? (std::cos(u) + 1.0) * 0.5 : 0.0;
    }
};

// Phase in radians at sample index x. The constant and linear modes start at 0, the exponential
// ones at W, so an exponential sine need not begin with 0.
template <Mode M>
inline double Phase(const Sweep& sw, double x)
{
    if constexpr (M == Mode::Constant)
        return x * sw.w;
    else if constexpr (M == Mode::Linear)
        return (x * sw.k + sw.w) * x;
    else if constexpr (M == Mode::Exponential)
        return std::exp(x * sw.q) * sw.W;
    else
        return std::exp(x * sw.q) * sw.W + (x * x) * sw.k;
}

// Computes each sample from its index alone. Progress moves in blocks of 8192 with the remainder
// reported last: 20000 samples give 8192, 8192 and 3616, which add up to the total set by Prepare.
template <Mode M, class Shape>
void Fill(double* out, std::uint64_t n, const Sweep& sw, const Shape& shape, DSP::IProgress* progress)
{
    for (std::uint64_t i = 0; i < n; ++i) {
        out[i] = shape(Phase<M>(sw, static_cast<double>(i)));
        if (progress && i % 8192 == 8191)
            progress->Step(8192);
    }
    if (progress)
        progress->Step(n % 8192);
}

// Turns the mode known at run time into the template argument of Fill.
template <class Shape>
void FillMode(Mode mode, double* out, std::uint64_t n, const Sweep& sw, const Shape& shape, DSP::IProgress* progress)
{
    switch (mode) {
    case Mode::Constant:
        return Fill<Mode::Constant>(out, n, sw, shape, progress);
    case Mode::Linear:
        return Fill<Mode::Linear>(out, n, sw, shape, progress);
    case Mode::Exponential:
        return Fill<Mode::Exponential>(out, n, sw, shape, progress);
    case Mode::Both:
        return Fill<Mode::Both>(out, n, sw, shape, progress);
    }
}

Sweep MakeSweep(double f, double r, double c, std::uint64_t samplesPerSec)
{
    const double T = 1.0 / static_cast<double>(samplesPerSec);
    Sweep sw{};
    sw.w = (TwoPi * f) * T;
    sw.k = (T * T) * (Pi * c);
    sw.q = std::log(r) * T;
    // With r equal to 1 the logarithm is 0 and this value is unusable; ChooseMode then picks a
    // mode that does not read it.
    sw.W = (TwoPi * f) / std::log(r);
    sw.g = T * c;
    sw.f = f;
    return sw;
}

// The comparisons are exact on purpose of the formulas: r of exactly 1 would divide by zero in W,
// while a value just beside it takes an exponential mode.
Mode ChooseMode(double r, double c)
{
    if (r == 1.0)
        return c == 0.0 ? Mode::Constant : Mode::Linear;
    return c == 0.0 ? Mode::Exponential : Mode::Both;
}

// Shared set-up of the periodic generators. Answers false (item untouched)
// for no samples or an unusable format; true with `constant` set when the
// signal is the constant 1.0 (already filled).
// Makes the one channel of n samples. A constant signal is complete at once
// (constant set); otherwise the progress starts over n samples.
bool Prepare(CWaveFileEx& wave, double f, double r, double c, std::uint64_t n, std::uint64_t samplesPerSec,
             std::uint64_t bits, DSP::IProgress* progress, bool& constant)
{
    WAVEFORMATEX fmt{};
    if (n == 0 || !MakeGeneratorFormat(samplesPerSec, bits, fmt))
        return false;
    // The channel is built aside and swapped in together with the format, so the item's format and
    // channel count change as a pair.
    CWaveFileEx::ChannelList list(1);
    // Without chirp, a zero f or r leaves no oscillation to compute. A chirp still moves the phase
    // when f is 0, so that case is not constant.
    constant = (f == 0.0 || r == 0.0) && c == 0.0;
    list[0].resize(n, constant ? 1.0 : 0.0);
    wave.format = fmt;
    wave.channels.swap(list);
    if (!constant && progress) {
        progress->SetTotal(n);
        progress->SetPos(0);
    }
    return true;
}

} // namespace

// The type is checked before Prepare replaces the item's contents, so an unknown type leaves the
// item as it was.
bool CWaveFileEx::GeneratePulse(int type, double f, double r, double c, std::uint64_t n, std::uint64_t samplesPerSec,
                                std::uint64_t bitsPerSample, DSP::IProgress* progress)
{
    if (type < 0 || type > 4)
        return false;
    bool constant = false;
    if (!Prepare(*this, f, r, c, n, samplesPerSec, bitsPerSample, progress, constant))
        return false;
    if (constant)
        return true;
    const Sweep sw = MakeSweep(f, r, c, samplesPerSec);
    const Mode mode = ChooseMode(r, c);
    // Taken after Prepare, which swaps in a new buffer.
    double* out = channels[0].data();
    switch (type) {
    case 0:
        FillMode(mode, out, n, sw, SineShape{}, progress);
        break;
    case 1:
        FillMode(mode, out, n, sw, TriangleShape{}, progress);
        break;
    case 2:
        FillMode(mode, out, n, sw, SquareShape{}, progress);
        break;
    case 3:
        FillMode(mode, out, n, sw, SawtoothShape{}, progress);
        break;
    // This is type 4, the other values having been refused above.
    default:
        FillMode(mode, out, n, sw, ReverseSawtoothShape{}, progress);
        break;
    }
    return true;
}

// Fill and ImpulseShape must be given the same mode: one computes the phase and the other the
// local frequency of the same sweep.
bool CWaveFileEx::GenerateImpulse(double width, double f, double r, double c, std::uint64_t n,
                                  std::uint64_t samplesPerSec, std::uint64_t bitsPerSample, DSP::IProgress* progress)
{
    bool constant = false;
    if (!Prepare(*this, f, r, c, n, samplesPerSec, bitsPerSample, progress, constant))
        return false;
    if (constant)
        return true;
    const Sweep sw = MakeSweep(f, r, c, samplesPerSec);
    double* out = channels[0].data();
    switch (ChooseMode(r, c)) {
    case Mode::Constant:
        Fill<Mode::Constant>(out, n, sw, ImpulseShape<Mode::Constant>{sw, width}, progress);
        break;
    case Mode::Linear:
        Fill<Mode::Linear>(out, n, sw, ImpulseShape<Mode::Linear>{sw, width}, progress);
        break;
    case Mode::Exponential:
        Fill<Mode::Exponential>(out, n, sw, ImpulseShape<Mode::Exponential>{sw, width}, progress);
        break;
    case Mode::Both:
        Fill<Mode::Both>(out, n, sw, ImpulseShape<Mode::Both>{sw, width}, progress);
        break;
    }
    return true;
}

// The time counts in whole seconds, so two calls within one second with equal arguments give the
// same noise.
bool CWaveFileEx::GenerateWhiteNoise(double sigma, std::uint64_t n, std::uint64_t samplesPerSec,
                                     std::uint64_t bitsPerSample, DSP::IProgress* progress)
{
    return GenerateWhiteNoise(sigma, n, samplesPerSec, bitsPerSample, progress,
                              static_cast<std::uint32_t>(std::time(nullptr)));
}

// Equal seeds and arguments repeat the same samples. Refused arguments leave the item untouched,
// as both checks come before the swap.
bool CWaveFileEx::GenerateWhiteNoise(double sigma, std::uint64_t n, std::uint64_t samplesPerSec,
                                     std::uint64_t bitsPerSample, DSP::IProgress* progress, std::uint32_t seed)
{
    // Each sample is redrawn until |x| <= 1; with a huge (or non-finite,
    // or negative) sigma that loop would practically never end.
    if (!(sigma >= 0.0 && sigma <= MaxNoiseSigma))
        return false;
    WAVEFORMATEX fmt{};
    if (n == 0 || !MakeGeneratorFormat(samplesPerSec, bitsPerSample, fmt))
        return false;
    CWaveFileEx::ChannelList list(1);
    list[0].resize(n, 0.0);
    format = fmt;
    channels.swap(list);

    boost::random::mt19937 engine(seed);
    boost::random::normal_distribution<double> normal(0.0, sigma);
    if (progress) {
        progress->SetTotal(n);
        progress->SetPos(0);
    }
    double* out = channels[0].data();
    for (std::uint64_t i = 0; i < n; ++i) {
        double v = normal(engine);
        // Redrawing keeps the bell shape inside the range, where clipping would pile samples up at
        // -1 and 1. The cost grows with sigma: at the limit of 100 about 0.8 percent of the draws
        // fit, or some 125 draws per sample.
        while (std::fabs(v) > 1.0)
            v = normal(engine);
        out[i] = v;
        if (progress && i % 8192 == 8191)
            progress->Step(8192);
    }
    if (progress)
        progress->Step(n % 8192);
    return true;
}

} // namespace WaveUtil
