// Windows and spectra against their formulas and the defining sums.

#include <gtest/gtest.h>

#include <cmath>

#include "NaiveDFT.h"
#include "common/DSP/Spectrum.h"

using namespace dsptest;
using fast_stl::fast_vector;

namespace {

// Checks the window functions and the amplitude, phase and real/imaginary spectra against
// independently computed values. Random or known signals are windowed here by formula and
// transformed by the slow sums of NaiveDFT.h, while the same input goes through the DSP code,
// which works in place. The spectra are reached by two routes: AmplitudeSpectrum does everything
// in one call, whereas the other two forms need ApplyWindowAndFFT first and then a conversion that
// is told the number of real samples.
constexpr double kPi = 3.141592653589793;

// Gives each call under test its own copy, because the transforms overwrite their input and change
// its length.
fast_vector<double> Make(const Vec& v)
{
    fast_vector<double> f;
    f.resize(v.size(), 0.0);
    for (std::size_t i = 0; i < v.size(); ++i)
        f[i] = v[i];
    return f;
}

Vec ToVec(const fast_vector<double>& f) { return Vec(f.begin(), f.end()); }

// The textbook forms of each window at sample i of n (independent of the
// product forms the code uses).
double WindowValue(int kind, std::size_t i, std::size_t n)
{
    // x runs from 0 at the first sample to 2*pi at the last, so n must be at least 2 or this
    // divides by zero. For n = 5 and i = 1, x is pi/2 and the Hanning value 0.5.
    const double x = 2 * kPi * double(i) / double(n - 1);
    switch (kind) {
    case 0:
        return 1.0;
    case 2:
        return 0.54 - 0.46 * std::cos(x);
    case 3:
        return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
    case 4: {
        const double s = 2 * x - 2 * kPi; // sin(s)/s, s from -2pi to 0
        // s reaches 0 at the middle of an odd length, where sin(s)/s has the limit 1 but would
        // compute as 0/0.
        return (0.54 - 0.46 * std::cos(x)) * (s == 0 ? 1.0 : std::sin(s) / s);
    }
    default:
        return 0.5 - 0.5 * std::cos(x);
    }
}

// Kinds outside 0 to 4 fall to the flat top here but to Hanning in WindowValue, so callers that
// compare the two must stay within that range.
void ApplyKind(int kind, double* data, std::size_t n)
{
    switch (kind) {
    case 0:
        DSP::CRectangularWindow().Apply(data, n);
        break;
    case 1:
        DSP::CHanningWindow().Apply(data, n);
        break;
    case 2:
        DSP::CHammingWindow().Apply(data, n);
        break;
    case 3:
        DSP::CBlackmanWindow().Apply(data, n);
        break;
    default:
        DSP::CFlatTopWindow().Apply(data, n);
        break;
    }
}

TEST(WindowFunction, MatchesFormulaSymmetricallyAndLeavesOddMiddle)
{
    for (int kind = 0; kind <= 4; ++kind) {
        // Lengths come back after others: a kept table must follow the length.
        for (std::size_t n : {2u, 3u, 5u, 8u, 33u, 1000u, 33u, 8u}) {
            Vec data = RandomValues(n, 50 + n);
            const Vec before = data;
            ApplyKind(kind, data.data(), n);
            // Both ends of a pair share one factor because the windows are symmetric. For n = 5
            // the pairs are 0 and 4, 1 and 3, which leaves sample 2 to the check below.
            for (std::size_t i = 0; i < n / 2; ++i) {
                const double f = WindowValue(kind, i, n);
                // the flat top's sin(x)/x cancels near the centre: both forms round differently there
                EXPECT_NEAR(data[i], before[i] * f, 1e-12) << "kind " << kind << " n " << n << " i " << i;
                EXPECT_NEAR(data[n - 1 - i], before[n - 1 - i] * f, 1e-12) << "kind " << kind << " mirror of " << i;
            }
            if (n % 2) {
                // Every formula gives 1 at the middle, for Blackman 0.42 + 0.5 + 0.08, so the
                // sample must come back bit for bit, without a tolerance.
                EXPECT_EQ(data[n / 2], before[n / 2]) << "kind " << kind << " middle, n " << n;
            }
        }
    }
}

TEST(WindowFunction, TwoValues)
{
    const struct {
        int kind;
        double factor;
    } cases[] = {{1, 0.0}, {2, 0.08}, {3, 0.0}, {4, 0.0}, {0, 1.0}};
    // With two samples both lie on the window's edge, where x is 0 or 2*pi: Hamming leaves 0.54 -
    // 0.46 = 0.08 and Blackman 0.42 - 0.5 + 0.08 = 0.
    for (const auto& c : cases) {
        double data[2] = {0.7, -0.3};
        ApplyKind(c.kind, data, 2);
        EXPECT_NEAR(data[0], 0.7 * c.factor, 1e-16) << c.kind;
        EXPECT_NEAR(data[1], -0.3 * c.factor, 1e-16) << c.kind;
    }
}

TEST(WindowedRealFFT, FewerThanTwoSamplesGiveNothing)
{
    for (std::size_t n : {0u, 1u}) {
        fast_vector<double> v;
        v.resize(n, 1.0);
        DSP::WindowedRealFFT(v, DSP::CHanningWindow());
        EXPECT_TRUE(v.empty());
        fast_vector<double> s, phase, imag;
        s.resize(n, 1.0);
        DSP::AmplitudeSpectrum({2, 0}, s);
        EXPECT_TRUE(s.empty());
        // The outputs start with three stale values, so finding them empty shows that the calls
        // clear them even when there is nothing to convert.
        phase.resize(3, 1.0);
        imag.resize(3, 1.0);
        DSP::AmplitudePhaseSpectrum(n, s, phase);
        DSP::RealImagSpectrum(n, s, imag);
        EXPECT_TRUE(phase.empty());
        EXPECT_TRUE(imag.empty());
    }
}

TEST(WindowedRealFFT, PadsInPlaceWithZerosAfterTheWindow)
{
    // 1000 samples reserved to 1024 (as the decoders leave them): padded
    // without reallocation, window over the first 1000 only.
    const Vec x = RandomValues(1000, 9);
    fast_vector<double> v;
    // Reserving before the fill gives the block its final room; the address taken below then stays
    // valid only if padding to 1024 does not reallocate.
    v.reserve(1024);
    v.resize(1000, 0.0);
    for (std::size_t i = 0; i < 1000; ++i)
        v[i] = x[i];
    const double* block = v.data();
    DSP::WindowedRealFFT(v, DSP::CHammingWindow());
    EXPECT_EQ(v.data(), block);
    ASSERT_EQ(v.size(), 1024u);

    // The last 24 values stay zero, and the window spans 1000 samples, not 1024. Stretching it
    // over the padding would change every factor except the first.
    Vec windowed(1024, 0.0);
    for (std::size_t i = 0; i < 1000; ++i)
        windowed[i] = x[i] * WindowValue(2, i, 1000);
    EXPECT_LE(MaxAbsDiff(ToVec(v), RealForward(windowed)), 1e-11);
}

// Amplitude, phase and real/imaginary parts of a padded Hanning block against
// the defining sums, scaled by the 1000 real samples.
TEST(Spectrum, ThreeFormsMatchTheDefinitionWithRealSampleScaling)
{
    const std::size_t n = 1000, N = 1024;
    const Vec x = RandomValues(n, 11);
    Vec windowed(N, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        windowed[i] = x[i] * WindowValue(1, i, n);
    const Vec ref = RealForward(windowed);
    auto R = [&](std::size_t k) { return k == 0 ? ref[0] : k == N / 2 ? ref[1] : ref[2 * k]; };
    auto I = [&](std::size_t k) { return k == 0 || k == N / 2 ? 0.0 : ref[2 * k + 1]; };

    fast_vector<double> amp = Make(x);
    DSP::AmplitudeSpectrum({2, 1}, amp);
    fast_vector<double> ap = Make(x), phase;
    DSP::ApplyWindowAndFFT({2, 1}, ap);
    // n is the 1000 samples before padding. The size of ap can no longer tell that, as the
    // transform has already padded the block.
    DSP::AmplitudePhaseSpectrum(n, ap, phase);
    fast_vector<double> ri = Make(x), imag;
    DSP::ApplyWindowAndFFT({2, 1}, ri);
    DSP::RealImagSpectrum(n, ri, imag);

    ASSERT_EQ(amp.size(), N / 2 + 1);
    ASSERT_EQ(ap.size(), N / 2 + 1);
    ASSERT_EQ(phase.size(), N / 2 + 1);
    ASSERT_EQ(ri.size(), N / 2 + 1);
    ASSERT_EQ(imag.size(), N / 2 + 1);
    for (std::size_t k = 0; k <= N / 2; ++k) {
        const bool end = k == 0 || k == N / 2;
        // A real signal splits each inner frequency between bin k and its mirror N - k, hence the
        // factor 2; bins 0 and N/2 have no mirror. The window's own attenuation is not
        // compensated.
        const double scale = end ? 1.0 / n : 2.0 / n;
        const double a = std::hypot(R(k), I(k)) * scale;
        EXPECT_NEAR(amp[k], a, 1e-13) << k;
        // Both routes must agree exactly, not just within rounding.
        EXPECT_EQ(ap[k], amp[k]) << k;
        EXPECT_NEAR(phase[k], end ? 0.0 : std::atan2(I(k), R(k)), 1e-9) << k;
        // The end bins give a magnitude instead of a signed real part, and phase 0 with it, so a
        // negative constant reads as positive.
        EXPECT_NEAR(ri[k], end ? std::fabs(R(k)) * scale : R(k) * scale, 1e-13) << k;
        EXPECT_NEAR(imag[k], end ? 0.0 : I(k) * scale, 1e-13) << k;
    }
}

// Known signals with the rectangular window: one bin reads the amplitude.
TEST(Spectrum, PureTonesReadTheirAmplitudeOnTheirBin)
{
    // 256 is a power of two and each signal repeats within it, so there is no padding and no
    // leakage into other bins. A cosine on bin 5 sums to 128, and 128 * 2/256 gives 1.
    const std::size_t N = 256;
    struct Case {
        const char* what;
        double (*signal)(std::size_t j);
        std::size_t bin;
        double real, imag, phase;
    };
    const Case cases[] = {
        {"constant 1", [](std::size_t) { return 1.0; }, 0, 1.0, 0.0, 0.0},
        {"constant -1 gives magnitude", [](std::size_t) { return -1.0; }, 0, 1.0, 0.0, 0.0},
        {"cosine on bin 5", [](std::size_t j) { return double(CosTurn(5 * j, 256)); }, 5, 1.0, 0.0, 0.0},
        {"sine on bin 5", [](std::size_t j) { return double(SinTurn(5 * j, 256)); }, 5, 0.0, 1.0, kPi / 2},
        // The sine part comes out as -2^-47: atan2 rounds that to exactly -pi.
        {"negative cosine on bin 32", [](std::size_t j) { return -double(CosTurn(32 * j, 256)); }, 32, -1.0, 0.0, kPi},
        {"alternating", [](std::size_t j) { return j % 2 ? -1.0 : 1.0; }, N / 2, 1.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        Vec x(N);
        for (std::size_t j = 0; j < N; ++j)
            x[j] = c.signal(j);
        fast_vector<double> amp = Make(x), re = Make(x), imag, ph = Make(x), phase;
        DSP::AmplitudeSpectrum({2, 0}, amp);
        DSP::ApplyWindowAndFFT({2, 0}, re);
        DSP::RealImagSpectrum(N, re, imag);
        DSP::ApplyWindowAndFFT({2, 0}, ph);
        DSP::AmplitudePhaseSpectrum(N, ph, phase);
        for (std::size_t k = 0; k <= N / 2; ++k) {
            const bool on = k == c.bin;
            EXPECT_NEAR(amp[k], on ? 1.0 : 0.0, 1e-12) << c.what << " bin " << k;
            EXPECT_NEAR(re[k], on ? c.real : 0.0, 1e-12) << c.what << " bin " << k;
            EXPECT_NEAR(imag[k], on ? c.imag : 0.0, 1e-12) << c.what << " bin " << k;
        }
        // Phase is checked on the signal's bin alone: elsewhere both parts are rounding noise and
        // their angle means nothing.
        EXPECT_NEAR(phase[c.bin], c.phase, 1e-12) << c.what;
    }
}

TEST(Spectrum, UnknownWindowKindsActAsHanning)
{
    const Vec x = RandomValues(300, 13);
    fast_vector<double> hanning = Make(x);
    DSP::AmplitudeSpectrum({2, 1}, hanning);
    // Values on both sides of the known range 0 to 4, including the first one past it, must give
    // results identical to kind 1.
    for (int kind : {-1, 5, 7, 1000}) {
        fast_vector<double> v = Make(x);
        DSP::AmplitudeSpectrum({2, kind}, v);
        EXPECT_EQ(ToVec(v), ToVec(hanning)) << kind;
    }
}

} // namespace
