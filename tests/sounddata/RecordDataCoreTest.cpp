// One recording: rings at their wrap boundaries, linear growth, the range,
// WAV files and the spectrum export.
#include "common/SoundData/RecordDataCore.h"
#include "common/DSP/WaveFile.h"

#include "RecordingSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>

using SoundData::CRecordDataCore;
using namespace rectest;

// Two ways a ring meets its capacity: an overwriting one drops its oldest bytes and reports
// success, a stopping one keeps what it has, takes what still fits and returns false. Joined and
// Ordered are both compared because the bytes must come out oldest first whether they are read
// through the segments or put in order within the buffer.
TEST(RecordingRing, OverwritingAndStoppingRings)
{
    const WAVEFORMATEX f = Mono8();
    {
        CRecordDataCore r;
        r.SetRingCapacity(8, true);
        EXPECT_TRUE(Append(r, f, Bytes(1, 5)));
        EXPECT_EQ(r.GetDataSize(), 5u);
        EXPECT_TRUE(Append(r, f, Bytes(6, 5)));
        EXPECT_EQ(r.GetDataSize(), 8u);
        // Bytes 1 to 10 went into 8 places, so 1 and 2 are gone and 3 to 10 remain.
        EXPECT_EQ(Joined(r), Bytes(3, 8)) << "segments, oldest first";
        EXPECT_EQ(Ordered(r), Bytes(3, 8));
        // After Ordered the oldest byte sits at offset 0. Read and write position are then equal,
        // which is the same picture as an empty ring, so the size has to be checked separately to
        // show that the ring is still full.
        EXPECT_EQ(r.GetReadPosition(), 0u);
        EXPECT_EQ(r.GetWritePosition(), 0u);
        EXPECT_EQ(r.GetDataSize(), 8u) << "still full";
        // The append is longer than the whole ring: of the values 20 to 39 only 32 to 39 can stay,
        // and nothing of the earlier contents survives.
        EXPECT_TRUE(Append(r, f, Bytes(20, 20)));
        EXPECT_EQ(Ordered(r), Bytes(32, 8)) << "the last 8 of a long append";
    }
    {
        CRecordDataCore r;
        r.SetRingCapacity(8, false);
        EXPECT_TRUE(Append(r, f, Bytes(1, 5)));
        // False does not mean that nothing was stored: 6, 7 and 8 fill the last three places, and
        // only 9 and 10 are refused.
        EXPECT_FALSE(Append(r, f, Bytes(6, 5))) << "only 3 of 5 fit";
        EXPECT_EQ(Ordered(r), Bytes(1, 8));
        // The earlier appends have set the flag, so it must be cleared for the check below to say
        // something about the refused append alone.
        r.modified = false;
        EXPECT_FALSE(Append(r, f, Bytes(50, 1)));
        EXPECT_EQ(Ordered(r), Bytes(1, 8)) << "a full stopping ring stores nothing";
        EXPECT_FALSE(r.modified) << "and reports no change";
    }
    CRecordDataCore stereo;
    // An append of no bytes gives the recording its format without any data. The capacity set next
    // depends on it, since a ring holds whole frames: 10 bytes are cut to 8, two frames of 4
    // bytes.
    stereo.AppendBytes(DSP::MakeWaveFormat(2, 44100, 16), nullptr, 0);
    stereo.SetRingCapacity(10, false);
    EXPECT_EQ(stereo.GetRingCapacity(), 8u);
    EXPECT_FALSE(stereo.HasData());
    EXPECT_EQ(stereo.GetDataSize(), 0u);
}

TEST(RecordingRing, MatchesAModelAcrossWrapBoundaries)
{
    // Appends of every size around the capacity against a plain model of the
    // bytes kept; exact fills (w + n = c) included.
    const WAVEFORMATEX f = Mono8();
    for (const bool overwrite : {true, false}) {
        for (const std::uint64_t c : {1u, 7u, 16u}) {
            // The seed depends only on the capacity and the mode, so a failing step number can be
            // reproduced by running the test again.
            std::mt19937 rng(static_cast<unsigned>(c * 2 + overwrite));
            CRecordDataCore r;
            r.SetRingCapacity(c, overwrite);
            std::deque<unsigned char> model;
            int next = 0;
            for (int step = 0; step < 300; ++step) {
                // Sizes run from 0 to 2c + 1, which covers empty appends, exact fills and appends
                // longer than the whole ring. For c = 7 that is 0 to 15.
                const int n = static_cast<int>(rng() % (2 * c + 2));
                const auto bytes = Bytes(next, n);
                next += n;
                // Both values are worked out before the model changes, because they describe the
                // state that the append meets.
                const bool fits = model.size() + n <= c;
                // A partial store counts as a change, so a stopping ring leaves the flag alone
                // only when it was already full or got no bytes. With c = 7 and 5 bytes held, an
                // append of 4 stores 2, returns false and still sets the flag.
                const bool stored = !(overwrite == false && model.size() == c) && n > 0;
                for (unsigned char b : bytes) {
                    // The model works byte by byte: while there is room both modes add, and once
                    // full an overwriting ring trades its oldest byte for the new one while a
                    // stopping ring lets the byte go.
                    if (model.size() < c)
                        model.push_back(b);
                    else if (overwrite) {
                        model.pop_front();
                        model.push_back(b);
                    }
                }
                r.modified = false;
                EXPECT_EQ(Append(r, f, bytes), overwrite || fits) << step;
                EXPECT_EQ(r.modified, stored) << step;
                ASSERT_EQ(r.GetDataSize(), model.size()) << step;
                ASSERT_EQ(Joined(r), std::vector<unsigned char>(model.begin(), model.end())) << step;
                // Byte ranges map onto the segments, straddling the wrap.
                const std::uint64_t size = model.size();
                // Each start is tried in steps of 3 up to the end of the data. When the size is a
                // multiple of 3, the last range is empty and must still be mapped successfully.
                for (std::uint64_t first = 0; first <= size; first += 3) {
                    const unsigned char *p1, *p2;
                    std::uint64_t n1, n2;
                    ASSERT_TRUE(r.MapRangeToSegments(first, size, p1, n1, p2, n2));
                    std::vector<unsigned char> got;
                    // A pointer is used only when its length is not zero. A range that does not
                    // cross the wrap has no second part, and its pointer must then be null.
                    if (n1)
                        got.assign(p1, p1 + n1);
                    if (n2)
                        got.insert(got.end(), p2, p2 + n2);
                    ASSERT_EQ(got, std::vector<unsigned char>(model.begin() + first, model.end()));
                    if (n2 == 0) {
                        EXPECT_EQ(p2, nullptr);
                    }
                }
                // Ordering moves the oldest byte to offset 0, so doing it at each step would leave
                // few wrapped states to test. The six steps in between let the positions travel on
                // around the ring.
                if (step % 7 == 0) { // putting in order keeps the contents and the fill
                    ASSERT_EQ(Ordered(r), std::vector<unsigned char>(model.begin(), model.end())) << step;
                }
            }
        }
    }
}

// The oldest 256 MiB go in one piece when an append meets a recording of 512 MiB. The test needs
// more than 512 MiB of memory for the data alone.
TEST(RecordingLinear, GrowsAndDropsItsOldestQuarterGigabyte)
{
    const WAVEFORMATEX f = Mono8();
    CRecordDataCore r;
    EXPECT_EQ(r.MinFrequency, 0);
    // The empty append supplies only the format. The upper frequency becomes half the sample rate,
    // 4000 for 8000 samples per second, while the recording still counts as having no data.
    ASSERT_TRUE(Append(r, f, {}));
    EXPECT_EQ(r.MinFrequency, 20) << "taking a format sets the frequency range";
    EXPECT_EQ(r.MaxFrequency, 4000);
    EXPECT_FALSE(r.HasData());

    // 512 MiB in 16 MiB pieces; every page starts with its page number.
    std::vector<unsigned char> piece(16 << 20);
    for (std::size_t at = 0; at < 0x20000000; at += piece.size()) {
        for (std::size_t i = 0; i < piece.size(); i += 4096)
            piece[i] = static_cast<unsigned char>((at + i) >> 12);
        ASSERT_TRUE(Append(r, f, piece));
    }
    // Reaching 512 MiB exactly drops nothing yet; it is the next append, even of a single byte,
    // that does.
    ASSERT_EQ(r.GetDataSize(), 0x20000000u);
    ASSERT_TRUE(Append(r, f, {0xAB}));
    // 0x20000000 less the dropped 0x10000000, plus the one new byte.
    ASSERT_EQ(r.GetDataSize(), 0x10000001u);
    const unsigned char* p = r.GetData();
    // The first byte left is the one appended at offset 0x10000000. Its page number 0x10000 is cut
    // to a byte and gives 0; the page after it gives 1.
    EXPECT_EQ(p[0], static_cast<unsigned char>(0x10000000 >> 12));
    EXPECT_EQ(p[4096], static_cast<unsigned char>((0x10000000 + 4096) >> 12));
    // The new byte follows directly after the 256 MiB that were kept.
    EXPECT_EQ(p[0x10000000], 0xAB);
}

// A linear recording fed past its limit several times: whole-page pieces
// whose pages start with their 64-bit offset in the stream of appended
// bytes, so any lost, doubled or shifted page shows.
class RecordingLinearDrops : public ::testing::Test {
protected:
    static constexpr std::uint64_t kMiB = 1 << 20;
    static constexpr std::uint64_t kLimit = CRecordDataCore::kLinearLimitBytes;
    static constexpr std::uint64_t kDrop = CRecordDataCore::kLinearDropBytes;

    // Appends `bytes` (a multiple of 4096) and checks the size rule and both
    // ends of the data.
    void Feed(std::uint64_t bytes)
    {
        // The buffer only grows, so it can be longer than the piece being fed. The code below
        // therefore goes by the byte count passed in, not by the size of the vector.
        if (piece.size() < bytes)
            piece.resize(bytes);
        for (std::uint64_t j = 0; j < bytes; j += 4096) {
            const std::uint64_t at = stream + j;
            std::memcpy(piece.data() + j, &at, sizeof at);
        }
        // The size has to be read before the append, because that is what decides about a drop.
        // The new bytes do not count, so a single append may take the recording past the limit
        // without losing anything.
        const std::uint64_t before = r.GetDataSize();
        ASSERT_TRUE(r.AppendBytes(f, piece.data(), bytes));
        // The stream count must move on before the pages are checked, since CheckPage works back
        // from the end of the stream.
        stream += bytes;
        ASSERT_EQ(r.GetDataSize(), (before > kLimit ? before - kDrop : before) + bytes) << stream;
        CheckPage(0);
        CheckPage(r.GetDataSize() - 4096);
    }

    // The page at `offset` of the data carries its place in the stream.
    void CheckPage(std::uint64_t offset)
    {
        const unsigned char* p = r.GetData();
        std::uint64_t at = 0;
        std::memcpy(&at, p + offset, sizeof at);
        // The data is the tail of the stream, so its first byte has the offset stream minus size.
        // After 513 MiB fed and 256 MiB dropped, 257 MiB are held and page 0 must carry the offset
        // 256 MiB.
        ASSERT_EQ(at, stream - r.GetDataSize() + offset) << "page " << offset << " of the data";
    }

    // Every page, in the data and in its single segment.
    void CheckAll()
    {
        const unsigned char *p1, *p2;
        std::uint64_t n1, n2;
        // The segments and GetData must describe the same stretch of memory, also while the buffer
        // is being compacted and after bytes were dropped at the front.
        r.GetSegments(p1, n1, p2, n2);
        ASSERT_EQ(p1, r.GetData());
        ASSERT_EQ(n1, r.GetDataSize());
        ASSERT_EQ(p2, nullptr) << "a linear recording is one stretch";
        ASSERT_EQ(n2, 0u);
        for (std::uint64_t j = 0; j < n1; j += 4096)
            CheckPage(j);
    }

    // Big pieces up to the limit, then a small one, which drops.
    void FeedUntilDropped()
    {
        // The sum may reach kLimit + 1 but not pass it, so no append in this loop meets a
        // recording that is already over the limit, and none of them drops.
        while (r.GetDataSize() + 128 * kMiB <= kLimit + 1)
            Feed(128 * kMiB);
        // This fills up to kLimit + 1, the smallest size at which the next append drops. If the
        // loop has already landed there, nothing is left to add.
        if (r.GetDataSize() <= kLimit)
            Feed(kLimit + 1 - r.GetDataSize());
        // This append finds the size above the limit, so kDrop bytes leave at the front before its
        // own 1 MiB is counted.
        Feed(kMiB);
    }

    const WAVEFORMATEX f = Mono8();
    CRecordDataCore r;
    std::vector<unsigned char> piece;
    // The number of bytes fed so far, dropped ones included. It is right only as long as the data
    // comes in through Feed.
    std::uint64_t stream = 0;
};

TEST_F(RecordingLinearDrops, KeepTheNewestBytesInOrderAcrossManyDrops)
{
    // Enough drops for the recording to compact its buffer (from the fourth
    // on), with appends after each that carry the work on in steps.
    for (int drop = 0; drop < 5; ++drop) {
        // A failed ASSERT inside a helper returns from that helper only. The wrapper makes the
        // failure end the test as well, before later checks run on a state that is already wrong.
        ASSERT_NO_FATAL_FAILURE(FeedUntilDropped());
        ASSERT_NO_FATAL_FAILURE(CheckAll());
        // Only the fourth drop leaves the recording compacting. The six appends of 32 MiB that
        // follow it give the work room to finish, so the fifth drop must find and leave no work
        // going on.
        EXPECT_EQ(r.IsCompacting(), drop == 3) << "drop " << drop + 1;
        for (int i = 0; i < (drop == 3 ? 6 : 1); ++i)
            ASSERT_NO_FATAL_FAILURE(Feed(32 * kMiB));
        ASSERT_NO_FATAL_FAILURE(CheckAll());
    }
    // A drop right after a huge append, with the earlier work unfinished.
    ASSERT_NO_FATAL_FAILURE(Feed(kLimit + 1 - r.GetDataSize()));
    ASSERT_NO_FATAL_FAILURE(Feed(4096));
    ASSERT_NO_FATAL_FAILURE(CheckAll());

    // Cleared in the middle of the work, it starts afresh.
    r.Clear();
    // After Clear the stream count no longer matches the data, so plain values are used from here
    // on. The second append shows that new bytes still join up with the first: 9 to 48, then 49 to
    // 88.
    ASSERT_TRUE(Append(r, f, Bytes(9, 40)));
    ASSERT_TRUE(Append(r, f, Bytes(49, 40)));
    EXPECT_EQ(Ordered(r), Bytes(9, 80));
    EXPECT_EQ(Joined(r), Bytes(9, 80));
}

TEST_F(RecordingLinearDrops, CopiesAndSetDataWhileCompacting)
{
    // The fourth drop, not a later one, starts compacting the buffer; stop within.
    for (int drop = 0; drop < 4; ++drop) {
        EXPECT_FALSE(r.IsCompacting()) << "before drop " << drop + 1;
        ASSERT_NO_FATAL_FAILURE(FeedUntilDropped());
    }
    EXPECT_TRUE(r.IsCompacting());
    ASSERT_NO_FATAL_FAILURE(Feed(32 * kMiB));
    // The 32 MiB append must not have finished the work; otherwise the copy and SetData below
    // would meet an ordinary recording and prove nothing about this state.
    ASSERT_TRUE(r.IsCompacting());

    // The copy also serves as the reference for SetData further down: it keeps its own bytes when
    // those of the source are handed over.
    const CRecordDataCore copy = r;
    ASSERT_EQ(copy.GetDataSize(), r.GetDataSize());
    const unsigned char *p1, *p2;
    std::uint64_t n1, n2;
    copy.GetSegments(p1, n1, p2, n2);
    EXPECT_EQ(std::memcmp(p1, r.GetData(), n1), 0) << "a copy holds the bytes in use";

    // The size is noted first, since SetData replaces the data that it describes.
    const std::uint64_t size = r.GetDataSize();
    SoundData::ByteVector bytes(4096, 0x77);
    // On a linear recording the vector and the recording trade contents: the recording now holds
    // the 4096 new bytes, and the vector holds the old data without what was dropped before.
    r.SetData(f, bytes);
    ASSERT_EQ(bytes.size(), size) << "the caller receives exactly the old bytes";
    EXPECT_EQ(std::memcmp(bytes.data(), p1, n1), 0);
    EXPECT_EQ(Ordered(r), std::vector<unsigned char>(4096, 0x77));
}

TEST(RecordingLinear, SetDataAndCopies)
{
    const WAVEFORMATEX f = DSP::MakeWaveFormat(2, 44100, 16);
    CRecordDataCore r;
    const auto sixteen = Bytes(0, 16);
    SoundData::ByteVector bytes(sixteen.data(), sixteen.data() + 16);
    // The recording starts with another format and three bytes, so the checks below can tell that
    // SetData replaced both the data and the format, and that the old bytes came back through the
    // argument.
    ASSERT_TRUE(Append(r, Mono8(), Bytes(100, 3)));
    r.modified = false;
    r.SetData(f, bytes);
    EXPECT_EQ(Ordered(r), Bytes(0, 16));
    EXPECT_EQ(bytes.size(), 3u) << "the caller receives the old bytes";
    EXPECT_TRUE(r.modified);
    EXPECT_EQ(r.GetFormat().nChannels, 2);
    EXPECT_EQ(r.MaxFrequency, 22050);

    const CRecordDataCore copy = r;
    const unsigned char *p1, *p2;
    std::uint64_t n1, n2;
    copy.GetSegments(p1, n1, p2, n2);
    EXPECT_EQ(n1, 16u);
    // Separate storage means that a later change to one recording cannot reach the other.
    EXPECT_NE(p1, r.GetData()) << "a copy has its own bytes";

    // A ring: SetData empties it and appends a copy.
    CRecordDataCore ring;
    ring.AppendBytes(Mono8(), nullptr, 0);
    ring.SetRingCapacity(4, true);
    const auto sixBytes = Bytes(1, 6);
    SoundData::ByteVector six(sixBytes.data(), sixBytes.data() + 6);
    ring.SetData(Mono8(), six);
    // Six bytes go through a ring of four, so 1 and 2 are overwritten. Because the ring takes a
    // copy, the vector passed in stays as it was, unlike in the linear case above.
    EXPECT_EQ(Ordered(ring), Bytes(3, 4));
    EXPECT_EQ(six.size(), 6u) << "the caller keeps its bytes";
}

TEST(RecordingRange, BytesFramesAndDuration)
{
    const WAVEFORMATEX f = DSP::MakeWaveFormat(2, 44100, 16);
    CRecordDataCore r;
    // 400 bytes at 4 bytes per frame make 100 frames, so a range value times 100 is a frame
    // number.
    ASSERT_TRUE(Append(r, f, std::vector<unsigned char>(400)));
    struct Case {
        double start, end;
        std::uint64_t first, last;
    };
    // Both ends go down to a whole frame, are kept within the data, and cover at least one frame.
    // 0.00625 to 0.0162 means frames 0.625 to 1.62, hence frame 0 alone, bytes 0 to 4. An end
    // before its start, as in 0.9 to 0.1, gives the one frame at the start.
    const Case cases[] = {
        {0.5, 0.5, 200, 204}, {0, 1, 0, 400},       {0.25, 0.75, 100, 300}, {1, 1, 396, 400},
        {-1, 2, 0, 400},      {0.9, 0.1, 360, 364}, {0.0049, 0.0051, 0, 4}, {0.00625, 0.0162, 0, 4},
    };
    for (const auto& c : cases) {
        r.rangeStart = c.start;
        r.rangeEnd = c.end;
        std::uint64_t first, end;
        r.GetRangeBytes(first, end);
        EXPECT_EQ(first, c.first) << c.start << ".." << c.end;
        EXPECT_EQ(end, c.last) << c.start << ".." << c.end;
    }
    CRecordDataCore empty;
    // The variables start at 7, so the zeros have to come from the call.
    std::uint64_t first = 7, end = 7;
    empty.GetRangeBytes(first, end);
    EXPECT_EQ(first + end, 0u);

    CRecordDataCore second;
    ASSERT_TRUE(Append(second, DSP::MakeWaveFormat(1, 44100, 8), std::vector<unsigned char>(44100)));
    EXPECT_DOUBLE_EQ(second.GetDurationSeconds(), 1.0);
}

TEST(RecordingFiles, WriteTheRangeOfAWrappedRingAndReadItBack)
{
    korvex_test::TempFolder dir("kvxrec");
    const WAVEFORMATEX f = DSP::MakeWaveFormat(1, 8000, 16);
    CRecordDataCore r;
    r.AppendBytes(f, nullptr, 0);
    r.SetRingCapacity(4000, true);
    ASSERT_TRUE(Append(r, f, Bytes(0, 3000)));
    ASSERT_TRUE(Append(r, f, Bytes(3000 % 256, 3000))); // wraps: the oldest byte sits at 2000
    // Joined reads the segments and leaves the ring wrapped, so the file below is written from two
    // separate stretches.
    const auto all = Joined(r);
    // The range covers bytes 1000 to 3000 counted from the oldest one. That one sits at offset
    // 2000, so the range lies at 3000 to 4000 and goes on at 0 to 1000, across the wrap.
    r.rangeStart = 0.25;
    r.rangeEnd = 0.75;
    r.name = "kept";
    // The mark must be set beforehand, or finding it cleared after the write would show nothing.
    ASSERT_TRUE(r.modified);
    const std::string path = dir.File("range.wav");
    ASSERT_TRUE(r.WriteWaveFile(path, nullptr));
    EXPECT_FALSE(r.modified);
    EXPECT_EQ(r.name, "kept");

    CRecordDataCore back;
    Listener listener;
    ASSERT_TRUE(back.ReadWaveFile(path, &listener));
    EXPECT_EQ(Ordered(back), std::vector<unsigned char>(all.begin() + 1000, all.begin() + 3000));
    // Reading takes the path as the name, whereas writing above left the name alone.
    EXPECT_EQ(back.name, path);
    EXPECT_FALSE(back.modified);
    EXPECT_FALSE(back.IsRing());
    // 2000 bytes in blocks of 2048: one step, no full block before the end.
    EXPECT_EQ(listener.begins, (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(listener.positions.empty());
    EXPECT_EQ(listener.ends, 1);
}

TEST(RecordingFiles, ProgressAndCancel)
{
    korvex_test::TempFolder dir("kvxrec");
    const WAVEFORMATEX f = DSP::MakeWaveFormat(1, 8000, 16);
    CRecordDataCore r;
    // 6000 bytes make three blocks of 2048, the last one holding only 1904.
    ASSERT_TRUE(Append(r, f, std::vector<unsigned char>(6000, 1)));
    const std::string path = dir.File("p.wav");

    Listener writing;
    ASSERT_TRUE(r.WriteWaveFile(path, &writing));
    EXPECT_EQ(writing.begins, (std::vector<std::int64_t>{3}));
    // Writing reports each block, starting from 0. Reading below reports only after a full block,
    // so the short third one brings no position there.
    EXPECT_EQ(writing.positions, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(writing.ends, 1);

    Listener reading;
    CRecordDataCore back;
    ASSERT_TRUE(back.ReadWaveFile(path, &reading));
    EXPECT_EQ(reading.begins, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(reading.positions, (std::vector<std::int64_t>{1, 2}));

    // A cancelled read leaves the recording as it was; no EndStep.
    Listener cancel;
    cancel.cancelAt = 1;
    // The two extra bytes make the recording differ from the file. Without them, a read that
    // replaced the data in spite of the cancel would go unnoticed.
    ASSERT_TRUE(Append(back, f, {9, 9}));
    const auto before = Ordered(back);
    EXPECT_FALSE(back.ReadWaveFile(path, &cancel));
    EXPECT_EQ(Ordered(back), before);
    EXPECT_EQ(cancel.ends, 0);

    // A cancelled write leaves an existing file as it was, and makes none.
    Listener stop;
    stop.cancelAt = 0;
    // The file still holds the result of the complete write above, and its bytes are kept to
    // compare with what is there after the cancelled one.
    std::ifstream in(path, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(r.WriteWaveFile(path, &stop));
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), original);
    Listener stopAgain;
    stopAgain.cancelAt = 0;
    EXPECT_FALSE(r.WriteWaveFile(dir.File("none.wav"), &stopAgain));
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.wav")));
    EXPECT_FALSE(CRecordDataCore().WriteWaveFile(dir.File("empty.wav"), nullptr)) << "no data, no file";
}

TEST(RecordingFiles, BadFilesLeaveTheRecordingUnchanged)
{
    korvex_test::TempFolder dir("kvxrec");
    // A file that ends inside its data chunk.
    CRecordDataCore source;
    ASSERT_TRUE(Append(source, DSP::MakeWaveFormat(1, 8000, 16), std::vector<unsigned char>(1000, 3)));
    const std::string cut = dir.File("cut.wav");
    ASSERT_TRUE(source.WriteWaveFile(cut, nullptr));
    // The header still announces 1000 bytes of data while only 900 are left.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 100);
    // A format the analyser cannot process (24-bit PCM).
    const std::string wide = dir.File("24.wav");
    {
        WAVEFORMATEX f24 = DSP::MakeWaveFormat(1, 8000, 24);
        // The sizes are set to fit 24-bit mono: 3 bytes per frame, and 8000 frames a second make
        // 24000 bytes.
        f24.nBlockAlign = 3;
        f24.nAvgBytesPerSec = 24000;
        DSP::CWaveFile w;
        ASSERT_TRUE(SUCCEEDED(w.Open(wide, &f24, DSP::WAVEFILE_WRITE)));
        const unsigned char b[6] = {};
        DWORD n = 0;
        ASSERT_TRUE(SUCCEEDED(w.Write(6, b, &n)));
        // The file has to be closed before the loop below reads it, so that its header and data
        // are complete.
        ASSERT_TRUE(SUCCEEDED(w.Close()));
    }
    for (const std::string& path : {cut, wide, dir.File("missing.wav")}) {
        CRecordDataCore r;
        // The old contents are 8-bit while the files hold 16 or 24 bits, so a format taken over
        // before the read failed would show in the last check.
        ASSERT_TRUE(Append(r, Mono8(), Bytes(1, 4)));
        r.name = "mine";
        EXPECT_FALSE(r.ReadWaveFile(path, nullptr)) << path;
        EXPECT_EQ(Ordered(r), Bytes(1, 4));
        EXPECT_EQ(r.name, "mine");
        EXPECT_EQ(r.GetFormat().wBitsPerSample, 8);
    }
}

TEST(FrequencyExport, BinRange)
{
    // K bins run from 0 Hz to half the rate, so 513 bins at 44100 are 43.07 Hz apart. The lower
    // bound goes down to a bin and the upper one goes up, and end lies one past the last bin: 100
    // to 200 Hz is 2.32 to 4.64, so bins 2 to 5 and end 6.
    struct Case {
        int minF, maxF;
        std::uint32_t rate;
        std::uint64_t K, first, end;
    };
    const Case cases[] = {
        {20, 100, 44100, 513, 0, 4},                                          // bin width 43.07 Hz: bins 0 to 3
        {1, 100, 44100, 513, 0, 4},                                           // 1 counts as 0 Hz
        {0, 22050, 44100, 513, 0, 513},                                       // everything
        {100, 200, 44100, 513, 2, 6},                                         // 100 Hz lies in bin 2.32: from bin 2
        {86, 86, 44100, 513, 1, 3},     {30000, 40000, 44100, 513, 512, 512}, // above Nyquist: nothing
        {20, 100, 1, 513, 0, 0},                                              // no Nyquist band
    };
    for (const auto& c : cases) {
        std::uint64_t first, end;
        SoundData::FrequencyBinRange(c.minF, c.maxF, c.rate, c.K, first, end);
        EXPECT_EQ(first, c.first) << c.minF << "-" << c.maxF;
        EXPECT_EQ(end, c.end) << c.minF << "-" << c.maxF;
    }
}

TEST(FrequencyExport, FileBytes)
{
    korvex_test::TempFolder dir("kvxrec");
    // 1024 float samples of 0.5: all energy at DC, exactly.
    const WAVEFORMATEX f = DSP::MakeWaveFormat(1, 44100, 32);
    CRecordDataCore r;
    std::vector<unsigned char> bytes(1024 * 4);
    const float half = 0.5f;
    for (int i = 0; i < 1024; ++i)
        std::memcpy(&bytes[4 * i], &half, 4);
    ASSERT_TRUE(Append(r, f, bytes));
    r.MinFrequency = 20;
    r.MaxFrequency = 100;
    // The header ends in a bare line feed, but the file is expected to have carriage return and
    // line feed there, as on the other lines. The expected text spells out the UTF-8 bytes one by
    // one, so it pins the encoding of the file too.
    const std::string header = "周波数(Hz), 振幅, 位相(rad), 実数部, 虚数部\n";
    const std::string path = dir.File("freq.txt");
    Listener listener;
    ASSERT_TRUE(r.SaveFrequencyData(path, header, {0, 0}, &listener));
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string expected = "\xE5\x91\xA8\xE6\xB3\xA2\xE6\x95\xB0(Hz), \xE6\x8C\xAF\xE5\xB9\x85, "
                                 "\xE4\xBD\x8D\xE7\x9B\xB8(rad), \xE5\xAE\x9F\xE6\x95\xB0\xE9\x83\xA8, "
                                 "\xE8\x99\x9A\xE6\x95\xB0\xE9\x83\xA8\r\n"
                                 "0, 0.5, 0, 0.5, 0\r\n"
                                 "43.0664, 0, 0, 0, 0\r\n"
                                 "86.1328, 0, 0, 0, 0\r\n"
                                 "129.199, 0, 0, 0, 0\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(listener.begins, (std::vector<std::int64_t>{4}));
    EXPECT_EQ(listener.positions, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(listener.ends, 1);

    // A cancel leaves the file that was there as it was, and writes none
    // where there was none; no data writes nothing.
    Listener cancel;
    // Position 2 is the third of four lines, so the cancel comes with the export already under
    // way. The old file must still be whole afterwards.
    cancel.cancelAt = 2;
    EXPECT_FALSE(r.SaveFrequencyData(path, header, {0, 0}, &cancel));
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), expected);
    const std::string fresh = dir.File("fresh.txt");
    Listener cancelFresh;
    cancelFresh.cancelAt = 2;
    EXPECT_FALSE(r.SaveFrequencyData(fresh, header, {0, 0}, &cancelFresh));
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_FALSE(CRecordDataCore().SaveFrequencyData(fresh, header, {0, 0}, nullptr));
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

// Bin 8 lies at 8 * 8000 / 256 = 250 Hz. The cosine's amplitude of 0.5 must appear unhalved in
// that bin, just as the constant 0.5 did at 0 Hz in the test above, although a real cosine shares
// its energy with the mirrored bin.
TEST(FrequencyExport, ValuesFollowTheSpectrum)
{
    korvex_test::TempFolder dir("kvxrec");
    // A 16-bit cosine on bin 8 of 256 samples, amplitude 0.5, with the range
    // limited to its neighbourhood.
    const WAVEFORMATEX f = DSP::MakeWaveFormat(1, 8000, 16);
    CRecordDataCore r;
    std::vector<unsigned char> bytes(512);
    for (int i = 0; i < 256; ++i) {
        // Rounding to 16 bits adds a small error to each sample, which is why the values below are
        // compared with a tolerance.
        const std::int16_t s = DSP::EncodeSample16(0.5 * std::cos(2 * M_PI * 8 * i / 256));
        std::memcpy(&bytes[2 * i], &s, 2);
    }
    ASSERT_TRUE(Append(r, f, bytes));
    r.MinFrequency = 200;
    r.MaxFrequency = 300;
    const std::string path = dir.File("cos.txt");
    ASSERT_TRUE(r.SaveFrequencyData(path, "h\n", {0, 0}, nullptr));
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // The line is split at the line feed, so the carriage return stays at its end and can be
    // checked.
    std::getline(in, line);
    EXPECT_EQ(line, "h\r");
    int lines = 0;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        double freq, amp, phase, re, im;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf, %lf, %lf, %lf, %lf", &freq, &amp, &phase, &re, &im), 5) << line;
        const int k = static_cast<int>(std::lround(freq * 256 / 8000));
        // The printed frequencies must be exact. The bins are 31.25 Hz apart, so 187.5 to 312.5
        // need no more than five digits and lose nothing in the text.
        EXPECT_DOUBLE_EQ(freq, k * 8000.0 / 256);
        EXPECT_NEAR(amp, k == 8 ? 0.5 : 0.0, 1e-4) << k;
        EXPECT_NEAR(re, k == 8 ? 0.5 : 0.0, 1e-4) << k;
        EXPECT_NEAR(im, 0.0, 1e-4) << k;
        ++lines;
    }
    EXPECT_EQ(lines, 5) << "bins 6.4 to 9.6 need bins 6 to 10";
}
