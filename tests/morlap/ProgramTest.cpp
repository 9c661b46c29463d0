// The built program, run as a child the way the analyser and users run it:
// command lines, exit codes, output text, files, and the progress channel
// with a parent that creates it.
#include <gtest/gtest.h>

#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "common/Utils/PcmBlock.h"
#include "common/Utils/ProgressChannel.h"
#include "common/Utils/SharedMemory.h"

using WaveUtil::CWaveFileEx;

namespace {

namespace fs = std::filesystem;
// Starts the built Morlap binary with argument lists and checks its exit code, its output and the
// files or shared blocks it leaves. MorlapProgram gives a test its own folder, which is also the
// child's working directory, so relative names in commands and Path() mean the same file. Parent
// builds on it for runs with a progress channel: Follow creates the channel, starts the child,
// gathers records and answers the final one. A failing argument is reported by its position in the
// exit code, so options placed before the commands shift the expected number.
const std::string ProgramPath = KORVEX_BIN_DIR "/Morlap";

using korvex_test::ProgramRun;

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& cwd)
{
    return korvex_test::RunProgram(ProgramPath, args, cwd);
}

class MorlapProgram : public korvex_test::TempFolderTest {
protected:
    // The base SetUp has to run before Folder() is asked for. A missing binary is a fatal failure
    // here, which keeps the test body from running.
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        dir = Folder();
        ASSERT_TRUE(fs::exists(ProgramPath)) << ProgramPath;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    ProgramRun Morlap(const std::vector<std::string>& args) const { return RunProgram(args, dir.string()); }
    // A failed read is recorded but does not stop the test; the caller still gets the item and
    // goes on to compare it.
    CWaveFileEx Load(const std::string& name) const
    {
        CWaveFileEx w;
        EXPECT_TRUE(w.Read(Path(name))) << name;
        return w;
    }
    fs::path dir;
};

// The process id keeps test processes running at the same time from sharing a name. The char range
// is widened one character at a time, which suits the plain ASCII names used here.
std::wstring ChannelName(const char* what)
{
    return L"morlap_prog_" + std::to_wstring(getpid()) + L"_" + std::wstring(what, what + std::strlen(what));
}

// Cuts each wide character down to a char, so it holds only for ASCII names such as those from
// ChannelName.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

} // namespace

TEST_F(MorlapProgram, ExitCodesAndMessages)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err; // expected in standard error
    };
    // The code is the 1-based position of the argument at fault, counting options: after "-n1" and
    // "Generate" the bad Write is 3. Usage and read errors give 255. The first Pop takes the one
    // generated item, so it is the second that fails. A progress channel that cannot be opened
    // does not stop the run.
    const Case cases[] = {
        {{}, 255, "usage:\n  Morlap -f <WAV file>\n"},
        {{"-x"}, 1, "option error : -x\n"},
        {{"-e3", "Generate 0 1 8000 16"}, 1, "option error : -e3\n"},
        {{"-q1", "Generate 0 1 8000 16"}, 1, "option error : -q1\n"},
        {{"-e1", "-Verbos", "Pop"}, 2, "option error : -Verbos\n"},
        {{"-f", "x.wav", "Pop"}, 1, "option error : -f\n"},
        {{"-e1junk", "-s2", "-FFTW", "Generate 0 1 8000 16"}, 0, ""},
        {{"Read", "x.wav"}, 1, "command error : Read\n"},
        {{"Generate 0 1 8000 16", "Filter 1000 2000 100"}, 2, "command error : Filter 1000 2000 100\n"},
        {{"Generate 0 1 8000 16", ""}, 2, "command error : \n"},
        {{"Generate 0 1 8000 16", "Pop", "Pop"}, 3, "command error : Pop\n"},
        {{"-n1", "Generate 0 1 8000 16", "Write \"\""}, 3, "command error : Write \"\"\n"},
        {{"-f", "missing.wav"}, 255, "read error : missing.wav\n"},
        {{"-Progressno_such_channel", "Generate 0 1 8000 16"}, 0, ""},
        {{"-Progress/etc/passwd", "Generate 0 1 8000 16"}, 0, ""},
        {{"-e0"}, 0, ""},
    };
    for (const Case& c : cases) {
        const ProgramRun r = Morlap(c.args);
        std::string line;
        for (const std::string& a : c.args)
            line += "[" + a + "] ";
        EXPECT_EQ(r.code, c.code) << line;
        // Searching for an empty text would succeed in any output, so the cases without a message
        // need the exact comparison: standard error must be empty.
        if (*c.err)
            EXPECT_NE(r.err.find(c.err), std::string::npos) << line << "\n" << r.err;
        else
            EXPECT_EQ(r.err, "") << line;
    }
}

TEST_F(MorlapProgram, FailingIndexesStayNonZeroBeyond255)
{
    // Exit codes are 8 bits: index 256 must not read as success, nor any
    // index as 255 (the code of usage and read errors).
    for (int failing : {255, 256, 300}) {
        // "MoveToTop 0" succeeds even with nothing generated, so it works as filler that puts the
        // failing Pop at exactly the wanted position. Without the cap, 256 would wrap to 0 and 300
        // to 44.
        std::vector<std::string> args(failing - 1, "MoveToTop 0");
        args.push_back("Pop");
        const ProgramRun r = Morlap(args);
        EXPECT_EQ(r.code, 254) << failing;
    }
    // Option errors are capped the same way: the bad option is argument 300.
    std::vector<std::string> options(299, "-e0");
    options.push_back("-z");
    EXPECT_EQ(Morlap(options).code, 254);
}

TEST_F(MorlapProgram, InformationMode)
{
    // Duplicate and CombineCh turn the single signal into two channels; 22050 samples at 44100 per
    // second give the 0.5 s expected below.
    ASSERT_EQ(Morlap({"GeneratePulse 2 100 1 0 22050 44100 32", "Duplicate", "CombineCh", "WriteRaw in.wav"}).code, 0);
    const ProgramRun r = Morlap({"-f", "in.wav"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "in.wav\n"
                     "Format        : IEEE Float\n"
                     "Channels      : 2\n"
                     "SamplesPerSec : 44100\n"
                     "BitsPerSample : 32\n"
                     "Samples       : 22050\n"
                     "Duration      : 0.500000(s)\n");
    // The length 44 is passed because the literal contains zero bytes, at which a string built
    // from the pointer alone would end. The temporary stream closes at the end of the statement,
    // so the file is complete before Morlap starts.
    std::ofstream(Path("empty.wav"), std::ios::binary)
        << std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0"
                       "\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0",
                       44);
    // Information mode treats a file without samples as a read error, while the Read command
    // accepts the same bytes, as EmptyInputReportsWithoutDividingByZero shows.
    const ProgramRun empty = Morlap({"-f", "empty.wav"});
    EXPECT_EQ(empty.code, 255);
    EXPECT_EQ(empty.err, "read error : empty.wav\n");
}

TEST_F(MorlapProgram, CommandsOnFiles)
{
    // Generate 1 kHz, check the samples the file holds against the formula.
    ASSERT_EQ(Morlap({"Generate 1000 44100 44100 16", "Write \"a b.wav\""}).code, 0);
    const CWaveFileEx sine = Load("a b.wav");
    ASSERT_EQ(sine.GetLength(), 44100u);
    EXPECT_EQ(sine.format.wBitsPerSample, 16);
    // 441 samples hold exactly ten cycles. The stride of 101 has no factor in common with 441, so
    // the 437 samples checked all fall on different phases.
    for (std::size_t i = 0; i < 44100; i += 101) {
        // Scaled by 32768, a peak can round to 32768, one more than 16 bits hold, so it is clamped
        // to 32767. Dividing by 32768 again gives the exact value the reader should return.
        const double v = std::sin(2 * 3.141592653589793 * 1000 * i / 44100.0) * 32768;
        ASSERT_EQ(sine.channels[0][i], std::clamp(std::round(v), -32768.0, 32767.0) / 32768) << i;
    }

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<double> samples; // of out.wav, first channel
    };
    // A frequency of 0 generates constant ones. Concatenate puts the newer item first, hence 0.5,
    // 0.5, 2, 2; Write divides by the peak 2 and gives 0.25, 0.25, 1, 1. In the swap case the
    // newer item, the ones, is channel 0 until SwapCh brings the zeros there. At 8 bits, 1.0 would
    // be 128 and is held at 127, so it reads back as 127 / 128.
    const Case cases[] = {
        {"write normalises a peak above 1",
         {"Generate 0 2 8000 32", "Scale 2", "Generate 0 2 8000 32", "Scale 0.5", "Concatenate", "Write out.wav"},
         {0.25, 0.25, 1.0, 1.0}},
        {"WriteRaw keeps float samples",
         {"Generate 0 2 8000 32", "Scale 2", "Generate 0 2 8000 32", "Scale 0.5", "Concatenate", "WriteRaw out.wav"},
         {0.5, 0.5, 2.0, 2.0}},
        {"-n1 clips", {"-n1", "Generate 0 2 8000 32", "Scale -3", "Write out.wav"}, {-1.0, -1.0}},
        {"-n2 raises", {"-n2", "Generate 0 2 8000 32", "Scale 0.5", "Write out.wav"}, {1.0, 1.0}},
        {"read, get a channel, swap",
         {"Read \"a b.wav\"", "Truncate 0 44096", "Scale 0", "Generate 0 4 44100 16", "CombineCh", "SwapCh", "GetCh 0",
          "Write out.wav"},
         {0, 0, 0, 0}},
        {"ScaleRate and the rate change",
         {"Generate 0 1000 8000 8", "ScaleRate 1 2", "ModifySamplesPerSec 16000", "Truncate 0 997", "Write out.wav"},
         {127 / 128.0, 127 / 128.0}},
    };
    for (const Case& c : cases) {
        // Without this, a run that wrote nothing could pass on the file of the case before.
        fs::remove(Path("out.wav"));
        const ProgramRun r = Morlap(c.args);
        ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
        const CWaveFileEx w = Load("out.wav");
        EXPECT_EQ(MorlapTest::Samples(w), c.samples) << c.what;
    }
    // out.wav now comes from the last case in the table, which therefore has to stay last: it is
    // the one that changes 8000 to 16000 at 8 bits.
    const CWaveFileEx rate = Load("out.wav");
    EXPECT_EQ(rate.format.nSamplesPerSec, 16000u);
    EXPECT_EQ(rate.format.wBitsPerSample, 8);
}

TEST_F(MorlapProgram, FailedWriteLeavesNoFileAndKeepsAnExistingOne)
{
    ASSERT_EQ(Morlap({"Generate 0 3 8000 16", "Write keep.wav"}).code, 0);
    const auto before = fs::file_size(Path("keep.wav"));
    // Truncate 3 0 removes all three samples, and writing the empty item is what fails, at
    // position 3. The existing file must keep its size.
    EXPECT_EQ(Morlap({"Generate 0 3 8000 16", "Truncate 3 0", "Write keep.wav"}).code, 3);
    EXPECT_EQ(fs::file_size(Path("keep.wav")), before);
    EXPECT_EQ(Morlap({"Generate 0 3 8000 16", "Truncate 3 0", "Write new.wav"}).code, 3);
    EXPECT_FALSE(fs::exists(Path("new.wav")));
}

TEST_F(MorlapProgram, AbsurdArgumentsFailAsCommands)
{
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // The code shows which command refused. With "SetSamplesPerSec 0" it is 2, so the zero rate is
    // stopped there and the ModifySamplesPerSec after it is not reached.
    const Case cases[] = {
        {{"Generate 1000 -1 44100 16"}, 1},
        {{"GenerateWhiteNoise 1e9 10 8000 16"}, 1},
        {{"GenerateWhiteNoise nan 10 8000 16"}, 1},
        {{"Generate 0 10 8000 16", "ScaleRate 9223372036854775807 1"}, 2},
        {{"Generate 0 10 8000 16", "ModifySamplesPerSec 0"}, 2},
        {{"Generate 0 10 8000 16", "SetSamplesPerSec 0", "ModifySamplesPerSec 8000"}, 2},
        {{"Generate 0 10 8000 16", "SetSamplesPerSec 4294967295"}, 2},
        {{"Generate 0 10 8000 16", "Serialize a/b"}, 2},
        {{"Deserialize ../x"}, 1},
    };
    for (const Case& c : cases) {
        const ProgramRun r = Morlap(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find("command error"), std::string::npos) << r.err;
    }
}

TEST_F(MorlapProgram, BlockCommandsRefuseMissingAndTakenNames)
{
    const std::string name = "morlap_prog_" + std::to_string(getpid()) + "_taken";
    EXPECT_EQ(Morlap({"Deserialize " + name + "_missing"}).code, 1);
    // The block made by the first Serialize still exists when the second asks for the same name,
    // so the failure is at position 3.
    EXPECT_EQ(Morlap({"Generate 0 1 8000 16", "Serialize " + name, "Serialize " + name}).code, 3);
    // The blocks end with the run, so the name is free again afterwards.
    EXPECT_EQ(Morlap({"Generate 0 1 8000 16", "SerializeRaw " + name}).code, 0);
}

// The test plays the parent: it creates the channel, starts Morlap, follows
// the records and releases Morlap after the final one.
class Parent : public MorlapProgram {
protected:
    // What one followed run produced: the records in the order they were seen, and the raw text of
    // the final record, which stays empty if none arrived.
    struct Followed {
        ProgramRun result;
        std::vector<Utils::EditProgressRecord> records;
        std::string finalText;
    };

    // Runs Morlap with a progress channel until it writes its final record or exits. onFinal is
    // called while Morlap is still waiting for the answer, the moment at which its result blocks
    // can be opened.
    Followed Follow(const std::wstring& name, std::vector<std::string> args,
                    const std::function<void()>& onFinal = nullptr)
    {
        Utils::CSharedMemory channel;
        // The channel must exist before the child starts, because Morlap runs on without progress
        // when it cannot open the name.
        EXPECT_TRUE(Utils::ProgressChannel::Create(channel, name.c_str()));
        // Put in front, the channel option becomes argument 1 and moves each position used in exit
        // codes up by one.
        args.insert(args.begin(), "-Progress" + Narrow(name));
        const auto child = korvex_test::StartProgram(ProgramPath, args, dir.string());
        Followed run;
        // If the child did not start, the empty result is returned, and callers that assert on
        // records stop there.
        if (!child)
            return run;
        for (;;) {
            // The short wait lets the loop look at the child as well; without a limit, a child
            // that ended without another record would hang the test.
            const DWORD w = channel.GetWriteEvent().Wait(50);
            if (w == WAIT_OBJECT_0) {
                Utils::EditProgressRecord r;
                // A record that cannot be read is skipped, and the loop goes on to the next
                // signal.
                if (Utils::EditProgressRecord::Read(channel, r)) {
                    run.records.push_back(r);
                    if (r.IsFinal()) {
                        // Copied before the answer is given, by length rather than up to a zero
                        // byte, so the exact layout can be compared.
                        run.finalText.assign(reinterpret_cast<const char*>(channel.GetData()), 49);
                        if (onFinal)
                            onFinal();
                        // This releases Morlap, so anything that needs it alive has to come
                        // before.
                        channel.GetReadEvent().Set();
                        break;
                    }
                }
            }
            // The way out for runs that fail: they end without a final record.
            if (child->Wait(0) == WAIT_OBJECT_0)
                break;
        }
        run.result = korvex_test::FinishProgram(child.get());
        return run;
    }
};

TEST_F(Parent, RecordsForEachCommandAndTheFinalRecord)
{
    const std::wstring name = ChannelName("records");
    const Followed run =
        Follow(name, {"-Verbose", "GeneratePulse 1 440 1 0 100000 44100 16", "Scale 0.5", "Write \"out.wav\""});
    EXPECT_EQ(run.result.code, 0) << run.result.err;
    ASSERT_FALSE(run.records.empty());
    // The final record carries the count of commands as its index too, then -1 and the "$" that
    // marks the end. The count is 3 although five arguments were passed: options are not commands
    // here.
    EXPECT_EQ(run.finalText, std::string("              3               3              -1 $\0", 49));
    // Records are rewritten in place, so a polling parent sees some of them,
    // always whole and in order.
    int last = -1;
    // Indexes may repeat or skip but not go back. Commands use 0 to 2 with a non-empty word, and
    // index 3 belongs to "$" alone.
    for (const auto& r : run.records) {
        EXPECT_EQ(r.count, 3);
        EXPECT_GE(r.index, last);
        EXPECT_LE(r.index, 3);
        EXPECT_TRUE(r.index == 3 ? r.word == "$" : !r.word.empty());
        last = r.index;
    }
    // Verbose: the tokens, the percents that changed, then "completed".
    EXPECT_NE(run.result.out.find("0 : \"GeneratePulse\"\n"), std::string::npos);
    // Steps of 8192 in 100000 samples give 8.19 and 16.38 percent, printed as 8 and 16 after the
    // initial 0.
    EXPECT_NE(run.result.out.find("0 8 16 "), std::string::npos) << run.result.out;
    EXPECT_NE(run.result.out.find("100 completed\n"), std::string::npos) << run.result.out;
    EXPECT_TRUE(fs::exists(Path("out.wav")));
}

TEST_F(Parent, EmptyInputReportsWithoutDividingByZero)
{
    // An empty WAV file: the read reports a total of 0.
    std::ofstream(Path("empty.wav"), std::ios::binary)
        << std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0"
                       "\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0",
                       44);
    // ScaleRate then has to cope with an item of no samples as well, and Pop shows that the read
    // did leave an item.
    const Followed run = Follow(ChannelName("empty"), {"Read empty.wav", "ScaleRate 3 2", "Pop"});
    EXPECT_EQ(run.result.code, 0) << run.result.err;
    ASSERT_FALSE(run.records.empty());
    EXPECT_TRUE(run.records.back().IsFinal());
}

TEST_F(Parent, SoundBlocksInAndOut)
{
    const std::wstring in = ChannelName("in.wav");
    const std::wstring out = ChannelName("out.wav");
    Utils::CSharedMemory input;
    // Interleaved frames: the first channel is 1000, 2000, 3000 and the second holds the same
    // values negated, so a swap is visible in the signs.
    const std::int16_t pcm[] = {1000, -1000, 2000, -2000, 3000, -3000};
    ASSERT_TRUE(Utils::PcmBlock::Create(input, in.c_str(), Utils::PcmBlockHeader{2, 8000, 16}, pcm, sizeof(pcm)));

    // Declared outside the callback because the block is closed when the callback returns, while
    // the samples are checked after Morlap has ended.
    CWaveFileEx result;
    const Followed run =
        Follow(ChannelName("blocks"), {"Deserialize " + Narrow(in), "SwapCh", "Serialize " + Narrow(out)}, [&] {
            // Morlap keeps its result block until released.
            Utils::CSharedMemory block;
            // A failed assertion leaves only the callback; Follow still releases Morlap and
            // collects it.
            ASSERT_TRUE(block.Open(out.c_str(), true));
            EXPECT_TRUE(block.GetWriteEvent().Test());
            ASSERT_TRUE(result.Deserialize(block));
        });
    EXPECT_EQ(run.result.code, 0) << run.result.err;
    EXPECT_TRUE(input.GetReadEvent().Test()) << "Morlap tells the parent it has taken the input";
    ASSERT_EQ(result.channels.size(), 2u);
    // After SwapCh the negated values come first. 16-bit samples are divided by 32768.
    EXPECT_EQ(MorlapTest::Samples(result, 0), (std::vector<double>{-1000 / 32768.0, -2000 / 32768.0, -3000 / 32768.0}));
    EXPECT_EQ(MorlapTest::Samples(result, 1), (std::vector<double>{1000 / 32768.0, 2000 / 32768.0, 3000 / 32768.0}));
    Utils::CSharedMemory gone;
    EXPECT_FALSE(gone.Open(out.c_str(), false)) << "the result block ends with Morlap";
}

TEST_F(Parent, FailedCommandWritesNoFinalRecord)
{
    const Followed run = Follow(ChannelName("fail"), {"Generate 0 1 8000 16", "Pop", "Pop"});
    EXPECT_EQ(run.result.code, 4) << "argv[1] is the channel option";
    // Follow left its loop because the child exited, not through the final record.
    for (const auto& r : run.records)
        EXPECT_FALSE(r.IsFinal());
}

TEST_F(Parent, WaitForTheParentEndsWhenTheParentIsGone)
{
    // A helper process plays a parent that dies: it creates the channel,
    // starts Morlap, sees the first record and ends without answering.
    const std::wstring name = ChannelName("orphan");
    // Carries Morlap's process id from the helper back to the test, which did not start that
    // process itself and has no other handle on it.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t helper = fork();
    // The helper is a copy of the test process and leaves with _exit in each branch, so it neither
    // returns into the test framework nor runs the exit handlers and destructors of the copy.
    if (helper == 0) {
        close(fds[0]);
        Utils::CSharedMemory channel;
        if (!Utils::ProgressChannel::Create(channel, name.c_str()))
            _exit(2);
        // Its output goes nowhere: no pipe can end it once this process is gone.
        const auto child = korvex_test::StartProgram(ProgramPath, {"-Progress" + Narrow(name), "Generate 0 1 8000 16"},
                                                     "/", platform::ChildStream::Discard);
        // -1 stands for a child that did not start; the check that orphan is above 0 catches it.
        const pid_t pid = child ? child->Id() : -1;
        if (write(fds[1], &pid, sizeof(pid)) != sizeof(pid))
            _exit(3);
        // Waits for Morlap's first record, at most 60 s, so that Morlap is known to have opened
        // the channel before its parent disappears.
        channel.GetWriteEvent().Wait(60000);
        _exit(0); // no answer, no clean-up: as if the parent crashed
    }
    // With the test's own write end closed, the read below returns at once if the helper dies
    // without writing, instead of blocking for good.
    close(fds[1]);
    pid_t orphan = 0;
    ASSERT_EQ(read(fds[0], &orphan, sizeof(orphan)), static_cast<ssize_t>(sizeof(orphan)));
    close(fds[0]);
    int status = 0;
    // Once this returns the helper is certainly gone, and its status tells whether one of its
    // steps failed with 2 or 3.
    waitpid(helper, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(orphan, 0);
    // Gone, or a zombie nobody reaps (pid 1 of a container may not).
    const auto gone = [&] {
        std::ifstream stat("/proc/" + std::to_string(orphan) + "/stat");
        std::string pid, comm, state;
        return !(stat >> pid >> comm >> state) || state == "Z";
    };
    bool ended = false;
    // A bound only so that a regression fails instead of hanging the run.
    for (int i = 0; i < 600 && !ended; ++i) {
        ended = gone();
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A Morlap still waiting is killed before the failure is recorded, so it does not outlive the
    // test run.
    if (!ended)
        kill(orphan, SIGKILL);
    EXPECT_TRUE(ended);
    // The dead helper's names are stale: take them over and remove them.
    Utils::CSharedMemory cleanup;
    EXPECT_TRUE(Utils::ProgressChannel::Create(cleanup, name.c_str()));
}
