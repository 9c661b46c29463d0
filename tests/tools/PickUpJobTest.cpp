// The cut-out on a generated recording: mono 16-bit 8 kHz, 3 s of silence
// with a 0.9 burst from 1.2 s to 1.5 s.
#include "Tools/PickUpJob.h"

#include "common/DSP/WaveFormat.h"
#include "common/SoundData/RecordData.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Dialog::PickUpJob;

namespace {

// Checks how PickUpJob finds loud stretches in a recording, sorts them into short and long pieces
// and writes those as WAV files. The fixture builds a recording with one burst at a known place
// and points the job at its bytes. Analyze has to run before Write, since it fills the piece lists
// that Write works through. A counting listener cancels either step at a chosen call, and a
// temporary folder takes the output.
constexpr int kRate = 8000;

class Listener : public GenericUtility::CProgressListener {
public:
    void BeginStep(std::int64_t) override {}
    // Answers false from call number cancelAt on: with 5, four calls go on and the fifth cancels.
    bool Progress(std::int64_t) override { return ++calls < cancelAt; }
    void EndStep() override {}
    int calls = 0;
    // High enough that a listener left at its default does not cancel these short runs.
    int cancelAt = 1 << 30;
};

// A file that cannot be opened reads as an empty string, which also fails a comparison with
// expected text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PickUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::int16_t> samples(3 * kRate, 0);
        // Integer arithmetic puts the burst exactly on frames 9600 to 11999, which is 1.2 s up to
        // but not including 1.5 s.
        for (int i = 12 * kRate / 10; i < 15 * kRate / 10; ++i)
            samples[i] = static_cast<std::int16_t>(0.9 * 32767);
        SoundData::CRecordDataCore& target = records.GetCurrent();
        ASSERT_TRUE(target.AppendBytes(format, samples.data(), samples.size() * 2));
        // The job gets plain pointers to the fixture's format and to the record's buffer, so the
        // bytes are fetched only after the samples were appended. The range starts out as the
        // whole recording, 48000 bytes.
        job.format = &format;
        job.bytes = target.GetData();
        job.firstByte = 0;
        job.endByte = target.GetDataSize();
    }

    bool Analyze(double threshold, unsigned duration, Listener* listener = nullptr)
    {
        // The folder is passed with a trailing slash, so that the piece paths can equal those At()
        // builds.
        return job.Analyze(threshold, 100, duration, 100, "voice", folder.Path().string() + "/", listener);
    }
    std::string At(const std::string& name) const { return folder.File(name); }

    WAVEFORMATEX format = DSP::MakeWaveFormat(1, kRate, 16);
    SoundData::CRecordDataEx records;
    PickUpJob job;
    korvex_test::TempFolder folder{"kvxpickup"};
};

} // namespace

TEST_F(PickUp, SortsStretchesByDurationAndNamesThemByStart)
{
    struct Case {
        double threshold;
        unsigned duration;
        std::vector<std::string> shortNames, longNames;
        double first, end; // seconds, margin included
    };
    // The burst lasts 300 ms, so it is long for a duration of 100 or 300 and short for 500. The
    // name carries the start of the burst, 1200 ms, while the bytes include 0.1 s of margin on
    // both sides. Threshold 0 takes in the silence too, and the margins stop at the recording's
    // ends; 0.95 lies above the burst and finds nothing.
    const Case cases[] = {
        {0.5, 100, {}, {"voice_L0000_1200.wav"}, 1.1, 1.6},
        {0.5, 300, {}, {"voice_L0000_1200.wav"}, 1.1, 1.6}, // exactly the duration is long
        {0.5, 500, {"voice_S0000_1200.wav"}, {}, 1.1, 1.6},
        {0.0, 100, {}, {"voice_L0000_0.wav"}, 0.0, 3.0},
        {0.95, 100, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " " << c.duration);
        ASSERT_TRUE(Analyze(c.threshold, c.duration));
        std::vector<std::string> shortNames, longNames;
        for (const auto& piece : job.shortPieces)
            shortNames.push_back(std::filesystem::path(piece.path).filename().string());
        for (const auto& piece : job.longPieces)
            longNames.push_back(std::filesystem::path(piece.path).filename().string());
        EXPECT_EQ(shortNames, c.shortNames);
        EXPECT_EQ(longNames, c.longNames);
        // Each case fills at most one of the two lists, so the first piece of the filled one is
        // the piece to check.
        const auto& all = job.shortPieces.empty() ? job.longPieces : job.shortPieces;
        if (!all.empty()) {
            // Seconds times rate times 2 bytes: 1.1 s is byte 17600. The product may not be exact
            // in floating point, hence the tolerant comparison.
            EXPECT_DOUBLE_EQ(all[0].firstByte, c.first * kRate * 2);
            EXPECT_DOUBLE_EQ(all[0].endByte, c.end * kRate * 2);
            EXPECT_EQ(all[0].path, At(c.longNames.empty() ? c.shortNames[0] : c.longNames[0]));
        }
    }
}

TEST_F(PickUp, MarginReachesBeforeTheShownRangeButNotPastItsEnd)
{
    // Shown range 1.25 s .. 1.45 s: the stretch is the whole range.
    job.firstByte = static_cast<std::uint64_t>(1.25 * kRate) * 2;
    // The range covers bytes 20000 to 23200, inside the burst on both sides. The margin may take
    // the piece back to 18400, but its end stays at 23200.
    job.endByte = static_cast<std::uint64_t>(1.45 * kRate) * 2;
    ASSERT_TRUE(Analyze(0.5, 100));
    ASSERT_EQ(job.longPieces.size(), 1u);
    EXPECT_DOUBLE_EQ(job.longPieces[0].firstByte, 1.15 * kRate * 2);
    EXPECT_DOUBLE_EQ(job.longPieces[0].endByte, 1.45 * kRate * 2);
    EXPECT_EQ(std::filesystem::path(job.longPieces[0].path).filename(), "voice_L0000_1250.wav")
        << "the time counts from the start of the recording";

    job.firstByte = 0;
    job.AddPiece(0, 1600, 0, 1600, "p");
    EXPECT_DOUBLE_EQ(job.longPieces.back().firstByte, 0) << "never before the first byte";
}

TEST_F(PickUp, ACancelledAnalysisAnswersFalse)
{
    Listener listener;
    listener.cancelAt = 5;
    EXPECT_FALSE(Analyze(0.5, 100, &listener));
    // Exactly five calls: the analysis asks no further once it has been told to stop.
    EXPECT_EQ(listener.calls, 5);
}

TEST_F(PickUp, WritesThePiecesAndKeepsTheRecordingAsItWas)
{
    ASSERT_TRUE(Analyze(0.5, 100));
    // A narrowed range and a set flag, so that it would show if writing the pieces left either one
    // changed.
    records.SetRange(0.25, 0.75);
    records.GetCurrent().modified = true;
    ASSERT_TRUE(job.longPieces.Write(records, nullptr));
    EXPECT_DOUBLE_EQ(records.GetCurrent().rangeStart, 0.25);
    EXPECT_DOUBLE_EQ(records.GetCurrent().rangeEnd, 0.75);
    EXPECT_TRUE(records.GetCurrent().modified);

    SoundData::CRecordDataEx read;
    ASSERT_GT(read.AddFromWaveFile(At("voice_L0000_1200.wav"), false, nullptr), 0);
    // The loaded recording is the second entry; the one before it was not read from the file.
    const SoundData::CRecordDataCore& piece = *std::next(read.list.begin());
    ASSERT_EQ(piece.GetDataSize(), 4000u * 2) << "[1.1 s, 1.6 s)";
    const auto* s = reinterpret_cast<const std::int16_t*>(const_cast<SoundData::CRecordDataCore&>(piece).GetData());
    // The piece begins 0.1 s before the burst, so the burst fills samples 800 to 3199. The
    // neighbours on both sides prove that the cut is right to the sample.
    EXPECT_EQ(s[799], 0);
    EXPECT_EQ(s[800], static_cast<std::int16_t>(0.9 * 32767));
    EXPECT_EQ(s[3199], static_cast<std::int16_t>(0.9 * 32767));
    EXPECT_EQ(s[3200], 0);
}

TEST_F(PickUp, ACancelledOverwriteLeavesTheOldFile)
{
    ASSERT_TRUE(Analyze(0.5, 100));
    const std::string path = At("voice_L0000_1200.wav");
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before Write starts.
    std::ofstream(path, std::ios::binary) << "an earlier piece";
    Listener listener;
    listener.cancelAt = 1;
    EXPECT_FALSE(job.longPieces.Write(records, &listener));
    EXPECT_EQ(ReadFile(path), "an earlier piece");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary left";
}

TEST(PickUpNames, ListsAtMostThreePaths)
{
    korvex_test::TempFolder folder("kvxnames");
    Dialog::PickUpPieceList list;
    for (const char* name : {"a", "b", "c", "d"})
        list.push_back({0, 1, folder.File(name)});
    EXPECT_EQ(list.ListNames(false),
              folder.File("a") + "\r\n" + folder.File("b") + "\r\n" + folder.File("c") + "\r\n...");
    // With true only paths that exist are listed, and none of the four files has been made yet.
    EXPECT_EQ(list.ListNames(true), "");
    std::ofstream(folder.File("b")) << "x";
    std::ofstream(folder.File("d")) << "x";
    EXPECT_EQ(list.ListNames(true), folder.File("b") + "\r\n" + folder.File("d"));
    // Exactly three paths are still listed in full, without the closing dots.
    list.resize(3);
    EXPECT_EQ(list.ListNames(false), folder.File("a") + "\r\n" + folder.File("b") + "\r\n" + folder.File("c"));
}
