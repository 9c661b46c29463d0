// The list of recordings: the target's shape, adding from files, waves and
// shared memory, copies of the target, ranges and reordering.
#include "common/SoundData/RecordData.h"
#include "common/Utils/PcmBlock.h"
#include "common/Utils/SharedMemory.h"
#include "common/WaveUtil/WaveFileEx.h"

#include "RecordingSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using SoundData::CRecordDataEx;
using namespace rectest;

namespace {
// The process id keeps test programs running at the same time apart, and the counter does so for
// the calls within one of them. Characters are widened one by one, so the tag has to be plain
// ASCII.
std::wstring BlockName(const char* tag)
{
    static int counter = 0;
    const std::string s =
        std::string("$KvxRecTest$") + tag + std::to_string(getpid()) + "_" + std::to_string(++counter);
    return std::wstring(s.begin(), s.end());
}
} // namespace

// The first element of the list is the recording target, present from the start. The sign of the
// record length chooses its shape: negative for a stopping ring, positive for an overwriting one,
// zero for a linear recording.
TEST(RecordList, StartsWithTheTargetAndShapesIt)
{
    CRecordDataEx records;
    ASSERT_EQ(records.GetCount(), 1u);
    EXPECT_EQ(records.GetCurrentIndex(), 0u);

    struct Case {
        double lengthMs;
        bool ring, overwrite;
        std::uint64_t capacity;
    };
    // 5000 ms at 8000 bytes per second give 40000 bytes, whichever the sign.
    const Case cases[] = {{-5000, true, false, 40000}, {5000, true, true, 40000}, {0, false, true, 0}};
    for (const auto& c : cases) {
        records.recordLength = c.lengthMs;
        // The same target is prepared again in each round, so the last case also shows that a ring
        // turns back into a linear recording.
        records.PrepareRecording(Mono8(), false);
        const auto& target = records.list.front();
        EXPECT_EQ(target.IsRing(), c.ring) << c.lengthMs;
        EXPECT_EQ(target.GetRingCapacity(), c.capacity) << c.lengthMs;
        if (c.ring) {
            EXPECT_EQ(target.IsOverwriting(), c.overwrite) << c.lengthMs;
        }
        EXPECT_FALSE(target.HasData());
        EXPECT_EQ(target.GetFormat().nSamplesPerSec, 8000u);
        EXPECT_EQ(target.MinFrequency, 0) << "a clear or a new recording";
    }
    records.PrepareRecording(Mono8(), true);
    EXPECT_EQ(records.list.front().MinFrequency, 1) << "start-up";
    EXPECT_EQ(records.list.front().MaxFrequency, 4000);

    records.historyBytes = 1001;
    records.PrepareHistory(DSP::MakeWaveFormat(2, 8000, 8));
    // A frame has 2 bytes here, so the odd 1001 is cut to 1000.
    EXPECT_EQ(records.history.GetRingCapacity(), 1000u);
    EXPECT_TRUE(records.history.IsOverwriting());
    EXPECT_EQ(records.history.MinFrequency, 20);
}

// The result is the index of the new element, -1 for a file that is already open, and 0 for one
// that could not be read. Zero cannot be mistaken for a new element, because the target holds that
// index.
TEST(RecordList, AddFromWaveFile)
{
    korvex_test::TempFolder dir("kvxrec");
    CRecordDataEx records;
    SoundData::CRecordDataCore source;
    ASSERT_TRUE(Append(source, Mono8(), Bytes(0, 100)));
    const std::string a = dir.File("a.wav"), b = dir.File("b.wav");
    ASSERT_TRUE(source.WriteWaveFile(a, nullptr));
    ASSERT_TRUE(source.WriteWaveFile(b, nullptr));

    records.list.front().name = a; // the target is never matched
    EXPECT_EQ(records.AddFromWaveFile(a, false, nullptr), 1);
    EXPECT_EQ(records.AddFromWaveFile(b, true, nullptr), 2);
    EXPECT_EQ(records.AddFromWaveFile(a, false, nullptr), -1) << "already open";
    EXPECT_EQ(records.GetCount(), 3u);
    // A match that ignored case would give -1. The 0 shows that the name was taken as a different
    // file, and no file of that name exists.
    EXPECT_EQ(records.AddFromWaveFile(dir.File("A.wav"), false, nullptr), 0) << "names compare with case";
    EXPECT_EQ(records.AddFromWaveFile(dir.File("missing.wav"), false, nullptr), 0);
    EXPECT_EQ(records.GetCount(), 3u);

    EXPECT_EQ(records.GetAt(1)->name, a);
    EXPECT_FALSE(records.GetAt(1)->modified);
    EXPECT_TRUE(records.GetAt(2)->name.empty()) << "unsaved: new data";
    EXPECT_TRUE(records.GetAt(2)->modified);
    EXPECT_EQ(Ordered(*records.GetAt(2)), Bytes(0, 100));
    // An unnamed element never matches, so the file opens again.
    EXPECT_EQ(records.AddFromWaveFile(b, false, nullptr), 3);
}

TEST(RecordList, RangePositionAndSave)
{
    korvex_test::TempFolder dir("kvxrec");
    CRecordDataEx records;
    SoundData::CRecordDataCore& target = records.list.front();
    // 400 bytes at 4 bytes per frame and 100 frames a second last exactly one second, so seconds
    // and fractions of the recording have the same values throughout this test.
    ASSERT_TRUE(Append(target, DSP::MakeWaveFormat(2, 100, 16), std::vector<unsigned char>(400)));

    struct Range {
        double from, to, start, end;
    };
    // The start is limited to the recording, and the end never comes before the start that was
    // asked for: 0.6 to 0.2 becomes 0.6 to 0.6, and 1.5 to 2 is stored as 1 to 1.5.
    for (const Range r :
         {Range{-0.5, 2, 0, 1}, Range{0.6, 0.2, 0.6, 0.6}, Range{1.5, 2, 1, 1.5}, Range{0.2, 0.4, 0.2, 0.4}}) {
        records.SetRange(r.from, r.to);
        EXPECT_DOUBLE_EQ(target.rangeStart, r.start) << r.from << " " << r.to;
        EXPECT_DOUBLE_EQ(target.rangeEnd, r.end) << r.from << " " << r.to;
    }
    // The loop has left another range behind, so this one is set again. Although it lies past the
    // end, it must still yield one frame.
    records.SetRange(1.5, 2);
    std::uint64_t first, end;
    records.GetRangeFrames(first, end);
    EXPECT_EQ(first, 99u) << "the last frame";
    EXPECT_EQ(end, 100u);
    records.SetRange(0.25, 0.5);
    double s, e;
    records.GetRangeSeconds(s, e);
    EXPECT_DOUBLE_EQ(s, 0.25);
    EXPECT_DOUBLE_EQ(e, 0.5);

    records.SetPosition(-3);
    // Any negative position is stored as -1.
    EXPECT_EQ(target.position, -1.0);
    records.SetPosition(0.4);
    EXPECT_EQ(target.position, 0.4);
    records.SetPosition(7);
    EXPECT_EQ(target.position, 1.0) << "limited to the duration";

    // 0.255 s is frame 25.5 at 100 frames a second, and it rounds up to 26.
    EXPECT_EQ(records.SecondsToFrame(0.255), 26u);
    EXPECT_EQ(records.SecondsToFrame(0.005), 1u) << "half away from zero";
    records.Select(5);
    EXPECT_EQ(records.GetCurrentIndex(), 0u) << "out of range changes nothing";

    ASSERT_TRUE(target.modified);
    EXPECT_TRUE(records.SaveCurrent(dir.File("copy.wav"), true, nullptr));
    EXPECT_TRUE(target.modified) << "a saved copy leaves the mark";
    EXPECT_TRUE(records.SaveCurrent(dir.File("saved.wav"), false, nullptr));
    EXPECT_FALSE(target.modified);
    EXPECT_EQ(std::filesystem::file_size(dir.File("saved.wav")), std::filesystem::file_size(dir.File("copy.wav")));

    // A new list has a target without data or format, so converting a time gives 0 and saving
    // fails.
    CRecordDataEx none;
    EXPECT_EQ(none.SecondsToFrame(1.0), 0u);
    EXPECT_FALSE(none.SaveCurrent(dir.File("none.wav"), false, nullptr));
}

// Blocks are taken only if their header and size word describe whole frames in a format that can
// be processed. Anything else gives 0 and leaves the list as it was.
TEST(RecordList, AddFromSharedMemory)
{
    CRecordDataEx records;
    const unsigned char pcm[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        Utils::PcmBlockHeader header;
        std::uint32_t sizeWord; // 0: as written
        bool added;
    };
    // The 8 bytes are two frames in both accepted cases. A size word of 7 is refused because it
    // does not divide into frames of 4 bytes.
    const Case cases[] = {
        {{2, 44100, 16}, 0, true},     {{1, 8000, 32}, 0, true}, // 32 bits mean float
        {{2, 44100, 16}, 7, false},    {{1, 8000, 24}, 0, false},
        {{3, 8000, 16}, 0, false},     {{1, 0, 16}, 0, false}, // no rate
        {{2, 44100, 16}, 5000, false},                         // a size word beyond the mapping
    };
    for (const auto& c : cases) {
        Utils::CSharedMemory block;
        ASSERT_TRUE(Utils::PcmBlock::Create(block, BlockName("shm").c_str(), c.header, pcm, 8));
        if (c.sizeWord) {
            // The size word lies in the 4 bytes right before the samples. It is changed after the
            // block was made, so the block itself is otherwise well formed.
            std::memcpy(block.GetData() - 4, &c.sizeWord, 4);
        }
        const std::size_t before = records.GetCount();
        const std::int64_t index = records.AddFromSharedMemory(block);
        if (!c.added) {
            EXPECT_EQ(index, 0) << c.header.bitsPerSample;
            EXPECT_EQ(records.GetCount(), before);
            continue;
        }
        // New elements go to the end, so the index equals the count from before.
        ASSERT_EQ(index, static_cast<std::int64_t>(before));
        const auto& added = *records.GetAt(before);
        EXPECT_EQ(added.GetFormat().wFormatTag,
                  c.header.bitsPerSample == 32 ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM);
        EXPECT_EQ(Joined(added), std::vector<unsigned char>(pcm, pcm + 8));
        EXPECT_TRUE(added.name.empty());
        EXPECT_TRUE(added.modified);
        // The lock was given back.
        EXPECT_EQ(block.GetMutex().Wait(0), WAIT_OBJECT_0);
        // This gives back the lock that the check on the line before has just taken.
        block.GetMutex().Release();
    }
}

TEST(RecordList, AddFromWave)
{
    CRecordDataEx records;
    WaveUtil::CWaveFileEx wave;
    WaveUtil::CWaveFileEx::ChannelList channels(2);
    // The second channel is the negated first one, so swapped or badly interleaved channels would
    // show up as wrong signs.
    for (double x : {0.25, -0.5}) {
        channels[0].push_back(x);
        channels[1].push_back(-x);
    }
    ASSERT_TRUE(wave.SetFloatChannels(channels, 48000));
    ASSERT_EQ(records.AddFromWave(wave), 1);
    const auto& added = *records.GetAt(1);
    EXPECT_EQ(added.GetFormat().wBitsPerSample, 32);
    // Two frames of two channels at 4 bytes each.
    EXPECT_EQ(added.GetDataSize(), 16u);
    float first[2];
    // The first 8 bytes are one frame, left then right. Both values are exact as floats, so they
    // can be compared without a tolerance.
    std::memcpy(first, Joined(added).data(), 8);
    EXPECT_EQ(first[0], 0.25f);
    EXPECT_EQ(first[1], -0.25f);
    EXPECT_TRUE(added.modified);

    WaveUtil::CWaveFileEx empty;
    EXPECT_EQ(records.AddFromWave(empty), 0);
    EXPECT_EQ(records.GetCount(), 2u);
}

TEST(RecordList, DuplicateTheRecordingTarget)
{
    CRecordDataEx records;
    records.recordLength = 1000; // one second: an overwriting ring of 8000 bytes
    records.PrepareRecording(Mono8(), false);
    // The reference is used again after the copy was added, so adding to the list must not move
    // the elements already in it.
    auto& target = records.list.front();
    ASSERT_TRUE(Append(target, Mono8(), Bytes(0, 6000)));
    // 11000 bytes have gone through 8000 places, so the newest 8000 remain and the oldest of them
    // sits at offset 3000.
    ASSERT_TRUE(Append(target, Mono8(), Bytes(6000 % 256, 5000)));
    // Joined leaves the ring as it is. Ordered would move the oldest byte to offset 0 and spoil
    // the last check of this test.
    const auto ordered = Joined(target);
    target.rangeStart = 0.1;
    target.rangeEnd = 0.9;
    target.FrequencyGraphMaxValue = 3.5;
    target.Interval = 40;
    target.position = 0.3;
    target.name = "target";

    ASSERT_TRUE(records.DuplicateRecordingTarget());
    const auto& copy = *records.GetAt(1);
    // The copy is linear, with the two stretches of the ring joined into one. It takes over the
    // range and the display limits, but starts without a name, position or interval of its own.
    EXPECT_FALSE(copy.IsRing());
    EXPECT_EQ(Joined(copy), ordered) << "oldest first";
    EXPECT_DOUBLE_EQ(copy.rangeStart, 0.1);
    EXPECT_DOUBLE_EQ(copy.rangeEnd, 0.9);
    EXPECT_EQ(copy.FrequencyGraphMaxValue, 3.5);
    EXPECT_EQ(copy.MinFrequency, target.MinFrequency);
    EXPECT_EQ(copy.MaxFrequency, 4000);
    EXPECT_EQ(copy.Interval, 0) << "the analysis step stays unset";
    EXPECT_EQ(copy.position, -1.0);
    EXPECT_TRUE(copy.name.empty());
    EXPECT_TRUE(copy.modified);
    EXPECT_TRUE(copy.IsOverwriting());
    EXPECT_TRUE(target.GetReadPosition() != 0) << "the target is not rearranged";
}

// The order names old indices in their new sequence. An index that is left out removes its
// element, as {0, 3} does with 1 and 2. One that is repeated or out of range makes the call fail
// with the list untouched.
TEST(RecordList, Reorder)
{
    struct Case {
        std::vector<std::size_t> order;
        bool ok;
        std::vector<int> firstBytes;
    };
    const Case cases[] = {
        {{0, 2, 1, 3}, true, {0, 2, 1, 3}},
        {{0, 3}, true, {0, 3}},
        {{0, 1, 1}, false, {0, 1, 2, 3}},
        {{0, 4}, false, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        CRecordDataEx records;
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                records.list.emplace_back();
            // Each recording holds its own index as its only byte, so the first bytes read back
            // later spell out the new order.
            Append(records.list.back(), Mono8(), {static_cast<unsigned char>(i)});
        }
        EXPECT_EQ(SoundData::ReorderRecordList(c.order, records.list), c.ok);
        std::vector<int> got;
        for (auto& r : records.list)
            got.push_back(r.GetData()[0]);
        EXPECT_EQ(got, c.firstBytes);
        records.Select(0);
    }
}
