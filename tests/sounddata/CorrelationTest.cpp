// Correlations against the direct sums, and the test-signal generator
// against its formulas.
#include "common/DSP/Correlation.h"
#include "common/DSP/TestSignal.h"
#include "common/DSP/WaveFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using fast_stl::fast_vector;

namespace {

// The generator is seeded from the argument alone, so a failing case gives the same values again
// on the next run.
fast_vector<double> Random(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1, 1);
    fast_vector<double> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

fast_vector<double> Of(std::initializer_list<double> values)
{
    fast_vector<double> v;
    for (double x : values)
        v.push_back(x);
    return v;
}

// Mean of a_(j+l) b_j over the pairs that exist.
double DirectLag(const fast_vector<double>& a, const fast_vector<double>& b, long l)
{
    // Only pairs with both partners in range count, so the divisor is the overlap and not the
    // length. With a = {1, 2}, b = {1, 1} and l = -1, only j = 1, i = 0 remains and the result is
    // 1. Without any overlap this would be 0/0, a NaN; the callers below keep every lag inside the
    // overlap.
    double sum = 0;
    long pairs = 0;
    for (long j = 0; j < static_cast<long>(b.size()); ++j) {
        // Signed arithmetic lets a negative lag put i below 0, where the next test drops the pair.
        const long i = j + l;
        if (i >= 0 && i < static_cast<long>(a.size())) {
            sum += a[i] * b[j];
            ++pairs;
        }
    }
    return sum / pairs;
}

} // namespace

TEST(Correlation, SmallCasesByHand)
{
    // Lag 0 is (1 + 4 + 9) / 3, lag 1 is (2*1 + 3*2) / 2 = 4 and lag 2 is the single product 3*1.
    // The requested 10 lags are cut to the 3 that exist.
    auto x = Of({1, 2, 3});
    DSP::AutoCorrelation(x, 10);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_NEAR(x[0], 14.0 / 3, 1e-12);
    EXPECT_NEAR(x[1], 4.0, 1e-12);
    EXPECT_NEAR(x[2], 3.0, 1e-12);

    // On return a holds lags 0 and 1: (1 + 2) / 2, then 2*1. b holds the lags up to and including
    // 0, so b[0] is lag -1 with the one product 1*1, and b[1] repeats lag 0.
    auto a = Of({1, 2}), b = Of({1, 1});
    DSP::CrossCorrelation(a, b, 2, 2);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(a[0], 1.5, 1e-12);
    EXPECT_NEAR(a[1], 2.0, 1e-12);
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    EXPECT_NEAR(b[1], 1.5, 1e-12);
}

TEST(Correlation, AutoCorrelationMatchesDirectSums)
{
    struct Case {
        std::size_t n, maxLag;
    };
    // The pairs put maxLag below, at and above n, because the result length is the smaller of the
    // two.
    for (const Case c : {Case{2, 1}, Case{2, 5}, Case{5, 5}, Case{100, 7}, Case{513, 513}, Case{1000, 300}}) {
        const auto x = Random(c.n, static_cast<std::uint32_t>(c.n));
        // The correlation overwrites its argument, so x stays behind as input for the direct sums.
        auto r = x;
        DSP::AutoCorrelation(r, c.maxLag);
        ASSERT_EQ(r.size(), std::min(c.n, c.maxLag)) << c.n;
        for (std::size_t i = 0; i < r.size(); ++i)
            ASSERT_NEAR(r[i], DirectLag(x, x, static_cast<long>(i)), 1e-12) << c.n << " lag " << i;
    }
    // Fewer than two samples give an empty result, even for n = 1, where a lag 0 mean could be
    // formed.
    for (std::size_t n : {0u, 1u}) {
        auto v = Random(n, 1);
        DSP::AutoCorrelation(v, 4);
        EXPECT_TRUE(v.empty());
    }
    auto none = Random(10, 3);
    DSP::AutoCorrelation(none, 0);
    EXPECT_TRUE(none.empty());
}

TEST(Correlation, CrossCorrelationMatchesDirectSums)
{
    struct Case {
        std::size_t nA, nB, lagsA, lagsB;
    };
    // Requests run past the signal length on either side, and a request of 0 lags must empty that
    // side while the other is still filled.
    const Case cases[] = {{2, 2, 2, 2},   {100, 37, 10, 50}, {37, 100, 200, 3}, {1000, 1000, 1000, 1000},
                          {5, 300, 0, 7}, {300, 5, 9, 0},    {64, 64, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nA) + " " + std::to_string(c.nB));
        const auto a0 = Random(c.nA, 11), b0 = Random(c.nB, 12);
        auto a = a0, b = b0;
        DSP::CrossCorrelation(a, b, c.lagsA, c.lagsB);
        // Each side is cut to its own signal length: {100, 37, 10, 50} leaves 10 lags in a and 37
        // in b.
        const std::size_t pA = std::min(c.nA, c.lagsA), pB = std::min(c.nB, c.lagsB);
        ASSERT_EQ(a.size(), pA);
        ASSERT_EQ(b.size(), pB);
        for (std::size_t l = 0; l < pA; ++l)
            ASSERT_NEAR(a[l], DirectLag(a0, b0, static_cast<long>(l)), 1e-12) << "lag " << l;
        for (std::size_t k = 0; k < pB; ++k) {
            // b ends at lag 0 and runs backwards from there: with pB = 37, k = 0 is lag -36 and k
            // = 36 is lag 0.
            const long lag = static_cast<long>(k) - static_cast<long>(pB - 1);
            ASSERT_NEAR(b[k], DirectLag(a0, b0, lag), 1e-12) << "lag " << lag;
        }
    }

    // A one-sample a is too short to correlate. It is emptied, so a caller can tell from a.empty()
    // that b still holds its input and not lags.
    auto a = Of({1}), b = Of({1, 2, 3});
    DSP::CrossCorrelation(a, b, 5, 5);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.size(), 3u) << "b is left as it was";
    EXPECT_EQ(b[2], 3);
}

TEST(Correlation, MultiplySpectraLayout)
{
    // Slots 0 and 1 are two separate real values, multiplied on their own: 2*5 and 3*7. From slot
    // 2 on come (real, imaginary) pairs with the plain complex product, no conjugate: (1 + 2i)(3 -
    // i) = 5 + 5i. The last argument counts doubles, not pairs.
    double p[8] = {2, 3, 1, 2, -1, 0.5, 4, -3};
    const double q[8] = {5, 7, 3, -1, 2, 2, 0, 1};
    DSP::MultiplySpectra(p, q, 8);
    const double expected[8] = {
        10, 21, 1 * 3 - 2 * -1, 1 * -1 + 2 * 3, -1 * 2 - 0.5 * 2, -1 * 2 + 0.5 * 2, 4 * 0 - -3 * 1, 4 * 1 + -3 * 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(p[i], expected[i]) << i;
}

TEST(GenerateSweep, SignalsFollowTheirFormulas)
{
    struct Case {
        double f0, ratio, chirp;
        std::uint64_t samples;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {0, 1, 0, 16, 8000},           // constant 1.0
        {440, 0, 0, 16, 8000},         // ratio 0 without chirp: constant too
        {1000, 1, 0, 100, 8000},       // sine
        {100, 1, 500, 3000000, 48000}, // linear chirp, long: the phase is not accumulated
        {20, 2.0, 0, 400000, 44100},   // exponential chirp
        {20, 1.5, 30, 200000, 8000},   // exponential plus linear term
        {0, 3.0, 100, 1000, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.f0) + " " + std::to_string(c.ratio) + " " + std::to_string(c.chirp));
        WAVEFORMATEX format{};
        // Three channels go in so that the size check proves the output is cut to one.
        std::vector<fast_vector<double>> channels(3);
        ASSERT_TRUE(DSP::GenerateSweep(c.f0, c.ratio, c.chirp, c.samples, c.rate, 16, format, channels));
        ASSERT_EQ(channels.size(), 1u);
        ASSERT_EQ(channels[0].size(), c.samples);
        const WAVEFORMATEX want = DSP::MakeWaveFormat(1, c.rate, 16);
        EXPECT_EQ(std::memcmp(&format, &want, sizeof want), 0);
        // With no chirp and a zero frequency or ratio the signal is the constant 1.0, not the sine
        // of a zero phase, which would be silence.
        const bool constant = (c.f0 == 0 || c.ratio == 0) && c.chirp == 0;
        // The stride keeps the long cases to about a thousand checks: 3000000 samples give a step
        // of 3010, while 16 samples are all checked.
        for (std::uint64_t i = 0; i < c.samples; i += 1 + c.samples / 997) {
            // Time comes from the index each time, so the reference gathers no rounding error. In
            // the long linear chirp t reaches 62.5 s and the phase millions of radians.
            const long double t = static_cast<long double>(i) / c.rate;
            const long double pi = std::numbers::pi_v<long double>;
            // The derivative over 2 pi is chirp * t, so chirp is in Hz per second: 500 adds 500 Hz
            // after one second.
            long double phase = pi * c.chirp * t * t;
            // A ratio of 1 needs its own branch because log(1) = 0 would be the divisor below.
            // Otherwise the frequency is f0 * ratio^t, and the phase is its integral, which starts
            // at 2 pi f0 / log(ratio) and not at 0.
            if (c.ratio == 1)
                phase += 2 * pi * c.f0 * t;
            else if (!constant)
                phase += 2 * pi * c.f0 * std::pow(static_cast<long double>(c.ratio), t) /
                         std::log(static_cast<long double>(c.ratio));
            const double expected = constant ? 1.0 : static_cast<double>(std::sin(phase));
            ASSERT_NEAR(channels[0][i], expected, 1e-6) << i;
        }
    }
    WAVEFORMATEX format{};
    std::vector<fast_vector<double>> channels;
    // 1000 Hz at 8000 samples per second is an eighth of a turn per sample, so the phases are 0,
    // pi/4 and pi/2.
    ASSERT_TRUE(DSP::GenerateSweep(1000, 1, 0, 3, 8000, 8, format, channels));
    EXPECT_NEAR(channels[0][0], 0, 1e-15);
    EXPECT_NEAR(channels[0][1], std::sin(std::numbers::pi / 4), 1e-15);
    EXPECT_NEAR(channels[0][2], 1, 1e-15);
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
}

TEST(GenerateSweep, RefusesWhatItCannotMake)
{
    struct Case {
        double f0, ratio, chirp;
        std::uint64_t samples;
        std::uint32_t rate;
        unsigned bits;
    };
    const Case cases[] = {
        {440, 1, 0, 0, 8000, 16},  // no samples
        {440, 1, 0, 8, 8000, 24},  // unsupported width
        {440, 1, 0, 8, 0, 16},     // no rate
        {440, -2, 0, 8, 8000, 16}, // no exponential sweep for a negative ratio
        {0, 0, 5, 8, 8000, 16},    // nor for ratio 0 with a chirp
    };
    for (const auto& c : cases) {
        WAVEFORMATEX format{};
        // The 7 and the two channels are markers: a refused call must leave both outputs as they
        // were.
        format.nChannels = 7;
        std::vector<fast_vector<double>> channels(2);
        EXPECT_FALSE(DSP::GenerateSweep(c.f0, c.ratio, c.chirp, c.samples, c.rate, c.bits, format, channels));
        EXPECT_EQ(format.nChannels, 7) << "untouched";
        EXPECT_EQ(channels.size(), 2u);
    }
}
