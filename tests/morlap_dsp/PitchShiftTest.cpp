// Pitch shift: the frequency of a shifted tone, identity cases, the same
// samples on the pool as in one thread, frame and oversampling limits.
#include <gtest/gtest.h>

#include <cmath>

#include "DspSupport.h"
#include "common/DSP/PhaseVocoder.h"

using namespace DspTest;

namespace {

constexpr double kRate = 44100;

// The strongest frequency in [lo, hi] Hz, searched in 0.5 Hz steps.
double PeakFrequency(const std::vector<double>& x, double lo, double hi, std::size_t from, std::size_t to)
{
    double best = lo, bestAmp = -1;
    for (double f = lo; f <= hi; f += 0.5) {
        const double a = AmplitudeAt(x, f, from, to, kRate);
        if (a > bestAmp) {
            bestAmp = a;
            best = f;
        }
    }
    return best;
}

TEST(PitchShift, AToneMovesByThePitchFactorAndKeepsItsTiming)
{
    struct Case {
        double pitch;
        std::int64_t frame, oversampling;
    };
    for (const Case c : {Case{1.5, 2048, 4}, Case{0.75, 2048, 8}, Case{2.0, 4096, 4}, Case{1.25, 1000, 4}}) {
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.frame << " " << c.oversampling);
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeItem({Sine(440, 44100, kRate)}));
        calc.PitchShift(c.pitch, c.frame, c.oversampling);
        const auto y = Values(calc.Stack().front());
        ASSERT_EQ(y.size(), 44100u);
        const double target = 440 * c.pitch;
        EXPECT_NEAR(PeakFrequency(y, target - 100, target + 100, 8820, 35280), target, 2.0);
        // The tone is there, and the original is gone. (Moving the bins by
        // interpolation widens or narrows the tone's main lobe, so the level
        // follows the pitch factor somewhat.)
        EXPECT_GT(AmplitudeAt(y, target, 8820, 35280, kRate), 0.3);
        EXPECT_LT(AmplitudeAt(y, 440, 8820, 35280, kRate), 0.02);
    }
}

TEST(PitchShift, BurstStaysInPlace)
{
    // Silence, a tone from 0.5 s on: the output's tone starts there too.
    std::vector<double> x(44100, 0.0);
    const auto tone = Sine(440, 22050, kRate);
    std::copy(tone.begin(), tone.end(), x.begin() + 22050);
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({x}));
    calc.PitchShift(1.5, 2048, 4);
    const auto y = Values(calc.Stack().front());
    std::size_t onset = 0;
    while (onset < y.size() && std::fabs(y[onset]) < 0.1)
        ++onset;
    EXPECT_NEAR(static_cast<double>(onset), 22050.0, 2048.0);
}

TEST(PitchShift, IdentityAndRefusals)
{
    const auto x = Noise(5000);
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({x, x}));
    calc.PitchShift(1.0, 1024, 4);
    EXPECT_EQ(Values(calc.Stack().front()), x);
    for (double pitch : {0.0, -1.0, std::nan("")})
        EXPECT_EQ(Failure([&] { calc.PitchShift(pitch, 1024, 4); }), "PitchShift");
    EXPECT_EQ(Values(calc.Stack().front()), x);
    CWaveFileCalculator empty;
    EXPECT_EQ(Failure([&] { empty.PitchShift(1.5, 1024, 4); }), "PitchShift");
    // A frame that cannot be held fails instead of aborting.
    EXPECT_EQ(Failure([&] { calc.PitchShift(1.5, std::int64_t{1} << 40, 4); }), "PitchShift");
    EXPECT_EQ(Failure([&] { calc.PitchShift(1.5, -1, 4); }), "");
}

TEST(PitchShift, PoolAndSingleThreadGiveTheSameSamples)
{
    const auto a = Noise(30000, 11), b = Sine(300, 30000, kRate), c = Noise(30000, 12);
    CWaveFileEx item = MakeItem({a, b, c});
    ASSERT_TRUE(item.PitchShift(1.3, 1024, 4));
    for (std::size_t ch = 0; ch < 3; ++ch) {
        CWaveFileEx mono = MakeItem({ch == 0 ? a : ch == 1 ? b : c});
        ASSERT_TRUE(mono.PitchShift(1.3, 1024, 4));
        EXPECT_EQ(Values(item, ch), Values(mono)) << ch;
    }
    // The vocoder reused across channels is reset to a fresh stream.
    DSP::CPhaseVocoder vocoder(1024);
    std::vector<double> x = b;
    vocoder.Process(x.size(), x.data(), kRate, 1.3, 1024, 4, nullptr);
    std::vector<double> y = a;
    vocoder.ResetStream();
    vocoder.Process(y.size(), y.data(), kRate, 1.3, 1024, 4, nullptr);
    EXPECT_EQ(x, Values(item, 1));
    EXPECT_EQ(y, Values(item, 0));
}

TEST(PitchShift, FrameAndOversamplingLimits)
{
    // Sizes are rounded down to powers of two (at least 4), oversampling is
    // at least 4 and at most the frame: no hop of 0, no write past a buffer.
    struct Case {
        std::uint64_t frame, oversampling, sameFrame, sameOversampling;
    };
    const auto x = Noise(6000, 21);
    for (const Case c :
         {Case{1000, 4, 512, 4}, Case{3, 1, 4, 4}, Case{8, 1000, 8, 8}, Case{64, 100000, 64, 64}, Case{0, 0, 4, 4}}) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.oversampling);
        CWaveFileEx a = MakeItem({x}), b = MakeItem({x});
        ASSERT_TRUE(a.PitchShift(1.5, c.frame, c.oversampling));
        ASSERT_TRUE(b.PitchShift(1.5, c.sameFrame, c.sameOversampling));
        EXPECT_EQ(Values(a), Values(b));
        for (double v : Values(a))
            ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(DSP::CPhaseVocoder(3).Capacity(), 8u);
}

TEST(PitchShift, ItemsShorterThanTheFrameKeepTheirLength)
{
    for (std::size_t n : {1u, 100u, 1023u}) {
        CWaveFileEx item = MakeItem({Noise(n), Noise(n, 2)});
        ASSERT_TRUE(item.PitchShift(0.8, 1024, 4));
        EXPECT_EQ(item.channels[0].size(), n);
        EXPECT_EQ(item.channels[1].size(), n);
    }
    CWaveFileEx none;
    EXPECT_TRUE(none.PitchShift(1.5, 1024, 4));
}

} // namespace
