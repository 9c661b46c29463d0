// The runner against a scripted stub child: records, cancel, a child killed
// holding the channel's lock, a crash, and names left by a killed child.
#include "ChildTools/ChildRunner.h"
#include "ChildTools/SharedNames.h"
#include "FakeProgress.h"
#include "TestResources.h"

#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/Utils/ProgressChannel.h"
#include "platform/core/SharedMemory.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using Utils::ChildCommand;
using Utils::ToolRunResult;

// Names are kept as UTF-8 in the tests and widened at the point of use, since the shared-memory
// calls take wide strings.
std::wstring Wide(const std::string& s) { return GenericUtility::Utf8ToWide(s); }

// gtest builds a new fixture for each test, so the channel, the inputs and the recorded progress
// start fresh every time. The resources are loaded once for the whole suite, because the expected
// step texts are looked up in them.
struct RunnerFixture : ::testing::Test {
    static void SetUpTestSuite() { LoadAnalyserResourcesOnce(); }
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time from meeting on one
        // channel name.
        channelName = "$KorvexRunnerTest$" + std::to_string(::getpid());
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // channel.
        ASSERT_TRUE(Utils::ProgressChannel::Create(channel, Wide(channelName).c_str()));
    }
    ChildCommand Stub(const std::string& script)
    {
        // The stub gets the channel name as its first argument and the script words after it. The
        // quotes keep a build path with spaces in one piece.
        return ChildCommand::Split("\"" KORVEX_STUB_CHILD "\" -Progress" + channelName + " " + script);
    }
    Utils::ChildRunOutcome Run(const std::string& script, Utils::ResultBlock r1 = {})
    {
        // Passes the fixture's channel, inputs and progress to the runner. With the default r1 the
        // run expects no result block.
        return Utils::RunMorlapProcess(Stub(script), false, progress, &channel, &inputs, r1);
    }
    static bool NameExists(const std::string& name)
    {
        // The probe is a local object, so whatever it opened is let go on return and the check
        // itself does not keep a name in use.
        Utils::CSharedMemory probe;
        return probe.Open(Wide(name).c_str(), false);
    }
    // Also the prefix of the result names used below, which makes those unique to this process
    // too.
    std::string channelName;
    Utils::CSharedMemory channel;
    Utils::InputBlocks inputs;
    FakeProgress progress;
};

TEST_F(RunnerFixture, FollowsRecordsStepByStepAndAcknowledgesTheFinalOne)
{
    const auto outcome = Run("records");
    ASSERT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.stopped);
    // The child exits 0 only after the reader acknowledged its final record.
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.ToResult(), ToolRunResult::Succeeded);
    // Three commands: the first step begun by the runner, two more on the way.
    EXPECT_EQ(progress.stepsBegun, 3);
    EXPECT_EQ(progress.stepsEnded, 3);
    // Fatal, because the next lines index the three messages.
    ASSERT_EQ(progress.messages.size(), 3u);
    EXPECT_EQ(progress.messages[0], Utils::GetMorlapStepText("Deserialize"));
    EXPECT_EQ(progress.messages[1], Utils::GetMorlapStepText("Add"));
    EXPECT_EQ(progress.messages[2], Utils::GetMorlapStepText("NoSuchCommand"));
    // The reported percent of the second command shows on the bar.
    EXPECT_NE(std::find(progress.positions.begin(), progress.positions.end(), 40), progress.positions.end());
}

TEST_F(RunnerFixture, ResultBlockOpenedAtFinalRecordOutlivesTheChildAndItsNameIsGone)
{
    const std::string name = channelName + "_o1.wav";
    Utils::CSharedMemory block;
    // Pairs the local block with the name the child will use; the runner opens that name into the
    // block while the child still holds it.
    const auto outcome = Run("result " + name, {&block, name});
    EXPECT_EQ(outcome.exitCode, 0u);
    ASSERT_NE(block.GetData(), nullptr);
    // The length is given because nothing shows that the block's bytes end in a null.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetData()), 2), "ok");
    // The name is gone while the block above is still mapped: on POSIX, removing a shared-memory
    // name leaves existing mappings usable.
    EXPECT_FALSE(NameExists(name));
}

struct StopCase {
    const char* name;
    const char* script;
    bool cancel; // false: stopped as by a quit, without the cancelled flag
};

TEST_F(RunnerFixture, StoppingKillsReapsAndReadsAsCancelled)
{
    // All cases share the fixture's channel. The one that dies with the lock held comes last, so
    // the run after the loop is the one that would suffer from a lock left taken.
    const StopCase cases[] = {
        {"cancel", "hang", true},
        {"quit while running", "hang", false},
        {"killed holding the channel lock", "lock-hang", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own progress object; a stop flag or positions left from the case
        // before would end the next run at the wrong moment.
        FakeProgress local;
        local.onProgress = [&](FakeProgress& p) {
            // The stop is asked for from inside the progress callback after three recorded
            // positions, so the run is well under way by then.
            if (p.positions.size() == 3) {
                if (c.cancel)
                    p.Cancel();
                else
                    p.stop = true;
            }
        };
        const auto outcome = Utils::RunMorlapProcess(Stub(c.script), false, local, &channel, &inputs, {}, {});
        EXPECT_TRUE(outcome.stopped);
        // Both ways of stopping must end alike: the child is killed, gets the fixed exit code, and
        // the result reads as cancelled even when the cancelled flag was never set.
        EXPECT_EQ(outcome.exitCode, Utils::kChildKilledExitCode);
        EXPECT_EQ(outcome.ToResult(), ToolRunResult::Cancelled);
        // The step that was running when the child was killed is not counted as ended.
        EXPECT_EQ(local.stepsEnded, 0);
    }
    // The channel still works: its lock is free and the next run succeeds.
    progress = {};
    EXPECT_EQ(Run("records").exitCode, 0u);
}

TEST_F(RunnerFixture, CrashAndExitCodesAreToldApart)
{
    struct Case {
        const char* script;
        DWORD exitCode;
    };
    // A crash gives the same exit code as a kill by the runner, so the code alone cannot tell them
    // apart. ToResult does: without a stop request it is not Cancelled, whatever the code.
    for (const Case& c : {Case{"crash", Utils::kChildKilledExitCode}, Case{"exit 7", 7}, Case{"exit 0", 0}}) {
        SCOPED_TRACE(c.script);
        progress = {};
        const auto outcome = Run(c.script);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.ToResult(), ToolRunResult::Succeeded); // the caller judges the exit code
    }
}

TEST_F(RunnerFixture, ChildKilledHoldingItsResultLeavesNoName)
{
    const std::string name = channelName + "_o2.wav";
    Utils::CSharedMemory block;
    progress.onProgress = [](FakeProgress& p) {
        // Four positions are awaited before the cancel, so that the child has had ticks in which
        // to make its block.
        if (p.positions.size() == 4)
            p.Cancel();
    };
    Run("hold " + name, {&block, name});
    // The child never sent a final record, so the runner never opened the result into this block.
    EXPECT_EQ(block.GetData(), nullptr);
    EXPECT_FALSE(NameExists(name));
    // A block comes with a mutex and two events under names of their own. Each must go as well, or
    // a killed child would leave them behind.
    for (const char* suffix : {"$Mutex", "$WriteEvent", "$ReadEvent"}) {
        Utils::CMutexHandle probe;
        EXPECT_FALSE(probe.Open(Wide(name + suffix).c_str())) << suffix;
    }
}

TEST_F(RunnerFixture, WithoutChannelOnlyTicks)
{
    // Neither side has a channel here: the command has no -Progress argument and the runner gets a
    // null pointer.
    const auto outcome = Utils::RunMorlapProcess(ChildCommand::Split("\"" KORVEX_STUB_CHILD "\" exit 0"), false,
                                                 progress, nullptr, &inputs);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_TRUE(progress.messages.empty());
}

TEST_F(RunnerFixture, MissingProgramIsNotStartedAndTouchesNothing)
{
    auto block = std::make_shared<Utils::CSharedMemory>();
    inputs.push_back(block);
    const auto outcome =
        Utils::RunMorlapProcess(ChildCommand::Split("\"/nonexistent/Morlap\" Add"), false, progress, &channel, &inputs);
    EXPECT_EQ(outcome.ToResult(), ToolRunResult::NotStarted);
    // When nothing starts, the caller's list of inputs is left as it was: one block put in, one
    // still there.
    EXPECT_EQ(inputs.size(), 1u);
    EXPECT_EQ(progress.stepsBegun, 0);
}

TEST(StepTexts, CommandNamesMapToTheirTextsAndUnknownOnesToTheirOwn)
{
    // A plain TEST has no fixture to load the resources, so it is done here.
    LoadAnalyserResourcesOnce();
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"Deserialize", "実行中... (読み込み)"},
        {"Read", "実行中... (読み込み)"},
        {"Pop", "実行中... (書き込み)"},
        {"CombineCh", "実行中... (チャンネル複製)"},
        {"CrossCorrelation", "実行中... (相互相関関数)"},
        {"serialize", "実行中... (不明)"}, // names compare case-sensitively
        {"$", "実行中... (不明)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::GetMorlapStepText(c.name), c.text) << c.name;
}

TEST(StaleNames, OnlyThisProcessIdsNamesAreRemoved)
{
    // Names carry the process id in upper-case hexadecimal without padding: id 4660 gives
    // "$Korvex$1234_o1.wav".
    const std::string pid = GenericUtility::Format("%lX", static_cast<unsigned long>(::getpid()));
    Utils::CSharedMemory own, other;
    // A block made by this process under its own id and one under a longer
    // id that starts with the same digits.
    ASSERT_TRUE(own.Create(Wide("$Korvex$" + pid + "_o1.wav").c_str(), 4, 0, true));
    // With id 4660 this is "$Korvex$12340_o1.wav". Matching by prefix alone would remove it too,
    // so the removal has to check where the digits end.
    ASSERT_TRUE(other.Create(Wide("$Korvex$" + pid + "0_o1.wav").c_str(), 4, 0, true));
    EXPECT_EQ(Utils::RemoveStaleProcessNames(), 4); // the block, its mutex and two events
    Utils::CSharedMemory probe;
    EXPECT_FALSE(probe.Open(Wide("$Korvex$" + pid + "_o1.wav").c_str(), false));
    EXPECT_TRUE(probe.Open(Wide("$Korvex$" + pid + "0_o1.wav").c_str(), false));
}

// The first start removes the names crashed runs left, whatever they were
// made for; the names of living processes stay, and so do names that are
// not a process's.
TEST(StaleNames, NamesOfDeadProcessesGoAndThoseOfTheLivingStay)
{
    const auto hex = [](pid_t p) { return GenericUtility::Format("%lX", static_cast<unsigned long>(p)); };
    // Forking a child that ends at once yields an id that was real and is now dead. It leaves
    // through _exit so that the parent's exit handlers and buffered output do not run a second
    // time.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // The id counts as dead only after the wait above, since an unreaped child still occupies it.
    // The parent process serves as the living one.
    const std::string dead = hex(child), own = hex(::getpid()), living = hex(::getppid());
    // Names under this process's own id are expected to go although it is alive. The last three
    // stay for their form: "G" is no hexadecimal digit, "_kvxtest" stands where the id should
    // begin, and "$KorvexOther$" is not a known prefix.
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"$Korvex$" + dead, true},
        {"$Korvex$" + dead + "$Mutex", true},
        {"$Korvex$" + dead + "$ReadEvent", true},
        {"$Korvex$" + dead + "$WriteEvent", true},
        {"$Korvex$" + dead + "_o1.wav", true},
        {"$Korvex_MP3$" + dead + "$Mutex", true},
        {"$Korvex$" + own + ".csv", true},
        {"$Korvex$" + living, false},
        {"$Korvex$" + living + "$Mutex", false},
        {"$Korvex$" + dead + "G", false},
        {"$Korvex$_kvxtest" + own, false},
        {"$KorvexOther$" + dead, false},
    };
    // On Linux, shared-memory objects appear as files in /dev/shm; the first character of the
    // object name, its slash, is dropped to join the path.
    const auto file = [](const std::string& name) {
        return "/dev/shm/" + platform::SharedObjectName(Wide(name)).substr(1);
    };
    // Empty files are enough here, as the removal goes by name. All exist before the single call,
    // so it has to sort them out in one pass.
    for (const auto& c : cases)
        ASSERT_TRUE(std::ofstream(file(c.name)).good()) << c.name;
    Utils::RemoveDeadProcessNames();
    for (const auto& c : cases) {
        EXPECT_EQ(!std::filesystem::exists(file(c.name)), c.removed) << c.name;
        // Clears the names that were meant to stay, so they do not outlive the test; removing one
        // that is already gone is no error.
        std::filesystem::remove(file(c.name));
    }
}

} // namespace
