// Spectra by mode from a known tone, handing on decoded samples, the refusal
// of a transform beyond memory, and the snapshot and peak-hold curves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PcmFixture.h"
#include "Tonvista/Analysis/FrequencyAnalysis.h"
#include "Tonvista/Analysis/SpectrumSnapshots.h"

using namespace Dialog::Analysis;
using analysistest::kPi;
using analysistest::Pcm;
using fast_stl::fast_vector;

namespace {

// A power of two, so the tone fills the transform without zero padding and the spectrum has 1024 /
// 2 + 1 = 513 bins.
constexpr std::uint64_t kN = 1024;
constexpr std::uint64_t kBin = 37;
// All 64 bits set, the largest value there is, so no memory need can exceed this limit.
constexpr std::uint64_t kNoLimit = ~std::uint64_t(0);

// Runs exactly kBin = 37 cycles in kN samples, so the tone sits on the centre of bin 37 rather
// than between two bins. The fixture stores it as 16-bit PCM, so readings carry a small rounding
// error, hence the 1e-4 tolerance in the checks.
Pcm Tone(bool sine)
{
    return Pcm(8000, kN, [sine](std::uint64_t i) {
        const double a = 2 * kPi * kBin * static_cast<double>(i) / kN;
        return 0.5 * (sine ? std::sin(a) : std::cos(a));
    });
}

TEST(Spectra, ToneOnABinReadsItsAmplitudeAndPhaseInEveryMode)
{
    // The cosine is the phase reference. The sine must read +pi/2 and an imaginary part of +0.5,
    // the opposite sign to a plain transform with a negative exponent, so a change of sign
    // convention shows up here.
    struct {
        FrequencyMode mode;
        bool sine;
        double first, second; // at the tone's bin
    } cases[] = {
        {FrequencyMode::Amplitude, false, 0.5, 0},           {FrequencyMode::AmplitudePhase, false, 0.5, 0},
        {FrequencyMode::AmplitudePhase, true, 0.5, kPi / 2}, {FrequencyMode::RealImaginary, false, 0.5, 0},
        {FrequencyMode::RealImaginary, true, 0, 0.5},
    };
    for (const auto& c : cases) {
        const Pcm pcm = Tone(c.sine);
        DSP::CPCMAnalyzer a = pcm.Analyzer();
        fast_vector<double> first, second;
        ASSERT_EQ(UpdateSpectra(c.mode, pcm.options, a, false, first, second, kNoLimit), SpectrumResult::Computed);
        ASSERT_EQ(first.size(), kN / 2 + 1);
        EXPECT_NEAR(first[kBin], c.first, 1e-4) << int(c.mode) << c.sine;
        EXPECT_NEAR(first[kBin + 3], 0, 1e-4);
        // Only the two-part modes fill the second vector; in amplitude mode it has to stay empty.
        if (c.mode != FrequencyMode::Amplitude) {
            ASSERT_EQ(second.size(), kN / 2 + 1);
            EXPECT_NEAR(second[kBin], c.second, 1e-4) << int(c.mode) << c.sine;
        } else {
            EXPECT_TRUE(second.empty());
        }
    }
}

TEST(Spectra, AFilledVectorIsShownUnchanged)
{
    const Pcm pcm = Tone(false);
    DSP::CPCMAnalyzer a = pcm.Analyzer();
    // Three values of 7 cannot be mistaken for a computed result, which would have 513 bins.
    fast_vector<double> first(3, 7.0), second;
    EXPECT_EQ(UpdateSpectra(FrequencyMode::Amplitude, pcm.options, a, true, first, second, kNoLimit),
              SpectrumResult::Cached);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_FALSE(a.cached); // nothing decoded
}

TEST(Spectra, TransformBeyondTheMemoryLimitIsRefusedBeforeDecoding)
{
    const Pcm pcm = Tone(false);
    DSP::CPCMAnalyzer a = pcm.Analyzer();
    // The second vector starts with old values, so the test sees that a refusal clears both curves
    // instead of leaving a stale one.
    fast_vector<double> first, second(5, 1.0);
    // 2 * 1024 * 8 = 16384 bytes. The limit is inclusive: 16383 is refused, and 16384 is accepted
    // further down with the same analyser, which a refusal leaves usable.
    const std::uint64_t need = SpectrumWorkingBytes(kN);
    EXPECT_EQ(need, 2 * kN * sizeof(double));
    EXPECT_EQ(UpdateSpectra(FrequencyMode::AmplitudePhase, pcm.options, a, false, first, second, need - 1),
              SpectrumResult::TooLarge);
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    EXPECT_FALSE(a.cached);
    // An hour at 48 kHz is a 2^28-point transform: more than a quarter of
    // any machine this runs on would give it.
    EXPECT_GT(SpectrumWorkingBytes(3600ull * 48000), std::uint64_t(2) << 30);
    EXPECT_EQ(UpdateSpectra(FrequencyMode::AmplitudePhase, pcm.options, a, false, first, second, need),
              SpectrumResult::Computed);
}

TEST(Spectra, TakenSamplesAreTheSameWithAndWithoutSwap)
{
    // 1000 frames cut into runs of 300, 400 and 300. As 1000 is not a power of two, the copy needs
    // the spare capacity up to 1024.
    const Pcm pcm(8000, 1000, [](std::uint64_t i) { return std::sin(0.01 * i * i); });
    DSP::CPCMAnalyzer swapped = pcm.Analyzer({300, 700});
    DSP::CPCMAnalyzer copied = pcm.Analyzer({300, 700});
    fast_vector<double> a, b;
    // Swapping gives away the analyser's decoded buffer, so it no longer counts as cached; copying
    // leaves it there for a later user.
    TakeDecodedData(a, swapped, true, false);
    TakeDecodedData(b, copied, false, true);
    EXPECT_FALSE(swapped.cached);
    EXPECT_TRUE(copied.cached);
    EXPECT_EQ(b.capacity(), 1024u); // room for the zero padding
    ASSERT_EQ(a.size(), 1000u);
    ASSERT_EQ(b.size(), 1000u);
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), 1000 * sizeof(double)));
}

// --- snapshots and peak hold -------------------------------------------------

class Snapshots : public ::testing::Test {
protected:
    fast_vector<double> Curve(std::initializer_list<double> v) { return fast_vector<double>(v.begin(), v.end()); }
    CSpectrumSnapshots s;
};

// Each bin keeps its own maximum: {1, 5, 2} against {3, 1, 2} gives {3, 5, 2}.
TEST_F(Snapshots, PlainPeakHoldKeepsTheLargerValue)
{
    const auto taken = Curve({1, 5, 2});
    s.Set(true, true, false, &taken, nullptr, 44100, 0);
    EXPECT_EQ(s.SnapshotRate(), 44100u);
    EXPECT_TRUE(s.UpdatePeakHold(Curve({3, 1, 2}), 44100, FrequencyMode::Amplitude, {}, 0));
    EXPECT_EQ(std::vector<double>(s.Snapshot().begin(), s.Snapshot().end()), (std::vector<double>{3, 5, 2}));
}

TEST_F(Snapshots, PeakHoldStopsForOtherDataOrModeButTheCurveStays)
{
    const auto taken = Curve({1, 5, 2});
    // Larger than the held curve in every bin, so an update wrongly accepted would change the 5
    // checked below.
    const auto higher = Curve({9, 9, 9});
    s.Set(true, true, false, &taken, nullptr, 44100, 0);
    EXPECT_FALSE(s.UpdatePeakHold(higher, 48000, FrequencyMode::Amplitude, {}, 0));
    EXPECT_FALSE(s.UpdatePeakHold(higher, 44100, FrequencyMode::RealImaginary, {}, 0));
    EXPECT_FALSE(s.UpdatePeakHold(Curve({9, 9}), 44100, FrequencyMode::Amplitude, {}, 0));
    EXPECT_EQ(s.Snapshot()[1], 5);
    s.Set(true, false, false, &taken, nullptr, 44100, 0); // a plain snapshot
    EXPECT_FALSE(s.UpdatePeakHold(higher, 44100, FrequencyMode::Amplitude, {}, 0));
    // Switching off empties both curves and resets the rate, even though curves are passed in.
    s.Set(false, false, false, &taken, &taken, 44100, 0);
    EXPECT_TRUE(s.Snapshot().empty());
    EXPECT_TRUE(s.Snapshot2().empty());
    EXPECT_EQ(s.SnapshotRate(), 0u);
}

// The fall uses the speed from before the update, and only then does the speed grow. With
// acceleration 0.5, bin 0 is still 1.0 after the first second; the next second takes it to 0.95 on
// the linear scale, or to exp(-2), about 0.135, otherwise.
TEST_F(Snapshots, DecayingPeakFallsWithAcceleratingSpeed)
{
    const auto taken = Curve({1.0, 1.0});
    const auto quiet = Curve({0.0, 2.0});
    struct {
        bool linear;
        double afterOne, afterTwo; // bin 0 after 1 s and after 2 s
    } cases[] = {
        // speed 0 for the first second, then 0.5 (acceleration 0.5 per s)
        {true, 1.0, 1.0 - 0.5 * 0.1},
        {false, 1.0, std::exp(-4 * 0.5)},
    };
    for (const auto& c : cases) {
        // Taking the snapshot anew at 1000 ms restarts the curve, its speed and its clock, so the
        // second case does not inherit the fall of the first.
        s.Set(true, true, true, &taken, nullptr, 8000, 1000);
        const PeakDecay decay{c.linear, 0.5};
        ASSERT_TRUE(s.UpdatePeakHold(quiet, 8000, FrequencyMode::AmplitudePhase, decay, 2000));
        EXPECT_NEAR(s.Snapshot()[0], c.afterOne, 1e-12);
        EXPECT_EQ(s.Snapshot()[1], 2.0); // risen to the new value
        ASSERT_TRUE(s.UpdatePeakHold(quiet, 8000, FrequencyMode::AmplitudePhase, decay, 3000));
        EXPECT_NEAR(s.Snapshot()[0], c.afterTwo, 1e-12) << c.linear;
    }
}

} // namespace
