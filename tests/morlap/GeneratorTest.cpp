// Generators against the closed-form signals they stand for, the waveform
// shapes at known phases, progress, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include "TestSupport.h"

using MorlapTest::RecordingProgress;
using MorlapTest::Samples;
using WaveUtil::CWaveFileEx;

namespace {
// Calls the wave generators of CWaveFileEx and compares the samples left in channels with values
// worked out here from the formulas. Several tests loop over a local table of cases and put the
// case in the failure message. The samples are compared as doubles, not rounded to the requested
// bit depth, so tolerances can lie far below one 16-bit step. Refused calls are made on an item
// that already has contents, to show that these survive.
constexpr double Pi = 3.141592653589793;
}

TEST(Generator, SweepsFollowTheirInstantaneousFrequency)
{
    // Phase of a sweep whose frequency is f r^t + c t, from the formulas
    // (independently of the generator's constants).
    struct Case {
        const char* name;
        double f, r, c;
        std::function<double(double)> expected; // of t in seconds
    };
    const double rate = 8000;
    // The phase is 2 pi times the integral of the frequency: f r^t gives f r^t / ln r, and c t
    // gives c t^2 / 2, hence Pi * 300 * t * t. With r = 1 the first part is plain f t, because ln
    // 1 = 0 cannot be divided by.
    const Case cases[] = {
        {"sine", 1000, 1, 0, [](double t) { return std::sin(2 * Pi * 1000 * t); }},
        {"linear", 100, 1, 300, [](double t) { return std::sin(2 * Pi * 100 * t + Pi * 300 * t * t); }},
        {"exponential", 50, 4, 0, [](double t) { return std::sin(2 * Pi * 50 * std::pow(4.0, t) / std::log(4.0)); }},
        {"both", 50, 4, 300,
         [](double t) { return std::sin(2 * Pi * 50 * std::pow(4.0, t) / std::log(4.0) + Pi * 300 * t * t); }},
    };
    for (const Case& c : cases) {
        CWaveFileEx w;
        // 16000 samples at 8000 per second last 2 s. The fastest case, "both", ends near 50 * 16 +
        // 300 * 2 = 1400 Hz, below half the rate.
        ASSERT_TRUE(w.GeneratePulse(0, c.f, c.r, c.c, 16000, 8000, 16)) << c.name;
        ASSERT_EQ(w.GetLength(), 16000u);
        // 97 leaves remainder 1 when divided by 8, the period of the 1000 Hz sine in samples, so
        // the stride visits all eight phases.
        for (std::size_t i = 0; i < 16000; i += 97)
            ASSERT_NEAR(w.channels[0][i], c.expected(i / rate), 1e-8) << c.name << " i=" << i;
    }
}

TEST(Generator, ShapesAtQuarterPeriods)
{
    // f = rate / 8: samples fall on phases 0, pi/4, pi/2, ... exactly.
    struct Case {
        int type;
        std::vector<double> firstPeriod;
    };
    // At index 4 the phase is exactly half a period and still belongs to the first half: the
    // square is 1, type 3 has reached 1 and type 4 has reached -1. The jump shows at index 5.
    const Case cases[] = {
        {1, {0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5}},
        {2, {1, 1, 1, 1, 1, -1, -1, -1}},
        {3, {0, 0.25, 0.5, 0.75, 1, -0.75, -0.5, -0.25}},
        {4, {0, -0.25, -0.5, -0.75, -1, 0.75, 0.5, 0.25}},
    };
    for (const Case& c : cases) {
        CWaveFileEx w;
        ASSERT_TRUE(w.GeneratePulse(c.type, 1000, 1, 0, 24, 8000, 32));
        for (std::size_t i = 0; i < 24; ++i)
            EXPECT_NEAR(w.channels[0][i], c.firstPeriod[i % 8], 1e-12) << "type " << c.type << " i=" << i;
    }
}

TEST(Generator, ConstantWhenThereIsNoFrequencyAndNoChirp)
{
    struct Case {
        double f, r;
    };
    for (const Case& c : {Case{0, 1}, Case{440, 0}, Case{0, 3}}) {
        // 0 to 4 are types of GeneratePulse; 5 is this loop's own mark for GenerateImpulse, since
        // GeneratePulse refuses 5.
        for (int type = 0; type <= 5; ++type) {
            CWaveFileEx w;
            RecordingProgress p;
            const bool ok = type == 5 ? w.GenerateImpulse(0.001, c.f, c.r, 0, 100, 8000, 16, &p)
                                      : w.GeneratePulse(type, c.f, c.r, 0, 100, 8000, 16, &p);
            ASSERT_TRUE(ok);
            EXPECT_EQ(Samples(w), std::vector<double>(100, 1.0)) << "type " << type;
            // The constant is filled in without a progress call, although a receiver is passed.
            EXPECT_TRUE(p.calls.empty());
        }
    }
}

TEST(Generator, ExponentialSweepStartsAtItsPhaseScale)
{
    CWaveFileEx w;
    // At t = 0 the phase is 2 pi f / ln r, here about 3988 radians, so the sweep does not start at
    // sin 0.
    ASSERT_TRUE(w.GeneratePulse(0, 440, 2, 0, 1, 44100, 16));
    EXPECT_DOUBLE_EQ(w.channels[0][0], std::sin(2 * Pi * 440 / std::log(2.0)));
}

TEST(Generator, ImpulseIsARaisedCosineBumpPerPeriod)
{
    const double rate = 48000, f = 100, width = 0.002;
    CWaveFileEx w;
    // Ten periods of 480 samples, with a bump 96 samples wide in each.
    ASSERT_TRUE(w.GenerateImpulse(width, f, 1, 0, 4800, 48000, 32));
    for (std::size_t i = 0; i < 4800; ++i) {
        const double t = i / rate;
        // If rounding makes fmod return almost a whole period instead of 0, the distance flips
        // from -0.005 to about 0.005. Both lie outside the bump, so the expected value stays 0.
        const double sincePeak = std::fmod(t, 1 / f) - 0.5 / f; // bump centred half a period in
        const double expected = std::fabs(sincePeak) < width / 2 ? (std::cos(2 * Pi * sincePeak / width) + 1) / 2 : 0;
        ASSERT_NEAR(w.channels[0][i], expected, 1e-9) << i;
    }
    // 240 / 48000 = 0.005 s is half a period, the top of the first bump.
    EXPECT_NEAR(w.channels[0][240], 1.0, 1e-12);
}

TEST(Generator, ProgressStepsOf8192)
{
    CWaveFileEx w;
    RecordingProgress p;
    ASSERT_TRUE(w.GeneratePulse(1, 440, 1, 0, 20000, 44100, 16, &p));
    // Two full steps make 16384, and the last one carries the remaining 3616, so the steps add up
    // to the total.
    EXPECT_EQ(p.calls, (std::vector<std::string>{"T20000", "P0", "S8192", "S8192", "S3616"}));
}

TEST(Generator, RefusalsLeaveTheItemAsItWas)
{
    struct Case {
        const char* what;
        std::function<bool(CWaveFileEx&)> run;
    };
    const Case cases[] = {
        {"type 5", [](CWaveFileEx& w) { return w.GeneratePulse(5, 440, 1, 0, 10, 8000, 16); }},
        {"type -1", [](CWaveFileEx& w) { return w.GeneratePulse(-1, 440, 1, 0, 10, 8000, 16); }},
        {"no samples", [](CWaveFileEx& w) { return w.GeneratePulse(0, 440, 1, 0, 0, 8000, 16); }},
        {"24 bits", [](CWaveFileEx& w) { return w.GeneratePulse(0, 440, 1, 0, 10, 8000, 24); }},
        {"rate 0", [](CWaveFileEx& w) { return w.GeneratePulse(0, 440, 1, 0, 10, 0, 16); }},
        {"rate beyond 32 bits", [](CWaveFileEx& w) { return w.GenerateImpulse(0.1, 440, 1, 0, 10, 1ull << 32, 16); }},
        {"noise rate 0", [](CWaveFileEx& w) { return w.GenerateWhiteNoise(0.1, 10, 0, 16, nullptr, 1); }},
        {"noise sigma NaN",
         [](CWaveFileEx& w) { return w.GenerateWhiteNoise(std::nan(""), 10, 8000, 16, nullptr, 1); }},
        {"noise sigma inf",
         [](CWaveFileEx& w) {
             return w.GenerateWhiteNoise(std::numeric_limits<double>::infinity(), 10, 8000, 16, nullptr, 1);
         }},
        {"noise sigma huge", [](CWaveFileEx& w) { return w.GenerateWhiteNoise(1e6, 10, 8000, 16, nullptr, 1); }},
        {"noise sigma negative", [](CWaveFileEx& w) { return w.GenerateWhiteNoise(-0.5, 10, 8000, 16, nullptr, 1); }},
    };
    for (const Case& c : cases) {
        // The 22050 rate occurs in none of the cases, so a format changed before the refusal would
        // be noticed.
        CWaveFileEx w = MorlapTest::MakeWave({{0.5, 0.25}}, 22050, 8);
        EXPECT_FALSE(c.run(w)) << c.what;
        EXPECT_EQ(Samples(w), (std::vector<double>{0.5, 0.25})) << c.what;
        EXPECT_EQ(w.format.nSamplesPerSec, 22050u) << c.what;
    }
}

TEST(Generator, NoiseIsRepeatableBoundedAndHasItsDeviation)
{
    CWaveFileEx a, b, c;
    ASSERT_TRUE(a.GenerateWhiteNoise(0.2, 100000, 44100, 32, nullptr, 12345));
    ASSERT_TRUE(b.GenerateWhiteNoise(0.2, 100000, 44100, 32, nullptr, 12345));
    ASSERT_TRUE(c.GenerateWhiteNoise(0.2, 100000, 44100, 32, nullptr, 54321));
    EXPECT_EQ(Samples(a), Samples(b));
    EXPECT_NE(Samples(a), Samples(c));
    const std::vector<double> s = Samples(a);
    double sum = 0, squares = 0;
    for (double v : s) {
        // A sample outside the range ends the test before the sums are used.
        ASSERT_LE(std::fabs(v), 1.0);
        sum += v;
        squares += v * v;
    }
    const double mean = sum / s.size();
    EXPECT_NEAR(mean, 0.0, 0.005);
    // The deviation is the root of the mean square less the squared mean. With 100000 draws the
    // mean's standard error is about 0.0006, so 0.005 leaves ample room, and the fixed seed gives
    // the same samples on each run.
    EXPECT_NEAR(std::sqrt(squares / s.size() - mean * mean), 0.2, 0.005);

    // sigma 1: about a third of the draws are redrawn, every sample stays in [-1, 1].
    CWaveFileEx wide;
    ASSERT_TRUE(wide.GenerateWhiteNoise(1.0, 20000, 44100, 16, nullptr, 3));
    for (double v : Samples(wide))
        ASSERT_LE(std::fabs(v), 1.0);

    // A deviation of 0 is accepted, unlike a negative one, and gives plain zeros.
    CWaveFileEx silent;
    ASSERT_TRUE(silent.GenerateWhiteNoise(0.0, 50, 8000, 8, nullptr, 1));
    EXPECT_EQ(Samples(silent), std::vector<double>(50, 0.0));
    EXPECT_EQ(silent.format.wBitsPerSample, 8);
}
