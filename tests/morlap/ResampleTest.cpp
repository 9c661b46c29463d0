// Resampling: the natural spline against its defining equations, the factor
// and ratio paths against hand-computed values, and the rate conversion's
// choice of path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>

#include "TestSupport.h"
#include "common/WaveUtil/Spline.h"

using MorlapTest::MakeWave;
using MorlapTest::RecordingProgress;
using MorlapTest::Samples;
using WaveUtil::CWaveFileEx;

TEST(Spline, SatisfiesTheNaturalSplineEquations)
{
    // Independent check: at unit spacing the second derivatives of a natural
    // spline solve y2[i-1] + 4 y2[i] + y2[i+1] = 6 (y[i+1] - 2 y[i] + y[i-1])
    // with zero ends.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    // At n = 2 there is no inner sample, so just the two zero ends are checked; n = 3 has a single
    // equation.
    for (std::size_t n : {2u, 3u, 5u, 100u, 20000u}) {
        // The 99.0 filler makes an entry that the spline leaves unwritten show up.
        std::vector<double> y(n), y2(n, 99.0);
        for (double& v : y)
            v = dist(rng);
        WaveUtil::ComputeNaturalSpline(y.data(), n, y2.data());
        EXPECT_EQ(y2.front(), 0.0);
        EXPECT_EQ(y2.back(), 0.0);
        for (std::size_t i = 1; i + 1 < n; ++i)
            ASSERT_NEAR(y2[i - 1] + 4 * y2[i] + y2[i + 1], 6 * (y[i + 1] - 2 * y[i] + y[i - 1]), 1e-9)
                << "n=" << n << " i=" << i;
    }
}

TEST(Spline, ReportsAboutTwiceItsLength)
{
    std::vector<double> y(20000, 0.5), y2(20000);
    RecordingProgress p;
    WaveUtil::ComputeNaturalSpline(y.data(), y.size(), y2.data(), &p);
    // The position is the last SetPos plus the steps after it; 40000 is 2 * 20000 samples.
    EXPECT_EQ(p.position, 40000u);
}

TEST(Resample, FactorAndRatioOnATriangle)
{
    // y2 of [0, 1, 0] is [0, -3, 0]; the midpoints are 0.5 + 1.125 / 6.
    CWaveFileEx byFactor = MakeWave({{0, 1, 0}});
    ASSERT_TRUE(byFactor.ResampleByFactor(2, false));
    // Stretching by 2 gives 2 * (3 - 1) + 1 = 5 values, the last sample included.
    EXPECT_EQ(Samples(byFactor), (std::vector<double>{0, 0.6875, 1, 0.6875, 0}));

    CWaveFileEx byRatio = MakeWave({{0, 1, 0}});
    ASSERT_TRUE(byRatio.ResampleByRatio(2.0));
    // The ratio path takes positions 0, 0.5, 1 and 1.5, which lie below the last index 2, so the
    // closing 0 is absent.
    EXPECT_EQ(Samples(byRatio), (std::vector<double>{0, 0.6875, 1, 0.6875}));
}

TEST(Resample, StretchKeepsOldSamplesAndFollowsTheSplineBetweenThem)
{
    std::vector<double> y = {0.3, -0.2, 0.9, 0.1, -0.7, 0.4};
    std::vector<double> y2(y.size());
    WaveUtil::ComputeNaturalSpline(y.data(), y.size(), y2.data());
    for (std::uint64_t n : {2u, 3u, 7u}) {
        CWaveFileEx w = MakeWave({y, y});
        ASSERT_TRUE(w.ResampleByFactor(n, false));
        const std::vector<double> out = Samples(w);
        ASSERT_EQ(out.size(), n * (y.size() - 1) + 1);
        for (std::size_t k = 0; k + 1 < y.size(); ++k) {
            // Old samples must come through unchanged, hence the exact comparison; the values
            // between them get a tolerance because their weights may be rounded differently.
            EXPECT_EQ(out[k * n], y[k]);
            for (std::uint64_t j = 1; j < n; ++j)
                EXPECT_NEAR(out[k * n + j], WaveUtil::SplineValue(y.data(), y2.data(), k, double(j) / n), 1e-12);
        }
        EXPECT_EQ(Samples(w, 1), out);
    }
}

TEST(Resample, ShrinkKeepsEveryNthSample)
{
    struct Case {
        int length;
        std::uint64_t factor;
        std::vector<double> out;
    };
    // The length out is (length - 1) / factor + 1 in whole numbers: 9 / 3 + 1 = 4, 8 / 3 + 1 = 3
    // and 1 / 5 + 1 = 1. Factor 1 keeps the data as it is.
    const Case cases[] = {{10, 3, {0, 3, 6, 9}}, {9, 3, {0, 3, 6}}, {2, 5, {0}}, {5, 1, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        std::vector<double> y;
        for (int i = 0; i < c.length; ++i)
            y.push_back(i);
        CWaveFileEx w = MakeWave({y});
        ASSERT_TRUE(w.ResampleByFactor(c.factor, true));
        EXPECT_EQ(Samples(w), c.out) << c.length << "/" << c.factor;
    }
}

TEST(Resample, ShortChannelsAndBadArguments)
{
    // The three ways are stretch, shrink and ratio. One sample has no interval to interpolate in,
    // so it stays a single sample whatever the factor.
    for (int path = 0; path < 3; ++path) {
        CWaveFileEx w = MakeWave({{0.5}});
        const bool ok = path == 0   ? w.ResampleByFactor(4, false)
                        : path == 1 ? w.ResampleByFactor(4, true)
                                    : w.ResampleByRatio(3.5);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Samples(w), (std::vector<double>{0.5})) << "path " << path;
    }
    CWaveFileEx w = MakeWave({{0, 1, 0}});
    // A factor of 0, a vanishing ratio and a NaN ratio return false instead of throwing, and the
    // closing check shows that the samples are still in place.
    EXPECT_FALSE(w.ResampleByFactor(0, false));
    EXPECT_FALSE(w.ResampleByRatio(1e-17));
    EXPECT_FALSE(w.ResampleByRatio(std::nan("")));
    RecordingProgress p;
    // A ratio of exactly 1 succeeds without a single progress call.
    EXPECT_TRUE(w.ResampleByRatio(1.0, &p));
    EXPECT_TRUE(p.calls.empty());
    EXPECT_EQ(Samples(w), (std::vector<double>{0, 1, 0}));
}

TEST(Resample, ImpossibleSizesThrowBeforeAnythingChanges)
{
    CWaveFileEx w = MakeWave({{0, 1, 0}});
    // max / 2 is 2^63 - 1; two intervals make 2 * (2^63 - 1) + 1 = 2^64 - 1 samples, a count that
    // still fits 64 bits while its size in bytes does not.
    EXPECT_THROW(w.ResampleByFactor(std::numeric_limits<std::uint64_t>::max() / 2, false), std::bad_alloc);
    EXPECT_THROW(w.ResampleByRatio(1e300), std::bad_alloc);
    // The exception has to come before the channel is replaced, or the caller would be left with a
    // half-changed item.
    EXPECT_EQ(Samples(w), (std::vector<double>{0, 1, 0}));
}

TEST(Resample, RatioLengthCountsPositionsBelowTheLastSample)
{
    std::vector<double> y(1000);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = std::sin(i * 0.01);
    CWaveFileEx w = MakeWave({y, y});
    ASSERT_TRUE(w.ResampleByRatio(1.5));
    // t runs 0, 2/3, 4/3 ... while floor(t) < 999: 1498.5 positions, so 1499.
    EXPECT_EQ(w.GetLength(), 1499u);
    EXPECT_EQ(w.channels[1].size(), 1499u);
    // Interpolated values of a smooth signal stay close to it.
    for (std::size_t i = 0; i < 1499; i += 37)
        EXPECT_NEAR(w.channels[0][i], std::sin(i / 1.5 * 0.01), 1e-6);
}

TEST(Resample, RateConversionChoosesItsPath)
{
    struct Case {
        unsigned from, to;
        std::size_t lengthIn, lengthOut;
    };
    const Case cases[] = {
        {22050, 44100, 100, 199}, // factor 2 up: 2 * 99 + 1
        {48000, 16000, 100, 34},  // factor 3 down: 99 / 3 + 1
        {44100, 44100, 100, 100},
        {44100, 48000, 4410, 4799}, // ratio: positions below 4409
    };
    for (const Case& c : cases) {
        std::vector<double> y(c.lengthIn, 0.25);
        CWaveFileEx w = MakeWave({y}, c.from);
        ASSERT_TRUE(w.Resample(c.to));
        EXPECT_EQ(w.GetLength(), c.lengthOut) << c.from << "->" << c.to;
        EXPECT_EQ(w.format.nSamplesPerSec, c.to);
    }
    CWaveFileEx m = MakeWave({{0.1, 0.2}}, 48000, 16);
    ASSERT_TRUE(m.Resample(44100));
    // The byte rate has to follow the new rate: 44100 frames * 1 channel * 2 bytes = 88200.
    EXPECT_EQ(m.format.nAvgBytesPerSec, 88200u);
}

TEST(Resample, RateZeroIsRefusedEitherWay)
{
    CWaveFileEx w = MakeWave({{0.1, 0.2}});
    EXPECT_FALSE(w.Resample(0));
    // 2^32 is not zero as a 64-bit argument, but its low 32 bits are, so a cut to the format's
    // 32-bit rate field would store rate 0.
    EXPECT_FALSE(w.Resample(0x100000000ull));
    // Now the item's own rate is zero, which would be the divisor of the ratio.
    w.format.nSamplesPerSec = 0;
    w.format.nAvgBytesPerSec = 0;
    EXPECT_FALSE(w.Resample(44100));
    EXPECT_EQ(w.GetLength(), 2u);
}

namespace {

// The textbook recurrences written plainly (own scratch row, a division per
// step), as the bit-exact reference for the optimised spline and the ratio
// loop, whatever memory layout or threading those use.
std::vector<double> ReferenceSpline(const std::vector<double>& y)
{
    const std::size_t n = y.size();
    std::vector<double> y2(n, 0.0), u(n - 1, 0.0);
    // Forward pass: y2 holds for now the factor that ties an entry to its right neighbour, and u
    // the constant part. For [0, 1, 0], i = 1 gives p = 2, y2 = -0.25 and u = 3 * (-1 - 1) * 0.5 =
    // -3.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double p = 0.5 * y2[i - 1] + 2.0;
        y2[i] = -0.5 / p;
        // Multiplying by 1.0 / p can round differently from dividing by p, so the form of this
        // expression is part of the reference.
        u[i] = (3.0 * ((y[i + 1] - y[i]) - (y[i] - y[i - 1])) - 0.5 * u[i - 1]) * (1.0 / p);
    }
    y2[n - 1] = 0.0;
    // Backward pass from n - 2 down to 0; testing before the decrement keeps the unsigned index
    // from wrapping in the body. In the example y2[1] = -0.25 * 0 - 3 = -3 and y2[0] = 0.
    for (std::size_t k = n - 1; k-- > 0;)
        y2[k] = y2[k] * y2[k + 1] + u[k];
    return y2;
}

std::vector<double> ReferenceRatio(const std::vector<double>& y, double x)
{
    const std::vector<double> y2 = ReferenceSpline(y);
    std::vector<double> out;
    const double s = 1.0 / x;
    // t grows by repeated addition, so its rounding errors build up; computing k * s instead could
    // give other bits. Staying below the last index keeps m + 1 a valid sample.
    for (double t = 0.0; t < static_cast<double>(y.size() - 1); t += s) {
        const std::size_t m = static_cast<std::size_t>(std::floor(t));
        out.push_back(WaveUtil::SplineValue(y.data(), y2.data(), m, t - static_cast<double>(m)));
    }
    return out;
}

std::vector<double> Noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(rng);
    return v;
}

// Bitwise, so that -0.0 against 0.0 or a last-bit change shows.
void ExpectSameBits(const std::vector<double>& got, const std::vector<double>& want, const std::string& what)
{
    // The sizes must agree before want is indexed. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0)
            << what << " at " << i << ": " << got[i] << " vs " << want[i];
}

} // namespace

TEST(Spline, MatchesThePlainRecurrenceBitForBit)
{
    for (std::size_t n : {2u, 3u, 4u, 40u, 70000u}) {
        const std::vector<double> y = Noise(n, 11);
        std::vector<double> y2(n, 99.0);
        WaveUtil::ComputeNaturalSpline(y.data(), n, y2.data());
        ExpectSameBits(y2, ReferenceSpline(y), "n=" + std::to_string(n));
    }
}

TEST(Resample, RatioGivesTheSameBitsThreadedOrNot)
{
    // Long enough for the channels to run on worker threads when no progress
    // is asked for; with a progress object they run one after the other.
    // Ratios above and below 1 place the spline's derivatives differently in
    // the new buffer.
    const std::vector<double> left = Noise(70001, 1), right = Noise(70001, 2);
    for (double x : {48000.0 / 44100.0, 2.5, 32000.0 / 44100.0, 0.1}) {
        const std::vector<double> wantLeft = ReferenceRatio(left, x), wantRight = ReferenceRatio(right, x);
        const std::string name = "x=" + std::to_string(x);

        CWaveFileEx threaded = MakeWave({left, right});
        ASSERT_TRUE(threaded.ResampleByRatio(x));
        ExpectSameBits(Samples(threaded, 0), wantLeft, name + " threaded left");
        ExpectSameBits(Samples(threaded, 1), wantRight, name + " threaded right");

        RecordingProgress p;
        CWaveFileEx serial = MakeWave({left, right});
        ASSERT_TRUE(serial.ResampleByRatio(x, &p));
        ExpectSameBits(Samples(serial, 0), wantLeft, name + " serial left");
        ExpectSameBits(Samples(serial, 1), wantRight, name + " serial right");
    }
    // The rate conversion takes the same path.
    CWaveFileEx rate = MakeWave({left, right}, 44100);
    ASSERT_TRUE(rate.Resample(48000));
    ExpectSameBits(Samples(rate, 1), ReferenceRatio(right, 48000.0 / 44100.0), "44100->48000");

    // Channels long enough for their new buffers to be prepared by other
    // threads while the spline is computed.
    const std::vector<double> longLeft = Noise((1u << 20) + 3, 4), longRight = Noise((1u << 20) + 3, 5);
    for (const bool withProgress : {false, true}) {
        RecordingProgress p;
        CWaveFileEx w = MakeWave({longLeft, longRight});
        ASSERT_TRUE(w.ResampleByRatio(48000.0 / 44100.0, withProgress ? &p : nullptr));
        const std::string name = withProgress ? "long serial" : "long threaded";
        ExpectSameBits(Samples(w, 0), ReferenceRatio(longLeft, 48000.0 / 44100.0), name + " left");
        ExpectSameBits(Samples(w, 1), ReferenceRatio(longRight, 48000.0 / 44100.0), name + " right");
    }
}

TEST(Resample, StretchGivesTheSplineOfThePlainRecurrence)
{
    const std::vector<double> y = Noise(5000, 3);
    const std::vector<double> y2 = ReferenceSpline(y);
    CWaveFileEx w = MakeWave({y});
    ASSERT_TRUE(w.ResampleByFactor(3, false));
    // y[0] opens the result and then comes one group of three per interval: 4999 * 3 + 1 = 14998
    // values.
    std::vector<double> want{y[0]};
    for (std::size_t k = 1; k < y.size(); ++k) {
        // j counts down, so h runs through 1/3 and then 2/3, the distance from the left sample y[k
        // - 1].
        for (std::size_t j = 2; j >= 1; --j) {
            const double h = static_cast<double>(3 - j) * (1.0 / 3.0), m = 1.0 - h;
            // The order of the products and sums can decide the last bit, and the bitwise
            // comparison below depends on it.
            want.push_back(((m * m * m - m) * y2[k - 1] + (h * h * h - h) * y2[k]) * 0.16666666666666666 +
                           (m * y[k - 1] + h * y[k]));
        }
        want.push_back(y[k]);
    }
    ExpectSameBits(Samples(w), want, "factor 3");
}
