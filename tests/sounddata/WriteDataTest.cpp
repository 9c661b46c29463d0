// The block writer: conversion per width, interleaving, blocks and flushes.
#include "common/WaveUtil/WriteData.h"
#include "common/DSP/DiracLibrary.h"
#include "common/DSP/WaveFormat.h"

#include <gtest/gtest.h>

#include <cstring>

using fast_stl::fast_vector;

namespace {

using Channels = std::vector<fast_vector<double>>;

// Feeds channels of doubles to the memory writer and compares the resulting bytes, flush sizes and
// return values with worked-out expectations. The recording subclass notes how full the block is
// at each flush and can refuse one, which makes block boundaries and failures visible. The last
// test is separate: it loads the Dirac library from prepared folders and checks what a successful,
// a failed and a freed load leave behind.
fast_vector<double> Of(std::initializer_list<double> values)
{
    fast_vector<double> v;
    for (double x : values)
        v.push_back(x);
    return v;
}

// Records the size of every flush; fails from the flush numbered failAt on.
class CRecordingWriter : public WaveUtil::CWriteMemory {
public:
    CRecordingWriter(const WAVEFORMATEX& format, fast_vector<unsigned char>& target, int failAt = -1)
        : CWriteMemory(format, target), failAt(failAt)
    {
    }
    std::vector<std::uint64_t> flushes;
    int failAt;

protected:
    bool Flush() override
    {
        // Noted before the base class handles the block, so the entry is the byte count about to
        // be flushed, refused flushes included.
        flushes.push_back(filled);
        if (static_cast<int>(flushes.size()) - 1 == failAt)
            return false;
        return CWriteMemory::Flush();
    }
};

std::vector<unsigned char> Bytes(const fast_vector<unsigned char>& v) { return {v.begin(), v.end()}; }

} // namespace

TEST(WriteData, ConvertsEachWidth)
{
    auto f32 = [](float f) {
        std::vector<unsigned char> b(4);
        std::memcpy(b.data(), &f, 4);
        return b;
    };
    std::vector<unsigned char> d64(8);
    // A third has no exact binary form, so its float and double values differ: a 64-bit path that
    // went through float would fail the comparison.
    const double third = 1.0 / 3;
    std::memcpy(d64.data(), &third, 8);

    WAVEFORMATEX odd = DSP::MakeWaveFormat(1, 8000, 16);
    odd.wBitsPerSample = 24; // written as 16 bits, the third byte stays 0
    odd.nBlockAlign = 3;
    struct Case {
        WAVEFORMATEX format;
        Channels channels;
        std::vector<unsigned char> bytes;
    };
    // Integer samples are little-endian: 1.0 becomes 0x7FFF, stored FF 7F, and -1.0 becomes
    // 0x8000. Eight-bit samples are unsigned around 0x80, so -0.5 gives 128 - 64 = 0x40, and 2.0
    // is clipped to 0xFF. The stereo case expects left then right within each frame.
    const Case cases[] = {
        {DSP::MakeWaveFormat(1, 8000, 16), {Of({1.0, -1.0})}, {0xFF, 0x7F, 0x00, 0x80}},
        {DSP::MakeWaveFormat(1, 8000, 8), {Of({0.0, 1.0, -1.0, 2.0, -0.5})}, {0x80, 0xFF, 0x00, 0xFF, 0x40}},
        {DSP::MakeWaveFormat(2, 8000, 16),
         {Of({0.5, 0.0}), Of({-0.5, 1.0})},
         {0x00, 0x40, 0x00, 0xC0, 0, 0, 0xFF, 0x7F}},
        {DSP::MakeWaveFormat(1, 8000, 32), {Of({third})}, f32(static_cast<float>(third))},
        {DSP::MakeWaveFormat(1, 8000, 64), {Of({third})}, d64},
        {odd, {Of({-1.0})}, {0x00, 0x80, 0x00}},
    };
    for (const auto& c : cases) {
        fast_vector<unsigned char> out;
        WaveUtil::CWriteMemory writer(c.format, out);
        ASSERT_TRUE(writer.WriteChannels(c.channels)) << c.format.wBitsPerSample;
        EXPECT_EQ(Bytes(out), c.bytes) << c.format.wBitsPerSample << " bits, " << c.format.nChannels << " ch";
    }
}

TEST(WriteData, WritesBlockByBlock)
{
    const WAVEFORMATEX stereo = DSP::MakeWaveFormat(2, 44100, 16);
    Channels channels(2);
    // 1025 frames of 4 bytes are 4100 bytes, one frame more than a 4096-byte block holds, so a
    // second flush of 4 bytes is expected. The right channel is the left negated, which would
    // expose swapped channels.
    for (int i = 0; i < 1025; ++i) {
        channels[0].push_back(i / 2048.0);
        channels[1].push_back(-i / 2048.0);
    }
    fast_vector<unsigned char> out;
    CRecordingWriter writer(stereo, out);
    ASSERT_TRUE(writer.WriteChannels(channels));
    EXPECT_EQ(writer.flushes, (std::vector<std::uint64_t>{4096, 4}));
    ASSERT_EQ(out.size(), 4100u);
    // Checks the first two frames and the two on either side of the block boundary: 1023 ends the
    // first block, 1024 is alone in the second. Frame i starts at byte 4 * i, with the right
    // sample 2 bytes later.
    for (int i : {0, 1, 1023, 1024}) {
        std::int16_t l, r;
        std::memcpy(&l, out.data() + 4 * i, 2);
        std::memcpy(&r, out.data() + 4 * i + 2, 2);
        EXPECT_EQ(l, DSP::EncodeSample16(i / 2048.0)) << i;
        EXPECT_EQ(r, DSP::EncodeSample16(-i / 2048.0)) << i;
    }

    // A failing flush stops the writing; what went before stays.
    fast_vector<unsigned char> partial;
    CRecordingWriter failing(stereo, partial, 0);
    EXPECT_FALSE(failing.WriteChannels(channels));
    // A single entry shows that the writer did not go on to the remaining frame after the refusal.
    EXPECT_EQ(failing.flushes.size(), 1u);
    EXPECT_TRUE(partial.empty());

    // Empty channels write nothing and succeed.
    CRecordingWriter empty(stereo, partial);
    EXPECT_TRUE(empty.WriteChannels(Channels(2)));
    EXPECT_TRUE(empty.flushes.empty());
}

TEST(WriteData, RefusesChannelsThatDoNotMatchTheFormat)
{
    const WAVEFORMATEX stereo = DSP::MakeWaveFormat(2, 44100, 16);
    WAVEFORMATEX narrow = stereo;
    // Two 16-bit samples need 4 bytes per frame.
    narrow.nBlockAlign = 2; // a frame too small for its samples
    struct Case {
        WAVEFORMATEX format;
        Channels channels;
    };
    const Case cases[] = {
        {stereo, {Of({0.1, 0.2})}},            // one channel for a stereo format
        {stereo, {Of({0.1, 0.2}), Of({0.1})}}, // second channel shorter
        {narrow, {Of({0.1}), Of({0.1})}},
    };
    for (const auto& c : cases) {
        fast_vector<unsigned char> out;
        CRecordingWriter writer(c.format, out);
        EXPECT_FALSE(writer.WriteChannels(c.channels));
        // The refusal must come before the first flush, so that no part of a mismatched set
        // reaches the target.
        EXPECT_TRUE(writer.flushes.empty());
    }
}

TEST(DiracLibrary, ProbeNeedsAllFiveEntryPointsInTheGivenFolder)
{
    DSP::CDiracLibrary full;
    ASSERT_TRUE(full.LoadFrom(std::string(DIRAC_TEST_DIR) + "/dirac_full/"));
    EXPECT_NE(full.module, nullptr);
    EXPECT_NE(full.processInterleaved, nullptr);
    full.Free();
    EXPECT_EQ(full.module, nullptr);

    DSP::CDiracLibrary partial;
    // A failed load must leave neither the module handle nor an entry point set. This path has no
    // trailing slash, unlike the one above.
    EXPECT_FALSE(partial.LoadFrom(std::string(DIRAC_TEST_DIR) + "/dirac_partial"));
    EXPECT_EQ(partial.module, nullptr);
    EXPECT_EQ(partial.createInterleaved, nullptr);

    DSP::CDiracLibrary relative;
    EXPECT_FALSE(relative.LoadFrom("dirac_full/"));
    EXPECT_FALSE(relative.LoadFrom(""));
    // The test program's own folder holds no such library.
    EXPECT_FALSE(relative.Load());
    EXPECT_FALSE(DSP::IsDiracLibraryAvailable());
}
