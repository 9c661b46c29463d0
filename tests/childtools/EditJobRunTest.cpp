// A Morlap job run end to end with the real Morlap from the build: inputs in
// shared memory, results loaded back, and the failure reports.
#include "ChildTools/EditJobRun.h"
#include "FakeProgress.h"
#include "TestResources.h"

#include "common/GenericUtility/Utf8.h"
#include "common/Utils/ProgressChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace {

using Utils::ToolRunResult;

// An entry of the fake list, used both for inputs a test prepares and for results the run loads
// back.
struct Item {
    std::string tabName;
    Utils::PcmBlockHeader header{};
    std::vector<unsigned char> pcm;
    std::uint64_t claimedBytes = 0; // a shown range larger than the bytes held
};

// The data list: inputs by index, results appended as they load.
struct FakeData : Utils::IEditJobData {
    // Gives out pointers into the stored samples, not copies, so the entry must stay unchanged
    // while the run uses them. An unknown index returns false.
    bool SelectInput(std::uint64_t n, std::string& tabName, Utils::PcmBlockHeader& header, Utils::ByteSegment& first,
                     Utils::ByteSegment& second) override
    {
        auto it = items.find(n);
        if (it == items.end())
            return false;
        tabName = it->second.tabName;
        header = it->second.header;
        // The samples are offered in two pieces, so a run that wrote only the first, or joined
        // them in the wrong order, would fail the exact comparison. 80000 bytes become 40000 and
        // 40000; an odd size leaves the extra byte in the second.
        const std::uint64_t half = it->second.pcm.size() / 2;
        first = {it->second.pcm.data(), half};
        second = {it->second.pcm.data() + half, it->second.pcm.size() - half};
        // Only the size is changed, the pointer still leads to the few real bytes. A test that
        // sets this must expect the run to refuse before it copies anything.
        if (it->second.claimedBytes)
            second.size = it->second.claimedBytes;
        return true;
    }
    // Returns 0 for a failed load and otherwise a number from 101 up, so a success can never be
    // mistaken for a failure.
    std::uint64_t LoadWaveIntoList(const std::string& resultName, const std::string& dataName, bool select,
                                   Utils::CSharedMemory* block) override
    {
        Item item;
        item.tabName = dataName;
        if (block) {
            if (!block->GetData())
                return 0;
            // The lock is held until the samples are copied, because pcm points into the shared
            // block.
            Utils::CSharedMemory::Lock lock(*block);
            const unsigned char* pcm = nullptr;
            std::uint32_t bytes = 0;
            if (!Utils::PcmBlock::Read(*block, item.header, pcm, bytes))
                return 0;
            item.pcm.assign(pcm, pcm + bytes);
        } else {
            // Without a block the result is a file on disk. Its presence is checked and its path
            // noted, but its samples are not read, so item.pcm stays empty.
            struct stat st {};
            if (::stat(resultName.c_str(), &st) != 0)
                return 0;
            filesSeen.push_back(resultName);
        }
        loaded.push_back(item);
        if (select)
            selected = dataName;
        return 100 + loaded.size();
    }
    // A file read that reports to the listener, as the window's reading does.
    std::uint64_t LoadWaveWithProgress(const std::string& resultName, const std::string& dataName, bool select,
                                       Utils::CSharedMemory* block,
                                       GenericUtility::CProgressListener* listener) override
    {
        // Counted before anything can refuse the load, so a cancelled attempt is counted too.
        ++loadsTried;
        // Runs before the listener is asked, so a cancel made in the hook is already seen by the
        // Progress call below and nothing gets loaded.
        if (onLoad)
            onLoad();
        if (listener && !listener->Progress(0))
            return 0;
        return LoadWaveIntoList(resultName, dataName, select, block);
    }
    void RestoreShownItem() override { ++restored; }
    std::function<void()> onLoad;
    int loadsTried = 0;
    int restored = 0; // times the item on screen was made current again
    std::map<std::uint64_t, Item> items;
    std::vector<Item> loaded;
    std::vector<std::string> filesSeen;
    std::string selected;
};

// Builds 16-bit samples, low byte first, frames * channels * 2 bytes in all: 20000 stereo frames
// make 80000 bytes. The sine runs on across the interleaved samples, so the two channels differ
// and a swap would show.
Item Sine(const char* tabName, std::uint16_t channels, std::size_t frames)
{
    Item item;
    item.tabName = tabName;
    item.header = {channels, 44100, 16};
    for (std::size_t i = 0; i < frames * channels; ++i) {
        // The amplitude of 12000 stays well inside the 16-bit range, so the cast loses nothing.
        const auto v = static_cast<std::int16_t>(std::lround(12000 * std::sin(0.05 * static_cast<double>(i))));
        item.pcm.push_back(static_cast<unsigned char>(v & 0xFF));
        item.pcm.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    return item;
}

// Points the job at the built tools and at the test's temporary folder. The job, the list and the
// progress are new for each test.
struct EditJobFixture : ::testing::Test {
    static void SetUpTestSuite() { LoadAnalyserResourcesOnce(); }
    void SetUp() override
    {
        job.toolFolder = KORVEX_BIN_DIR "/";
        job.workFolder = ::testing::TempDir();
        // TempDir may or may not end in a slash; one is added only where it is missing.
        if (job.workFolder.back() != '/')
            job.workFolder += '/';
    }
    CMorlapJob job;
    FakeData data;
    FakeProgress progress;
};

TEST_F(EditJobFixture, SineComesBackSampleExactThroughSharedMemory)
{
    data.items[4] = Sine("tab 5", 2, 20000);
    job.Begin({});
    // Fatal, because without the channel the result would come back as a file and the test would
    // no longer cover shared memory.
    ASSERT_TRUE(job.IsProgressMemoryOpen());
    job.AddInput(4);
    job.AddOutput(1, false);
    // One input and one output make two steps, with no command between them.
    EXPECT_EQ(Utils::EditJobStepCount(job), 2);
    const auto report = Utils::RunEditJob(job, data, progress, false, "<result>");
    EXPECT_EQ(report.result, ToolRunResult::Succeeded) << report.message;
    EXPECT_EQ(report.exitCode, 0u);
    EXPECT_TRUE(report.message.empty());
    ASSERT_EQ(data.loaded.size(), 1u);
    // Compares every byte: the samples went out in two segments and must come back whole and in
    // order.
    EXPECT_EQ(data.loaded[0].pcm, data.items[4].pcm);
    EXPECT_EQ(data.loaded[0].header.channels, 2);
    EXPECT_EQ(std::uint32_t(data.loaded[0].header.samplesPerSec), 44100u);
    EXPECT_EQ(data.selected, "<result>");
    // The input block was freed with the run, and the result's name is gone.
    Utils::CSharedMemory probe;
    EXPECT_FALSE(probe.Open(GenericUtility::Utf8ToWide(CMorlapJob::GetInputName(4)).c_str(), false));
    EXPECT_FALSE(probe.Open(GenericUtility::Utf8ToWide(job.GetFirstOutputName()).c_str(), false));
}

// One input duplicated into two results, "<one>" and "<two>".
Utils::EditJobReport RunTwoResultJob(EditJobFixture& f)
{
    f.data.items[0] = Sine("tab 1", 1, 4000);
    f.job.Begin({});
    f.job.AddInput(0);
    f.job.AddCommand("Duplicate");
    f.job.AddOutput(1, false);
    f.job.AddOutput(2, false);
    return Utils::RunEditJob(f.job, f.data, f.progress, false, "<one>", "<two>");
}

TEST_F(EditJobFixture, TwoResultsSelectTheSecond)
{
    const auto report = RunTwoResultJob(*this);
    EXPECT_EQ(report.result, ToolRunResult::Succeeded) << report.message;
    // Both results are loaded, but the selection ends on the later one.
    ASSERT_EQ(data.loaded.size(), 2u);
    EXPECT_EQ(data.selected, "<two>");
}

TEST_F(EditJobFixture, CancelWhileLoadingAddsNothingMoreAndSaysNothing)
{
    // Cancels from within the first load, when the child has already finished its work.
    data.onLoad = [this] { progress.Cancel(); };
    const auto report = RunTwoResultJob(*this);
    EXPECT_EQ(report.result, ToolRunResult::Cancelled);
    EXPECT_TRUE(report.message.empty());
    // One attempt, not two: after the refused first load the second result is not tried.
    EXPECT_EQ(data.loadsTried, 1);
    EXPECT_TRUE(data.loaded.empty());
}

TEST_F(EditJobFixture, WithoutChannelResultsAreWorkFilesDeletedAfterLoading)
{
    // Takes the job's channel name first, so that Begin cannot create its own. It must live until
    // the run is over, hence its place at the top of the test.
    Utils::CSharedMemory squatter;
    ASSERT_TRUE(Utils::ProgressChannel::Create(
        squatter, GenericUtility::Utf8ToWide(CMorlapJob::GetProgressMemoryName()).c_str()));
    data.items[1] = Sine("tab 2", 1, 3000);
    job.Begin({});
    ASSERT_FALSE(job.IsProgressMemoryOpen());
    job.AddInput(1);
    job.AddOutput(1, false);
    EXPECT_EQ(Utils::EditJobStepCount(job), 2);
    const auto report = Utils::RunEditJob(job, data, progress, false, "<file>");
    EXPECT_EQ(report.result, ToolRunResult::Succeeded) << report.message;
    // Filled only when a load came without a block, so this shows that the result really went
    // through a file.
    EXPECT_EQ(data.filesSeen, std::vector<std::string>{job.GetFirstOutputName()});
    // rfind with position 0 tests whether the path starts with the work folder.
    EXPECT_EQ(job.GetFirstOutputName().rfind(job.workFolder, 0), 0u);
    struct stat st {};
    // The file was there when it was loaded, as the fake checks, and has been deleted by the end
    // of the run.
    EXPECT_NE(::stat(job.GetFirstOutputName().c_str(), &st), 0);
    // Without records the bar only ticks, and no step text is shown.
    EXPECT_EQ(progress.stepsBegun, 1);
}

TEST_F(EditJobFixture, FailingCommandIsMarkedInTheListing)
{
    data.items[0] = Sine("tab 1", 1, 1000);
    job.Begin({});
    job.AddInput(0);
    job.AddCommand("NoSuchCommand");
    job.AddOutput(1, false);
    const auto report = Utils::RunEditJob(job, data, progress, false, "<r>");
    EXPECT_EQ(report.result, ToolRunResult::ToolFailed);
    EXPECT_EQ(report.exitCode, 3u); // tool path, -Progress, Deserialize, then the failing command
    // The exit code is the index of the failing argument, so 3 marks arguments[3]. The listing
    // begins at arguments[2], the first after the options, and the unmarked lines are indented to
    // match the marker's width.
    EXPECT_EQ(report.message, "コマンドの実行に失敗しました。\n\n      " + job.arguments[2] +
                                  "\n>>>   NoSuchCommand\n      " + job.arguments[4] + "\n");
    EXPECT_TRUE(data.loaded.empty());
}

TEST_F(EditJobFixture, ListingStartsAtTheCommandsUnlessAnOptionFailed)
{
    // Index 0 is the tool, 1 to 3 are the options and 4 to 6 the commands. Exit code 5 thus marks
    // B and lists from A; code 3 marks the option -c, so the listing has to begin at -a.
    job.arguments = {"\"Morlap\"", "-a", "-b", "-c", "A", "B", "C"};
    job.optionCount = 3;
    struct Case {
        DWORD exitCode;
        const char* listing;
    };
    // Codes that match no argument, 7 and above here, list the commands without a mark; the code
    // of a killed child is handled the same way.
    const Case cases[] = {
        {5, "      A\n>>>   B\n      C\n"},
        {4, ">>>   A\n      B\n      C\n"},                               // the first command: from the commands on
        {6, "      A\n      B\n>>>   C\n"},                               // the last argument
        {3, "      -a\n      -b\n>>>   -c\n      A\n      B\n      C\n"}, // the last option: all of them
        {1, ">>>   -a\n      -b\n      -c\n      A\n      B\n      C\n"},
        {7, "      A\n      B\n      C\n"}, // past the end: nothing marked
        {2, "      -a\n>>>   -b\n      -c\n      A\n      B\n      C\n"},
        {Utils::kChildKilledExitCode, "      A\n      B\n      C\n"},
        {255, "      A\n      B\n      C\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::FormatCommandListing(job, c.exitCode), c.listing) << c.exitCode;
}

TEST_F(EditJobFixture, InputsThatCannotBeWrittenStopTheRunWithMessage42)
{
    // A shown range of 4 GiB - 8 bytes or more: "8 + segments" passes 32 bits.
    Item huge = Sine("big tab", 1, 8);
    // 0xFFFFFFF8 plus 8 is exactly 2^32. With the first segment's 8 bytes as well the sum is 2^32
    // + 8, which 32 bits would cut down to 8, a size that looks harmless.
    huge.claimedBytes = 0xFFFFFFF8ull;
    data.items[0] = huge;
    job.Begin({});
    job.AddInput(0);
    job.AddOutput(1, false);
    const auto report = Utils::RunEditJob(job, data, progress, false, "<r>");
    EXPECT_EQ(report.result, ToolRunResult::NotStarted);
    EXPECT_EQ(report.message,
              "\"big tab\" の書き込みに失敗しました。\n\nOS のページファイルサイズを確認してください。");
    // The refusal comes before the child is started, so no step has begun.
    EXPECT_EQ(progress.stepsBegun, 0);
    EXPECT_EQ(data.restored, 1) << "the input made current is given back";
}

TEST_F(EditJobFixture, EqualiserFileIsWrittenForTheRunAndDeletedAfter)
{
    job.Begin({});
    job.equalizerFilter = std::make_unique<DSP::CFrequencyFilter>(44100, 0.5, true);
    job.equalizerFilter->AddPoint(100, 0.5, true);
    job.equalizerFilter->AddPoint(1000, 2, false);
    job.AddCommand("\"Generate 440 4410 44100 16\"");
    job.AddOutput(1, false);
    std::string seen;
    // The file exists only during the run, so it is read from the progress callback. The first
    // read that finds text is kept and later calls do nothing.
    progress.onProgress = [&](FakeProgress&) {
        if (seen.empty()) {
            if (std::FILE* f = std::fopen(job.GetEqualizerCsvPath().c_str(), "r")) {
                char buffer[256] = {};
                // Reads at most 255 bytes, more than the two short lines expected here.
                seen.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, f));
                std::fclose(f);
            }
        }
    };
    Utils::RunEditJob(job, data, progress, false, "<r>");
    // One line for each point in the order added, with the flag written as 1 or 0.
    EXPECT_EQ(seen, "100, 0.5, 1\n1000, 2, 0\n");
    struct stat st {};
    EXPECT_NE(::stat(job.GetEqualizerCsvPath().c_str(), &st), 0);
}

TEST_F(EditJobFixture, RefusedJobsStartNothing)
{
    job.Begin({});
    // 260 commands exceed the limit of 254 that the message must name. An exit code holds 0 to
    // 255, so it could not point at every argument of a longer list.
    for (int i = 0; i < 260; ++i)
        job.AddCommand("Pop");
    auto report = Utils::RunEditJob(job, data, progress, false, "<r>");
    EXPECT_EQ(report.result, ToolRunResult::NotStarted);
    EXPECT_NE(report.message.find("254"), std::string::npos);

    // The same job object is used again; Begin has to drop the 260 commands, or the first refusal
    // would come up once more.
    job.Begin({});
    job.AddOutput(1, false);
    // The folder holds a double quote, the character that encloses arguments. It is set after
    // AddOutput, so the refusal has to come from RunEditJob itself, with the folder named in the
    // message.
    job.workFolder = "/tmp/a\"b/";
    report = Utils::RunEditJob(job, data, progress, false, "<r>");
    EXPECT_NE(report.message.find("/tmp/a\"b/"), std::string::npos);
    // Checked once for both refusals, as they share the progress object.
    EXPECT_EQ(progress.stepsBegun, 0);
}

} // namespace
