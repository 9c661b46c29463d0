// Morlap, Quillet and Dastrel killed from outside at points of a run that the
// analyser's child-tool front end started under a real progress window: the
// run returns, the failure is shown, no shared name and no work file of the
// run is left, and the next run works.
#include "ChildKiller.h"
#include "ChildTools/ChildToolRuns.h"
#include "ChildTools/Mp3Import.h"
#include "ChildTools/UffImport.h"
#include "common/Utils/ProgressChannel.h"
#include "platform/core/Process.h"
#include "platform/ui/MessageBox.h"
#include "tests/childtools/FakeListData.h"
#include "tests/childtools/TestResources.h"
#include "tests/dastrel/UffFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using reliability::ChildKiller;
using reliability::KillPoint;

// Runs a command to its end with both output streams discarded, so the return value is the sole
// sign of trouble: 0 for success, 1 for a program that ended badly, -1 when it could not be
// started or waited for.
int RunQuietly(const std::vector<std::string>& argv)
{
    platform::ProcessOptions options;
    options.output = options.errors = platform::ChildStream::Discard;
    auto process = platform::Process::Start(argv, options);
    if (!process || process->Wait(INFINITE) != WAIT_OBJECT_0)
        return -1;
    return process->Status().Succeeded() ? 0 : 1;
}

// An MP3 of `seconds` of a sine, made with sox and lame.
std::string MakeMp3(const std::string& folder, const std::string& name, int seconds)
{
    // The names are joined as plain text, so `folder` must end in a slash. lame runs only after
    // sox succeeded, and either failing gives an empty path, which SetUp turns into a test
    // failure. The intermediate WAV stays beside the MP3.
    const std::string wav = folder + name + ".wav", mp3 = folder + name + ".mp3";
    if (RunQuietly({"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", wav, "synth", std::to_string(seconds), "sine",
                    "440"}) != 0 ||
        RunQuietly({"lame", "--quiet", "-f", "-b", "16", wav, mp3}) != 0)
        return {};
    return mp3;
}

// A UFF file of `datasets` time series of `values` values each.
std::string MakeUff(const std::string& folder, const std::string& name, int datasets, int values)
{
    // One dataset is rendered once and written `datasets` times, so a file grows by repetition:
    // the long input, 60 sets of 40000 values, holds 2.4 million values at the cost of rendering
    // 40000.
    uff_fixture::Dataset d;
    for (int i = 0; i < values; ++i)
        d.values.push_back(std::sin(i * 0.1));
    const std::string one = uff_fixture::Render(d);
    const std::string path = folder + name + ".uff";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < datasets; ++i)
        out << one;
    return path;
}

// The order matters: CaseName and the failure texts in the test index their tables by these
// values.
enum class Tool { Morlap, Quillet, Dastrel };

struct KillCase {
    Tool tool;
    KillPoint point;
};

// Builds the readable end of each test's name from two tables, which must keep the order of Tool
// and KillPoint. Quillet with HoldingLock becomes "QuilletHoldingLock".
std::string CaseName(const ::testing::TestParamInfo<KillCase>& info)
{
    static const char* tools[] = {"Morlap", "Quillet", "Dastrel"};
    static const char* points[] = {"AtStart", "MidRun", "HoldingLock", "WithResult"};
    return std::string(tools[static_cast<int>(info.param.tool)]) + points[static_cast<int>(info.param.point)];
}

class KilledChild : public ::testing::TestWithParam<KillCase> {
protected:
    // The inputs are made once for all cases because the long ones are slow to make; the cases
    // only read them. The long files keep a tool busy enough to be caught in the middle, the short
    // ones serve the run after the kill.
    static void SetUpTestSuite()
    {
        LoadAnalyserResourcesOnce();
        inputs = std::make_unique<korvex_test::TempFolder>("korvex-killed");
        const std::string dir = inputs->Path().string() + "/";
        longMp3 = MakeMp3(dir, "long", 600);
        shortMp3 = MakeMp3(dir, "short", 1);
        longUff = MakeUff(dir, "long", 60, 40000);
        shortUff = MakeUff(dir, "short", 1, 800);
    }
    static void TearDownTestSuite() { inputs.reset(); }

    void SetUp() override
    {
        // Checked here, not where the files are made, so that a machine without sox or lame fails
        // each case with this reason before its body runs.
        ASSERT_FALSE(longMp3.empty() || shortMp3.empty()) << "sox and lame make the MP3 files";
        ASSERT_TRUE(owner.Create(nullptr, {0, 0, 300, 200}, 0, L"owner", WS_CAPTION));
        work = work_.Path().string() + "/";
        runs.Initialise(KORVEX_BIN_DIR "/", work);
        // The job's progress channel lives as long as the job: it belongs to
        // the names a run must leave as it found them.
        runs.GetJob().Begin({});
        // Answers every box at once with OK and keeps its text: no run waits for a user, and the
        // test can count what was shown. The lambda holds `this`, so TearDown must take it out
        // before the fixture dies.
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& request) {
            shown.push_back(request.text);
            return IDOK;
        });
    }
    void TearDown() override { platform::ui::SetMessageBoxChooser({}); }

    // Starts a run of the tool, long or short, and returns when it ended.
    void RunTool(Tool tool, bool longRun)
    {
        switch (tool) {
        case Tool::Morlap: {
            CMorlapJob& job = runs.GetJob();
            job.Begin({});
            // A pitch shift of a long signal: seconds of work with many
            // progress records.
            job.AddCommand(longRun ? "\"Generate 440 3000000 48000 16\"" : "\"Generate 440 100 8000 16\"");
            if (longRun)
                job.AddCommand("\"PitchShift 1.5 2048 8\"");
            job.AddOutput(1, false);
            runs.RunEditJob("test", "<r>");
            break;
        }
        case Tool::Quillet:
            runs.ImportMp3Files({longRun ? longMp3 : shortMp3});
            break;
        case Tool::Dastrel:
            runs.ImportUffFile(longRun ? longUff : shortUff);
            break;
        }
    }

    // Names only, hidden ones included, which the search for a temporary file in PlanFor relies
    // on. Contents and subfolders are not looked into.
    std::set<std::string> WorkFiles() const
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(work))
            files.insert(entry.path().filename().string());
        return files;
    }

    // Turns a case into the conditions ChildKiller watches for. The lambdas hold `this` and look
    // at the state at the moment they are called, so `baseline` must be filled before a run begins
    // and the fixture must outlive the killer.
    ChildKiller::Plan PlanFor(const KillCase& c)
    {
        ChildKiller::Plan plan;
        plan.point = c.point;
        // The clock gives other random moments on each execution of the test. The test prints the
        // seed so that a failure can be tried again with it.
        plan.seed = static_cast<unsigned>(std::time(nullptr));
        switch (c.tool) {
        case Tool::Morlap:
            plan.comm = "Morlap";
            plan.channelName = CMorlapJob::GetProgressMemoryName();
            // Any name beyond the baseline counts as the result. That works because SetUp has
            // already created the job's progress channel, so the channel is part of the baseline.
            plan.resultMade = [this] { return NewNames().size() > 0; };
            plan.underWay = [](Utils::CSharedMemory& channel) {
                Utils::EditProgressRecord record;
                return Utils::EditProgressRecord::Read(channel, record) && !record.IsFinal() && record.percent > 0 &&
                       record.percent < 100;
            };
            break;
        case Tool::Quillet:
            plan.comm = "Quillet";
            plan.channelName = Utils::Mp3ChannelName();
            // The import has a single file, so `done == 0` with a percentage strictly between 0
            // and 100 means that this file is being converted right now.
            plan.underWay = [](Utils::CSharedMemory& channel) {
                Utils::ConvertProgressRecord record;
                return Utils::ConvertProgressRecord::Read(channel, record) && record.done == 0 && record.percent > 0 &&
                       record.percent < 100;
            };
            plan.resultMade = [this] {
                // Searches for the output block's name within each new name, so another shared
                // name that appears during the run is not taken for the result.
                for (const std::string& n : NewNames())
                    if (n.find(Utils::Mp3OutputBlockName()) != std::string::npos)
                        return true;
                return false;
            };
            break;
        case Tool::Dastrel:
            plan.comm = "Dastrel";
            // Dastrel has no progress channel: mid-run is while the file of
            // a dataset is being written (its temporary file is there).
            if (c.point == KillPoint::MidRun)
                plan.writing = [this] {
                    // A file still being written is hidden and has something after ".wav."; a
                    // finished one such as "_0.wav" at the end of its name does not match.
                    for (const std::string& name : WorkFiles())
                        if (name.front() == '.' && name.find(".wav.") != std::string::npos)
                            return true;
                    return false;
                };
            // The first dataset's finished file is enough. The long input has 60 datasets, so the
            // tool can still be at work on later ones when it is killed.
            plan.resultMade = [this] { return std::filesystem::exists(Utils::UffOutputBase(work) + "_0.wav"); };
            break;
        }
        return plan;
    }

    // Reports additions only. A name that vanished does not show here; the test finds that by
    // comparing the whole set with `baseline`.
    std::set<std::string> NewNames() const
    {
        std::set<std::string> now = reliability::OwnSharedNames(), added;
        for (const std::string& n : now)
            if (!baseline.count(n))
                added.insert(n);
        return added;
    }

    static std::unique_ptr<korvex_test::TempFolder> inputs;
    static std::string longMp3, shortMp3, longUff, shortUff;

    korvex_test::TempFolder work_{"korvex-killed-work"};
    std::string work;
    CWnd owner;
    FakeListData data;
    // Holds on to `owner` and `data`, so it is declared after them: members are destroyed in
    // reverse order and both outlive it.
    Dialog::CChildToolRuns runs{owner, data, data};
    std::vector<std::wstring> shown;
    // The shared names before the first run. The test takes them after SetUp, so they include the
    // job's own channel.
    std::set<std::string> baseline;
};

std::unique_ptr<korvex_test::TempFolder> KilledChild::inputs;
std::string KilledChild::longMp3, KilledChild::shortMp3, KilledChild::longUff, KilledChild::shortUff;

TEST_P(KilledChild, RunEndsShowsTheFailureLeavesNothingAndTheNextRunWorks)
{
    const KillCase c = GetParam();
    // Indexed by Tool, so the order must match the enum.
    static const wchar_t* failures[] = {L"コマンドの実行に失敗しました。", L"mp3 から wav への変換に失敗しました。",
                                        L"コマンドの実行に失敗しました。"};
    baseline = reliability::OwnSharedNames();
    const std::set<std::string> filesBefore = WorkFiles();
    ChildKiller::Plan plan = PlanFor(c);
    SCOPED_TRACE(std::string(reliability::PointName(c.point)) + ", seed " + std::to_string(plan.seed));
    // A child stopped at random moments may end before one of them found it
    // inside the lock: that run simply succeeded, and another one is made.
    bool killed = false;
    // Each attempt adds one to the seed, while the trace keeps the first one: with S in the trace,
    // a kill on the third attempt used S + 2.
    for (int attempt = 0; attempt < 20 && !killed; ++attempt, ++plan.seed) {
        // An earlier attempt may have run through and loaded its data. Without clearing, that
        // would count against the killed run.
        shown.clear();
        data.loaded.clear();
        // Made before the tool starts, so that even the earliest kill point can be met, and asked
        // for its outcome only after the run has returned.
        ChildKiller killer(plan);
        RunTool(c.tool, true);
        killed = killer.Killed();
    }
    ASSERT_TRUE(killed) << "none of twenty runs could be stopped there before it ended";
    // Exactly one message: a kill must neither pass in silence nor be reported twice. Even a tool
    // killed with its result already made must not get that result loaded.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(failures[static_cast<int>(c.tool)]), std::wstring::npos);
    EXPECT_TRUE(data.loaded.empty());
    EXPECT_TRUE(owner.IsWindowEnabled()) << "the progress window has gone";
    // Equality works both ways: it finds a name left behind as well as one the run should have
    // left alone, such as the job's progress channel.
    EXPECT_EQ(reliability::OwnSharedNames(), baseline);
    EXPECT_EQ(WorkFiles(), filesBefore);

    // The same `runs` object is used again, so anything the killed run left in it, in shared
    // memory or in the work folder would disturb this short run.
    shown.clear();
    RunTool(c.tool, false);
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? std::wstring() : shown[0]);
    EXPECT_EQ(data.loaded.size(), 1u);
    EXPECT_EQ(reliability::OwnSharedNames(), baseline);
    EXPECT_EQ(WorkFiles(), filesBefore);
}

// Eleven cases, not twelve: Dastrel has no progress channel, so it has no HoldingLock case.
INSTANTIATE_TEST_SUITE_P(
    Points, KilledChild,
    ::testing::Values(KillCase{Tool::Morlap, KillPoint::AtStart}, KillCase{Tool::Morlap, KillPoint::MidRun},
                      KillCase{Tool::Morlap, KillPoint::HoldingLock}, KillCase{Tool::Morlap, KillPoint::WithResult},
                      KillCase{Tool::Quillet, KillPoint::AtStart}, KillCase{Tool::Quillet, KillPoint::MidRun},
                      KillCase{Tool::Quillet, KillPoint::HoldingLock}, KillCase{Tool::Quillet, KillPoint::WithResult},
                      KillCase{Tool::Dastrel, KillPoint::AtStart}, KillCase{Tool::Dastrel, KillPoint::MidRun},
                      KillCase{Tool::Dastrel, KillPoint::WithResult}),
    CaseName);

} // namespace
