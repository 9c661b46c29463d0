// The PCM analyser: ranges over up to three segments give exactly what one
// joined segment gives, with and without the cache.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/DSP/PCMAnalyzer.h"
#include "common/DSP/WaveFormat.h"

using fast_stl::fast_vector;

namespace {

// Builds random PCM bytes, cuts them into up to three segments and checks that the analyser reads
// them as one continuous sound. The tests make a fixture, point an analyser at slices of its
// buffer and compare the samples, extremes, sizes or capacities it gives with a plain decode of
// the uncut bytes or with fixed values. Most run twice, first from the bytes and then after
// Cache(). The analyser is handed bare pointers to the format, the bytes and the options, so these
// must outlive it and the byte vector must not be resized while it is in use.
struct SoundFixture {
    WAVEFORMATEX format;
    std::vector<BYTE> bytes;
    std::size_t frames;
};

// The same arguments give the same bytes, so a failing case can be repeated. The buffer holds
// whole frames: 100 frames of 16-bit stereo, at 4 bytes each, take 400 bytes.
SoundFixture MakeSound(unsigned channels, unsigned bits, std::size_t frames, unsigned seed)
{
    SoundFixture s{DSP::MakeWaveFormat(channels, 8000, bits), {}, frames};
    s.bytes.resize(frames * s.format.nBlockAlign);
    std::mt19937 gen(seed);
    for (auto& b : s.bytes)
        b = BYTE(gen());
    return s;
}

// Reference: the joined bytes decoded as one stretch.
std::vector<double> Joined(const SoundFixture& s, int mode, std::size_t first, std::size_t end)
{
    // The whole sound is decoded and the range cut out afterwards, so the reference does not
    // depend on finding a position inside the bytes. It needs first <= end <= frames, as the
    // iterators are not checked.
    std::vector<double> all(s.frames);
    DSP::DecodePCM(s.format, s.bytes.data(), s.bytes.size(), all.data(), s.frames, mode);
    return {all.begin() + first, all.begin() + end};
}

std::vector<double> ToStd(const fast_vector<double>& v) { return {v.begin(), v.end()}; }

// An analyser over the fixture cut into segments of the given frame counts
// (the last count may be 0: segment unused).
DSP::CPCMAnalyzer Over(const SoundFixture& s, const DSP::AnalysisOptions& options, std::size_t f1, std::size_t f2,
                       std::size_t f3)
{
    // Counts are in frames but the sizes and offsets in bytes. For 16-bit stereo cut 40/30/20,
    // segment 2 starts at byte 160 and segment 3 at byte 280. The three counts together must not
    // exceed the fixture's frames.
    const std::size_t a = s.format.nBlockAlign;
    DSP::CPCMAnalyzer pcm;
    pcm.options = &options;
    pcm.format = &s.format;
    pcm.data1 = s.bytes.data();
    pcm.size1 = f1 * a;
    pcm.data2 = s.bytes.data() + f1 * a;
    pcm.size2 = f2 * a;
    pcm.data3 = s.bytes.data() + (f1 + f2) * a;
    pcm.size3 = f3 * a;
    return pcm;
}

TEST(PCMAnalyzer, RangesOverSegmentsEqualTheJoinedSound)
{
    struct Case {
        unsigned channels, bits;
        int mode;
        std::size_t f1, f2, f3, first, end;
    };
    // Ranges are half-open and count frames of the joined sound. The last row, 39..71, takes frame
    // 39 from segment 1, frames 40 to 69 from segment 2 and frame 70 from segment 3: 1 + 30 + 1 =
    // 32 values.
    const Case cases[] = {
        {2, 16, 2, 100, 0, 0, 10, 90},    // one segment
        {2, 16, 3, 100, 50, 0, 20, 80},   // segment 1 only
        {2, 16, 0, 100, 50, 0, 90, 130},  // straddles 1 and 2
        {2, 16, 1, 100, 50, 0, 110, 150}, // segment 2 only, to its end
        {1, 8, 2, 40, 30, 20, 5, 35},     // segment 1 only with three in use
        {1, 8, 2, 40, 30, 20, 45, 65},    // segment 2 only
        {1, 8, 2, 40, 30, 20, 75, 90},    // segment 3 only
        {2, 16, 3, 40, 30, 20, 10, 60},   // 1 and 2
        {2, 16, 2, 40, 30, 20, 50, 85},   // 2 and 3
        {2, 32, 2, 40, 30, 20, 0, 90},    // all three, whole sound
        {2, 16, 1, 40, 30, 20, 39, 71},   // all three, one frame of each end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << "ch " << c.bits << "bit segments " << c.f1 << "/" << c.f2
                                          << "/" << c.f3 << " range " << c.first << ".." << c.end);
        SoundFixture s = MakeSound(c.channels, c.bits, c.f1 + c.f2 + c.f3, c.f1 * 7 + c.first);
        // Random bytes could form a NaN, which is unequal even to itself and would fail the exact
        // comparison below.
        if (c.bits == 32) {
            // floats: keep them finite
            std::mt19937 gen(3);
            std::uniform_real_distribution<float> d(-1, 1);
            for (std::size_t i = 0; i < s.bytes.size() / 4; ++i) {
                const float f = d(gen);
                std::memcpy(&s.bytes[i * 4], &f, 4);
            }
        }
        const DSP::AnalysisOptions options{c.mode, 1};
        const auto expected = Joined(s, c.mode, c.first, c.end);
        double lo = expected[0], hi = expected[0];
        for (double v : expected)
            lo = std::min(lo, v), hi = std::max(hi, v);

        DSP::CPCMAnalyzer pcm = Over(s, options, c.f1, c.f2, c.f3);
        // The pass from bytes has to come first, since both use the same analyser and nothing here
        // empties its cache again.
        for (bool cached : {false, true}) {
            if (cached)
                pcm.Cache();
            fast_vector<double> v;
            pcm.GetData(v, c.first, c.end);
            EXPECT_EQ(ToStd(v), expected) << (cached ? "cached" : "from bytes");
            // The 80 values of the first row, for example, need room for at least 128.
            EXPECT_GE(v.capacity(), DSP::CeilPowerOfTwo(expected.size()));
            // The call must replace these starting values, not merge the extremes into them.
            double mn = 9, mx = 9;
            ASSERT_TRUE(pcm.GetMinMax(mn, mx, c.first, c.end));
            EXPECT_EQ(mn, lo);
            EXPECT_EQ(mx, hi);
        }
    }
}

// With 60/0/40 frames the empty middle segment ends the sound: the last 40 frames are pointed at
// but must not be counted, read or cached.
TEST(PCMAnalyzer, SegmentThreeCountsOnlyAfterANonEmptySegmentTwo)
{
    SoundFixture s = MakeSound(2, 16, 100, 5);
    const DSP::AnalysisOptions options{2, 1};
    DSP::CPCMAnalyzer pcm = Over(s, options, 60, 0, 40);
    EXPECT_EQ(pcm.FrameCount(), 60u);
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "from bytes");
        if (cached) {
            pcm.Cache();
            EXPECT_EQ(pcm.cache.size(), 60u);
        }
        fast_vector<double> v;
        pcm.GetData(v, 0, 100); // clamped to the frames that are seen
        EXPECT_EQ(ToStd(v), Joined(s, 2, 0, 60));
        // v still holds the 60 values of the call before, so an empty result also shows that old
        // contents are dropped.
        pcm.GetData(v, 70, 100); // first past the end as well
        EXPECT_TRUE(v.empty());
    }
}

TEST(PCMAnalyzer, BlocksComeBackReservedToTheNextPowerOfTwo)
{
    SoundFixture s = MakeSound(2, 16, 3000, 6);
    const DSP::AnalysisOptions options{2, 1};
    DSP::CPCMAnalyzer pcm = Over(s, options, 900, 1100, 1000);
    for (bool cached : {false, true}) {
        if (cached)
            pcm.Cache();
        fast_vector<double> v;
        // Frames 500 to 899 come from segment 1 and 900 to 1499 from segment 2, 400 + 600 values.
        // Room for 1024 is what lets a later transform pad the block without moving it.
        pcm.GetData(v, 500, 1500);
        EXPECT_EQ(v.size(), 1000u);
        EXPECT_EQ(v.capacity(), 1024u);
    }
}

TEST(PCMAnalyzer, EmptyRangeGivesNoExtremesAndLeavesOutputs)
{
    SoundFixture s = MakeSound(1, 16, 50, 7);
    const DSP::AnalysisOptions options{2, 1};
    DSP::CPCMAnalyzer pcm = Over(s, options, 50, 0, 0);
    for (bool cached : {false, true}) {
        if (cached)
            pcm.Cache();
        // Two distinct marker values, so that a write to either output or a swap of the two would
        // show.
        double lo = 42, hi = 43;
        EXPECT_FALSE(pcm.GetMinMax(lo, hi, 20, 20));
        EXPECT_FALSE(pcm.GetMinMax(lo, hi, 60, 80)); // past the end
        EXPECT_EQ(lo, 42);
        EXPECT_EQ(hi, 43);
    }
}

TEST(PCMAnalyzer, CacheDecodesOnceUntilMovedOut)
{
    SoundFixture s = MakeSound(1, 16, 64, 8);
    const DSP::AnalysisOptions options{2, 1};
    DSP::CPCMAnalyzer pcm = Over(s, options, 32, 32, 0);
    pcm.Cache();
    const auto first = ToStd(pcm.cache);
    EXPECT_EQ(first, Joined(s, 2, 0, 64));
    EXPECT_EQ(pcm.cache.capacity(), 64u);

    std::memset(s.bytes.data(), 0, s.bytes.size()); // the bytes change under it
    pcm.Cache();
    EXPECT_EQ(ToStd(pcm.cache), first); // not decoded again

    fast_vector<double> taken; // the owner takes the cache
    taken.swap(pcm.cache);
    // The flag is cleared together with taking the vector, so that the next Cache() decodes again
    // instead of keeping the emptied one.
    pcm.cached = false;
    pcm.Cache();
    // Zero bytes are silence in 16-bit PCM, so 64 zeros can only come from a new decode of the
    // overwritten bytes.
    EXPECT_EQ(ToStd(pcm.cache), std::vector<double>(64, 0.0));
    EXPECT_EQ(ToStd(taken), first);
}

} // namespace
