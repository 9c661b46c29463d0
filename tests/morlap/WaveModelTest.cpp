// The wave item's own operations: normalising, combining, channel handling,
// cutting and format changes, and the invariants they keep.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"

using MorlapTest::MakeWave;
using MorlapTest::Samples;
using WaveUtil::CWaveFileEx;

// The peak is the largest absolute sample. Without the flag only a peak above 1 is scaled down;
// with it a quieter item is raised to 1 as well.
TEST(WaveModel, NormalizeScalesOnlyWhenThePeakAsksForIt)
{
    struct Case {
        std::vector<double> in;
        bool always;
        std::vector<double> out;
    };
    // 2.0 halves the item, 0.5 with the flag doubles it, and -4.0 counts as a peak of 4, so 1.0
    // becomes 0.25. Silence and a peak of 1e-17 stay as they are even with the flag, which avoids
    // dividing by nothing or blowing up rounding residue.
    const Case cases[] = {
        {{0.5, -0.25}, false, {0.5, -0.25}},      {{2.0, -1.0}, false, {1.0, -0.5}},
        {{0.5, -0.25}, true, {1.0, -0.5}},        {{0.0, 0.0}, true, {0.0, 0.0}},
        {{1e-17, -1e-17}, true, {1e-17, -1e-17}}, {{-4.0, 1.0}, true, {-1.0, 0.25}},
    };
    for (const Case& c : cases) {
        CWaveFileEx w = MakeWave({c.in}, 44100, 32);
        w.Normalize(c.always);
        // Exact comparison works because the factors here are powers of two.
        EXPECT_EQ(Samples(w), c.out) << "always=" << c.always << " first=" << c.in[0];
    }
}

TEST(WaveModel, NormalizeLooksAtEveryChannel)
{
    // The peak of 2.0 sits in the second channel only, yet both channels are halved, so their
    // balance is kept.
    CWaveFileEx w = MakeWave({{0.5, 0.5}, {0.1, -2.0}}, 44100, 32);
    w.Normalize(false);
    EXPECT_EQ(Samples(w, 0), (std::vector<double>{0.25, 0.25}));
    EXPECT_EQ(Samples(w, 1), (std::vector<double>{0.05, -1.0}));
}

TEST(WaveModel, ClipLimitsToUnitRangeAndTurnsNaNToMinusOne)
{
    // Exactly 1.0 and -1.0 are already inside the range. NaN compares false with everything, so
    // its result depends on how the limits are tested; -1 is the value fixed here.
    CWaveFileEx w = MakeWave({{1.5, 1.0, 0.3, -1.0, -7.0, std::nan("")}}, 44100, 32);
    w.Clip();
    EXPECT_EQ(Samples(w), (std::vector<double>{1.0, 1.0, 0.3, -1.0, -1.0, -1.0}));
}

TEST(WaveModel, AddAndMultiplyNeedTheSameShape)
{
    CWaveFileEx a = MakeWave({{1, 2, 3}, {4, 5, 6}});
    // The bit depth differs on purpose: channel count, length and rate make up the shape, the
    // sample size does not.
    const CWaveFileEx b = MakeWave({{0.5, 0.5, 0.5}, {2, 2, 2}}, 44100, 8);
    ASSERT_TRUE(a.Add(b));
    EXPECT_EQ(Samples(a, 0), (std::vector<double>{1.5, 2.5, 3.5}));
    EXPECT_EQ(Samples(a, 1), (std::vector<double>{6, 7, 8}));
    EXPECT_EQ(a.format.wBitsPerSample, 16) << "the result keeps its own format";
    // This works on the sums left by Add: 6, 7, 8 times 2 gives 12, 14, 16, with no clipping to
    // the unit range.
    ASSERT_TRUE(a.Multiply(b));
    EXPECT_EQ(Samples(a, 1), (std::vector<double>{12, 14, 16}));

    const CWaveFileEx before = a;
    const CWaveFileEx shorter = MakeWave({{1, 1}, {1, 1}});
    const CWaveFileEx otherRate = MakeWave({{1, 1, 1}, {1, 1, 1}}, 48000);
    const CWaveFileEx mono = MakeWave({{1, 1, 1}});
    // Each operand differs from the item in one respect only: length, rate or channel count.
    for (const CWaveFileEx* other : {&shorter, &otherRate, &mono}) {
        EXPECT_FALSE(a.Add(*other));
        EXPECT_FALSE(a.Multiply(*other));
    }
    EXPECT_EQ(Samples(a, 0), Samples(before, 0));
}

TEST(WaveModel, AppendChannelGrowsTheFormatWithTheChannel)
{
    CWaveFileEx w = MakeWave({{0.1, 0.2, 0.3}});
    // Source and target are the same object here, so the append has to cope with its own channel
    // list growing while it reads from it.
    ASSERT_TRUE(w.AppendChannel(w)) << "a mono item may append itself";
    EXPECT_EQ(w.format.nChannels, 2);
    EXPECT_EQ(w.format.nBlockAlign, 4);
    // Two channels of 2 bytes make a 4-byte block, and 44100 * 4 = 176400.
    EXPECT_EQ(w.format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(Samples(w, 1), Samples(w, 0));
    EXPECT_TRUE(DSP::IsSupportedWaveFormat(w.format));

    CWaveFileEx mono = MakeWave({{0.1, 0.2, 0.3}});
    const CWaveFileEx stereo = MakeWave({{1, 2, 3}, {1, 2, 3}});
    const CWaveFileEx longer = MakeWave({{1, 2, 3, 4}});
    const CWaveFileEx otherRate = MakeWave({{1, 2, 3}}, 22050);
    for (const CWaveFileEx* other : {&stereo, &longer, &otherRate})
        EXPECT_FALSE(mono.AppendChannel(*other));
    // A refused append must leave the channel list and the header's count in step.
    EXPECT_EQ(mono.channels.size(), 1u);
    EXPECT_EQ(mono.format.nChannels, 1);
}

TEST(WaveModel, GetChKeepsOneChannelAndCountsNegativeIndexesFromTheEnd)
{
    CWaveFileEx w = MakeWave({{1, 2}, {3, 4}});
    ASSERT_TRUE(w.GetCh(-1));
    EXPECT_EQ(Samples(w), (std::vector<double>{3, 4}));
    EXPECT_EQ(w.format.nChannels, 1);
    EXPECT_EQ(w.format.nBlockAlign, 2);
    EXPECT_EQ(w.format.nAvgBytesPerSec, 88200u);

    CWaveFileEx s = MakeWave({{1, 2}, {3, 4}});
    // With two channels the valid indexes run from -2 to 1; these lie just outside or further off.
    for (std::int64_t bad : {2, 5, -3})
        EXPECT_FALSE(s.GetCh(bad)) << bad;
    EXPECT_EQ(s.channels.size(), 2u);
    CWaveFileEx m = MakeWave({{1, 2}});
    EXPECT_TRUE(m.GetCh(0));
    EXPECT_TRUE(m.GetCh(-1));
    EXPECT_FALSE(m.GetCh(1));
}

TEST(WaveModel, TruncateCutsBothEndsAndNeverMoreThanThereIs)
{
    struct Case {
        std::uint64_t front, back;
        std::vector<double> out;
    };
    std::vector<double> fifteen;
    // Each sample equals its index, so the output shows directly which ones were cut.
    for (int i = 0; i < 15; ++i)
        fifteen.push_back(i);
    // 3 and 4 leave indexes 3 to 10 of the 15. When the counts together exceed the length, the
    // result is empty; the last row uses the largest 64-bit counts, where adding a length would
    // wrap round.
    const Case cases[] = {
        {10, 10, {}},
        {3, 100, {}},
        {3, 4, {3, 4, 5, 6, 7, 8, 9, 10}},
        {0, 0, fifteen},
        {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(), {}},
    };
    for (const Case& c : cases) {
        CWaveFileEx w = MakeWave({fifteen, fifteen});
        w.Truncate(c.front, c.back);
        EXPECT_EQ(Samples(w, 0), c.out) << c.front << " " << c.back;
        EXPECT_EQ(Samples(w, 1), c.out);
    }
}

TEST(WaveModel, ConcatenateJoinsChannelByChannel)
{
    CWaveFileEx a = MakeWave({{1, 2}, {3, 4}});
    // Joining an item to itself must repeat only the two original samples, although the source
    // grows during the call.
    ASSERT_TRUE(a.Concatenate(a));
    EXPECT_EQ(Samples(a, 0), (std::vector<double>{1, 2, 1, 2}));
    EXPECT_EQ(Samples(a, 1), (std::vector<double>{3, 4, 3, 4}));
    EXPECT_FALSE(a.Concatenate(MakeWave({{1}})));
    EXPECT_FALSE(a.Concatenate(MakeWave({{1}, {1}}, 8000)));
}

TEST(WaveModel, SetBitsPerSampleSwitchesTagAndKeepsSamples)
{
    CWaveFileEx w = MakeWave({{0.25}, {0.5}}, 44100, 32);
    ASSERT_TRUE(w.SetBitsPerSample(16));
    EXPECT_EQ(w.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(w.format.nBlockAlign, 4);
    EXPECT_EQ(w.format.nAvgBytesPerSec, 176400u);
    // Two 8-byte samples give the block of 16. Only the header changes, since samples are held as
    // doubles at any depth.
    ASSERT_TRUE(w.SetBitsPerSample(64));
    EXPECT_EQ(w.format.wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(w.format.nBlockAlign, 16);
    const WAVEFORMATEX before = w.format;
    EXPECT_FALSE(w.SetBitsPerSample(24));
    EXPECT_FALSE(w.SetBitsPerSample(0));
    // Comparing the whole header catches a refusal that has already altered one field.
    EXPECT_EQ(std::memcmp(&before, &w.format, sizeof(before)), 0);
    EXPECT_EQ(Samples(w, 1), (std::vector<double>{0.5}));
}

TEST(WaveModel, SetSamplesPerSecRefusesRatesThatCannotBeUsed)
{
    CWaveFileEx w = MakeWave({{0.1}, {0.2}});
    ASSERT_TRUE(w.SetSamplesPerSec(22050));
    EXPECT_EQ(w.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(w.format.nAvgBytesPerSec, 88200u);
    // Zero is no rate, and the largest one times the 4-byte block overflows the 32-bit byte rate.
    for (std::uint32_t bad : {0u, 0xFFFFFFFFu})
        EXPECT_FALSE(w.SetSamplesPerSec(bad)) << bad;
    EXPECT_EQ(w.format.nSamplesPerSec, 22050u);
}

TEST(WaveModel, SetFloatChannelsAcceptsOneOrTwoEqualChannels)
{
    CWaveFileEx w;
    CWaveFileEx::ChannelList two(2);
    two[0].resize(3, 0.5);
    two[1].resize(3, -0.5);
    ASSERT_TRUE(w.SetFloatChannels(two, 8000));
    EXPECT_EQ(w.format.wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(w.format.nChannels, 2);
    // 8 bytes for two channels means 4-byte floats.
    EXPECT_EQ(w.format.nBlockAlign, 8);
    EXPECT_EQ(Samples(w, 1), (std::vector<double>{-0.5, -0.5, -0.5}));

    CWaveFileEx::ChannelList three(3);
    CWaveFileEx::ChannelList uneven(2);
    uneven[0].resize(3, 0.0);
    uneven[1].resize(2, 0.0);
    EXPECT_FALSE(w.SetFloatChannels(three, 8000));
    EXPECT_FALSE(w.SetFloatChannels(uneven, 8000));
    EXPECT_EQ(w.format.nSamplesPerSec, 8000u);
    // Still two channels: the refused lists did not replace the accepted one.
    EXPECT_EQ(w.channels.size(), 2u);
}

TEST(WaveModel, ClearAndSwap)
{
    CWaveFileEx a = MakeWave({{1, 2, 3}});
    CWaveFileEx b = MakeWave({{4}, {5}}, 8000, 8);
    // The items differ in channel count, rate and depth, so the header has to move together with
    // the samples.
    a.Swap(b);
    EXPECT_EQ(a.format.nChannels, 2);
    EXPECT_EQ(Samples(b), (std::vector<double>{1, 2, 3}));
    a.Clear();
    EXPECT_TRUE(a.channels.empty());
    // Clear also zeroes the header, so no stale format outlives the samples.
    const WAVEFORMATEX zero{};
    EXPECT_EQ(std::memcmp(&zero, &a.format, sizeof(zero)), 0);
}
