// Runs the built program on MP3 files made with lame, the way the analyser
// runs it, and compares its PCM with the mpg123 command-line decoder's.
#include "common/DSP/WaveFile.h"
#include "common/Utils/PcmBlock.h"
#include "common/Utils/ProgressChannel.h"
#include "platform/core/SharedMemory.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kQuillet = std::string(KORVEX_BIN_DIR) + "/Quillet";

using korvex_test::ProgramRun;

ProgramRun RunQuillet(const std::vector<std::string>& args) { return korvex_test::RunProgram(kQuillet, args); }

using korvex_test::ReadWavData;

class QuilletProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::system("command -v lame >/dev/null && command -v sox >/dev/null && command -v mpg123 >/dev/null") != 0)
            return;
        toolsPresent = true;
        fixturesFolder = std::make_unique<korvex_test::TempFolder>("quillet-fixtures");
        fixtures = fixturesFolder->Path();
        const std::string d = korvex_test::ShellQuote(fixtures.string());
        const std::string cmd = "cd " + d +
                                " && sox -n -r 44100 -c 2 -b 16 tone.wav synth 3 sine 440 sine 660 gain -6 2>/dev/null"
                                " && lame --quiet -b 128 tone.wav tone.mp3"
                                " && sox -n -r 22050 -c 1 -b 16 mono.wav synth 1 sine 1000 gain -3 2>/dev/null"
                                " && lame --quiet -b 64 mono.wav mono.mp3"
                                " && mpg123 -q -w tone_ref.wav tone.mp3 && mpg123 -q -w mono_ref.wav mono.mp3";
        ready = std::system(cmd.c_str()) == 0;
    }
    static void TearDownTestSuite() { fixturesFolder.reset(); }
    void SetUp() override
    {
        if (!toolsPresent)
            GTEST_SKIP() << "lame, sox and mpg123 are needed for these tests";
        ASSERT_TRUE(ready) << "lame, sox and mpg123 are present but could not build the fixtures";
        dir = fixtures / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }
    static inline std::unique_ptr<korvex_test::TempFolder> fixturesFolder;
    static inline fs::path fixtures;
    static inline bool toolsPresent = false;
    static inline bool ready = false;
    fs::path dir;
};

} // namespace

TEST_F(QuilletProgram, FileOutputMatchesTheReferenceDecoder)
{
    for (const char* name : {"tone", "mono"}) {
        const fs::path out = dir / (std::string(name) + ".wav");
        const ProgramRun r = RunQuillet({(fixtures / (std::string(name) + ".mp3")).string(), out.string()});
        ASSERT_EQ(r.code, 0) << r.err;
        WAVEFORMATEX got{}, ref{};
        const auto pcm = ReadWavData(out, got);
        const auto refPcm = ReadWavData(fixtures / (std::string(name) + "_ref.wav"), ref);
        EXPECT_EQ(got.nChannels, ref.nChannels);
        EXPECT_EQ(got.nSamplesPerSec, ref.nSamplesPerSec);
        EXPECT_EQ(got.wBitsPerSample, 16);
        ASSERT_EQ(pcm.size(), refPcm.size()) << name;
        EXPECT_TRUE(pcm == refPcm) << name;
    }
}

TEST_F(QuilletProgram, UsageAndOpenFailures)
{
    const std::string mp3 = (fixtures / "tone.mp3").string();
    const std::string out = (dir / "o.wav").string();
    struct Case {
        std::vector<std::string> args;
        const char* text;
    };
    const Case cases[] = {
        {{out}, "usage:\n"},
        {{"-X", mp3, out}, "usage:\n"},
        {{"foo", mp3, out}, "usage:\n"},
        {{(dir / "missing.mp3").string(), out}, "failed to open "},
        {{mp3, (dir / "no-such-folder" / "o.wav").string()}, "failed to open "},
        {{"-Pno-such-channel", mp3, "block"}, "failed to open no-such-channel\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = RunQuillet(c.args);
        EXPECT_EQ(r.code, 255) << c.text;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

// What holds no MP3 frame or is no file ends at once with the open failure:
// an endless device, also through a link, is never searched, a FIFO without
// a writer never waited for, and a file of zeros searched to its end only.
TEST(QuilletInput, NoFrameOrNoRegularFileEndsWithTheOpenFailure)
{
    korvex_test::TempFolder folder("quillet-input");
    const fs::path link = folder.Path() / "zero.mp3";
    fs::create_symlink("/dev/zero", link);
    const fs::path fifo = folder.Path() / "fifo.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zeros = folder.Path() / "zeros.mp3";
    std::ofstream(zeros, std::ios::binary) << std::string(1 << 20, '\0');
    for (const fs::path& input : {fs::path("/dev/zero"), link, fifo, zeros}) {
        const fs::path out = folder.Path() / "out.wav";
        const ProgramRun r = RunQuillet({input.string(), out.string()});
        EXPECT_EQ(r.code, 255) << input;
        EXPECT_NE(r.err.find("failed to open " + input.string() + "\n"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out)) << input;
    }
}

TEST_F(QuilletProgram, VerbosePrintsEachPercentOnceInRisingOrder)
{
    const ProgramRun r = RunQuillet({"-Vanything", (fixtures / "tone.mp3").string(), (dir / "v.wav").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_GE(r.out.size(), 10u);
    EXPECT_EQ(r.out.substr(r.out.size() - 10), "completed\n");
    std::istringstream in(r.out.substr(0, r.out.size() - 10));
    int previous = -1, value = 0;
    while (in >> value) {
        EXPECT_GT(value, previous);
        previous = value;
    }
    EXPECT_EQ(previous, 100);
    EXPECT_NE(r.err.find("  2 ch, 44100 Hz, "), std::string::npos) << r.err;
}

TEST_F(QuilletProgram, SharedMemoryOutputWithProgressAndAcknowledgement)
{
    const std::wstring channelName = L"$QuilletTestChannel$" + std::to_wstring(getpid());
    const std::string blockName = "$QuilletTestBlock$" + std::to_string(getpid());
    Utils::CSharedMemory channel;
    ASSERT_TRUE(Utils::ProgressChannel::Create(channel, channelName.c_str()));
    const std::string narrowChannel(channelName.begin(), channelName.end());
    const auto quillet =
        korvex_test::StartProgram(kQuillet, {"-P" + narrowChannel, (fixtures / "tone.mp3").string(), blockName});
    ASSERT_TRUE(quillet);

    // Poll like the analyser: until the final record, then open the block.
    Utils::ConvertProgressRecord record;
    int lastPercent = -1;
    bool final = false;
    for (int i = 0; i < 3000 && !final; ++i) {
        if (channel.GetWriteEvent().Wait(10) == WAIT_OBJECT_0 && Utils::ConvertProgressRecord::Read(channel, record)) {
            EXPECT_GE(record.percent, lastPercent);
            lastPercent = record.percent;
            final = record.done != 0;
        }
    }
    ASSERT_TRUE(final);
    EXPECT_EQ(record.percent, 100);

    Utils::CSharedMemory block;
    ASSERT_TRUE(block.Open(std::wstring(blockName.begin(), blockName.end()).c_str(), false));
    std::vector<unsigned char> pcm;
    {
        Utils::CSharedMemory::Lock lock(block);
        Utils::PcmBlockHeader header{};
        const unsigned char* p = nullptr;
        std::uint32_t bytes = 0;
        ASSERT_TRUE(Utils::PcmBlock::Read(block, header, p, bytes));
        EXPECT_EQ(+header.channels, 2);
        EXPECT_EQ(+header.samplesPerSec, 44100u);
        pcm.assign(p, p + bytes);
    }
    // Still running: it waits for the acknowledgement.
    EXPECT_EQ(quillet->Wait(0), WAIT_TIMEOUT);
    channel.GetReadEvent().Set();
    const ProgramRun end = korvex_test::FinishProgram(quillet.get());
    EXPECT_EQ(end.code, 0) << end.err;

    WAVEFORMATEX ref{};
    const auto refPcm = ReadWavData(fixtures / "tone_ref.wav", ref);
    ASSERT_GE(pcm.size(), refPcm.size());
    EXPECT_TRUE(std::equal(refPcm.begin(), refPcm.end(), pcm.begin()));
    // Anything past the decoded bytes is the zero tail of the prediction.
    for (std::size_t i = refPcm.size(); i < pcm.size(); ++i)
        ASSERT_EQ(pcm[i], 0);
}

// Every record from the first to the last, as the parent's channel gets
// them and as -V prints them. The parent holds the channel's lock from the
// start and the block's lock once the block has its header, so that Quillet
// writes the first record and then waits for the block: that record cannot
// be overwritten before it is read.
TEST_F(QuilletProgram, RecordsRunFromZeroToTheFinalOne)
{
    const std::wstring channelName = L"$QuilletRecordsChannel$" + std::to_wstring(getpid());
    const std::wstring blockName = L"$QuilletRecordsBlock$" + std::to_wstring(getpid());
    Utils::CSharedMemory channel;
    ASSERT_TRUE(Utils::ProgressChannel::Create(channel, channelName.c_str()));
    ASSERT_EQ(channel.GetMutex().Wait(INFINITE), WAIT_OBJECT_0);
    const auto quillet = korvex_test::StartProgram(
        kQuillet, {"-V", "-P" + std::string(channelName.begin(), channelName.end()), (fixtures / "mono.mp3").string(),
                   std::string(blockName.begin(), blockName.end())});
    ASSERT_TRUE(quillet);
    // The guard is a bound against a Quillet that never gets there, not a timing.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(korvex_test::kChildHangGuardMs);
    const auto running = [&] { return quillet->Wait(0) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < guard; };

    Utils::CMutexHandle blockLock;
    bool headed = false;
    while (!headed && running()) {
        Utils::CFileMapping block;
        if ((!blockLock.IsNull() || blockLock.Open((blockName + L"$Mutex").c_str())) &&
            block.Open(blockName.c_str(), false) && blockLock.Wait(INFINITE) == WAIT_OBJECT_0) {
            Utils::PcmBlockHeader header{};
            std::memcpy(&header, block.GetData(), sizeof header);
            headed = header.channels != 0;
            if (!headed)
                blockLock.Release();
        }
        if (!headed)
            std::this_thread::yield();
    }
    ASSERT_TRUE(headed) << "the block never got its header";

    channel.GetMutex().Release();
    DWORD written = WAIT_TIMEOUT;
    while (written == WAIT_TIMEOUT && running())
        written = channel.GetWriteEvent().Wait(10);
    ASSERT_EQ(written, WAIT_OBJECT_0) << "no record before the first decoded bytes";
    std::vector<Utils::ConvertProgressRecord> records(1);
    ASSERT_TRUE(Utils::ConvertProgressRecord::Read(channel, records[0]));
    EXPECT_EQ(records[0].done, 0);
    EXPECT_EQ(records[0].percent, 0);
    blockLock.Release();

    // The rest as the analyser polls them: some may be overwritten unseen.
    while (records.back().done == 0 && running()) {
        Utils::ConvertProgressRecord record;
        if (channel.GetWriteEvent().Wait(10) == WAIT_OBJECT_0 && Utils::ConvertProgressRecord::Read(channel, record))
            records.push_back(record);
    }
    channel.GetReadEvent().Set();
    const ProgramRun end = korvex_test::FinishProgram(quillet.get());
    ASSERT_EQ(end.code, 0) << end.err;
    EXPECT_EQ(records.back().done, 1);
    EXPECT_EQ(records.back().percent, 100);

    // -V: each percent once, 0 first and 100 last; the channel saw no other.
    const std::string completed = "completed\n";
    ASSERT_GE(end.out.size(), completed.size());
    EXPECT_EQ(end.out.substr(end.out.size() - completed.size()), completed);
    std::istringstream in(end.out.substr(0, end.out.size() - completed.size()));
    std::vector<int> printed;
    for (int value = 0; in >> value;)
        printed.push_back(value);
    ASSERT_GE(printed.size(), 2u) << end.out;
    EXPECT_EQ(printed.front(), 0) << end.out;
    EXPECT_EQ(printed.back(), 100) << end.out;
    EXPECT_TRUE(std::is_sorted(printed.begin(), printed.end()) &&
                std::adjacent_find(printed.begin(), printed.end()) == printed.end())
        << end.out;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        EXPECT_EQ(records[i].done, 0);
        EXPECT_NE(std::find(printed.begin(), printed.end(), records[i].percent), printed.end()) << records[i].percent;
        EXPECT_LE(records[i].percent, records[i + 1].percent);
    }
}

TEST_F(QuilletProgram, WaitForAcknowledgementEndsWhenTheParentIsGone)
{
    // This process adopts orphans, so it can reap Quillet after its parent died.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    const std::string blockName = "$QuilletOrphanBlock$" + std::to_string(getpid());
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        // The stand-in parent: makes the channel, starts Quillet, sees the
        // final record and dies without acknowledging.
        const std::wstring name = L"$QuilletOrphanChannel$" + std::to_wstring(getpid());
        Utils::CSharedMemory channel;
        if (!Utils::ProgressChannel::Create(channel, name.c_str()))
            _exit(10);
        // Its output goes nowhere: no pipe can end it once this process is gone.
        const auto c = korvex_test::StartProgram(
            kQuillet, {"-P" + std::string(name.begin(), name.end()), (fixtures / "mono.mp3").string(), blockName}, "",
            platform::ChildStream::Discard);
        const pid_t pid = c ? c->Id() : -1;
        if (write(pipeFd[1], &pid, sizeof pid) != sizeof pid)
            _exit(11);
        Utils::ConvertProgressRecord record;
        for (int i = 0; i < 3000; ++i)
            if (channel.GetWriteEvent().Wait(10) == WAIT_OBJECT_0 &&
                Utils::ConvertProgressRecord::Read(channel, record) && record.done)
                _exit(0);
        _exit(12);
    }
    pid_t quillet = -1;
    ASSERT_EQ(read(pipeFd[0], &quillet, sizeof quillet), static_cast<ssize_t>(sizeof quillet));
    int parentStatus = 0;
    while (waitpid(parent, &parentStatus, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(parentStatus) && WEXITSTATUS(parentStatus) == 0) << parentStatus;
    // Bounded: a Quillet that hangs is killed and the test fails.
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 1000 && done == 0; ++i) {
        done = waitpid(quillet, &status, WNOHANG);
        if (done == 0)
            usleep(10000);
    }
    if (done == 0) {
        kill(quillet, SIGKILL);
        waitpid(quillet, &status, 0);
    }
    EXPECT_NE(done, 0) << "Quillet kept waiting after its parent was gone";
    // The stand-in parent died holding its channel, whose names outlive it
    // as a crashed parent's do: they go with this test, not with the machine.
    const std::string channel =
        platform::SharedObjectName(L"$QuilletOrphanChannel$" + std::to_wstring(parent)).substr(1);
    platform::RemoveSharedObjectNames(
        [&](std::string_view name) { return name == channel || name.rfind(channel + "$", 0) == 0; });
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    close(pipeFd[0]);
    close(pipeFd[1]);
}
