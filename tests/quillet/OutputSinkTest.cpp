/*
 * Checks the shared-memory output by writing PCM through a `CSharedMemoryWriter` and reading it
 * back by name, through a mapping of its own, with `Utils::PcmBlock`. The writer stays open during
 * each read-back, so the block is examined while its producer still holds it. Throughout, the
 * block's size is the PCM byte count plus 8, and the count given to `Open` sets the initial size.
 * The cases cover growth past that prediction, a stream that falls short of it, and refused sizes
 * and names.
 */
#include "Quillet/OutputSink.h"

#include "common/DSP/WaveFormat.h"
#include "common/Utils/PcmBlock.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The process id separates concurrent test runs and the counter separates calls within one. The
// tag is widened char by char, so it must be plain ASCII.
std::wstring UniqueName(const char* tag)
{
    static int counter = 0;
    return L"$QuilletTest$" + std::to_wstring(getpid()) + L"_" + std::to_wstring(++counter) +
           std::wstring(tag, tag + std::strlen(tag));
}

// Byte i is (i * 31 + seed) mod 256: seed 1 gives 1, 32, 63. As 31 is odd, values repeat only
// after 256 bytes, so shifted or lost data shows up.
std::vector<unsigned char> Pattern(std::size_t n, unsigned seed)
{
    std::vector<unsigned char> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>((i * 31 + seed) & 0xFF);
    return v;
}

// Reads the block as the analyser does: header, then size word - 8 bytes.
std::vector<unsigned char> ReadBack(const std::wstring& name, Utils::PcmBlockHeader& header)
{
    Utils::CSharedMemory block;
    EXPECT_TRUE(block.Open(name.c_str(), false));
    Utils::CSharedMemory::Lock lock(block);
    const unsigned char* pcm = nullptr;
    std::uint32_t bytes = 0;
    EXPECT_TRUE(Utils::PcmBlock::Read(block, header, pcm, bytes));
    // The copy is made before the lock and the mapping are released.
    return std::vector<unsigned char>(pcm, pcm + bytes);
}

} // namespace

TEST(SharedMemoryWriter, GrowsWithinCapacityThenRemapsKeepingBytes)
{
    const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 44100, 16);
    const std::wstring name = UniqueName("grow");
    CSharedMemoryWriter w;
    // 1000 stereo 16-bit frames of 4 bytes each, so the block starts at 4008.
    const std::uint64_t predicted = 4 * 1000;
    ASSERT_TRUE(w.Open(name, format, predicted));
    EXPECT_EQ(w.Block().GetSize(), 8 + predicted);
    const std::uint32_t capacity = w.Block().GetCapacity();
    ASSERT_GT(capacity, 8 + predicted);

    // A few bytes more than predicted still fit: only the size word grows.
    const auto first = Pattern(predicted + 16, 1);
    unsigned char* dataBefore = w.Block().GetData();
    ASSERT_TRUE(w.Append(first.size(), first.data()));
    EXPECT_EQ(w.Block().GetSize(), 8 + first.size());
    EXPECT_EQ(w.Block().GetCapacity(), capacity);
    EXPECT_EQ(w.Block().GetData(), dataBefore);

    // Far beyond the capacity: mapped anew, earlier bytes still in place.
    const auto second = Pattern(capacity * 3, 7);
    // Three times the capacity cannot fit, whatever the capacity turned out to be.
    ASSERT_TRUE(w.Append(second.size(), second.data()));
    EXPECT_GT(w.Block().GetCapacity(), capacity);

    Utils::PcmBlockHeader header{};
    const auto all = ReadBack(name, header);
    // Unary plus hands the macro a promoted copy instead of a reference to the header's field.
    EXPECT_EQ(+header.channels, 2);
    EXPECT_EQ(+header.samplesPerSec, 44100u);
    EXPECT_EQ(+header.bitsPerSample, 16);
    ASSERT_EQ(all.size(), first.size() + second.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), all.begin() + first.size()));
}

TEST(SharedMemoryWriter, ShortStreamEndsInSilenceOfThePredictedSize)
{
    const WAVEFORMATEX format = DSP::MakeWaveFormat(1, 8000, 16);
    const std::wstring name = UniqueName("short");
    CSharedMemoryWriter w;
    ASSERT_TRUE(w.Open(name, format, 100));
    const auto bytes = Pattern(60, 3);
    ASSERT_TRUE(w.Append(bytes.size(), bytes.data()));
    Utils::PcmBlockHeader header{};
    const auto all = ReadBack(name, header);
    // 60 bytes written against 100 predicted leave 40 zeros at the end.
    ASSERT_EQ(all.size(), 100u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), all.begin()));
    for (std::size_t i = 60; i < 100; ++i)
        EXPECT_EQ(all[i], 0) << i;
}

TEST(SharedMemoryWriter, RefusesBlocksPastFourGiBAndNamesInUse)
{
    const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 44100, 16);
    CSharedMemoryWriter tooBig;
    // 4294967288 bytes plus 8 make exactly 2^32, one more than a 32-bit size can hold.
    EXPECT_FALSE(tooBig.Open(UniqueName("big"), format, 0xFFFFFFFFull - 7));

    // The rule every program shares: no empty name, no "/".
    for (const std::wstring& bad : {std::wstring(), L"a/" + UniqueName("slash"), L"/" + UniqueName("lead")}) {
        CSharedMemoryWriter writer;
        EXPECT_FALSE(writer.Open(bad, format, 16)) << std::string(bad.begin(), bad.end());
        COutputSink sink;
        EXPECT_FALSE(sink.Open(std::string(bad.begin(), bad.end()), format, 16, true));
    }

    const std::wstring name = UniqueName("dup");
    CSharedMemoryWriter first, second;
    ASSERT_TRUE(first.Open(name, format, 16));
    // `first` is still open and holds the name.
    EXPECT_FALSE(second.Open(name, format, 16));

    // Appending past the 32-bit limit fails without touching the block.
    const unsigned char byte = 0;
    // Only one byte lies behind the pointer, so the refusal has to come before any copying.
    EXPECT_FALSE(first.Append(0xFFFFFFFFull, &byte));
    EXPECT_EQ(first.Block().GetSize(), 8u + 16u);
}
