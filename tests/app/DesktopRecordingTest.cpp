// Recording in the analyser as a person walks it on the desktop: sequential
// runs one after the other through the dialog the window keeps, typed into
// and answered with real keys.
#include "DesktopFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using desktop_test::Desktop;
using desktop_test::WaitFor;

class DesktopRecording : public Desktop {
protected:
    // The program's visible window with this title, once it shows.
    std::string WindowNamed(const platform::Process& p, const std::string& title)
    {
        std::string found;
        WaitFor([&] {
            const std::vector<std::string> w = Words(Xdotool({"search", "--all", "--onlyvisible", "--pid",
                                                              std::to_string(p.Id()), "--name", "^" + title + "$"})
                                                         .out);
            found = w.empty() ? std::string{} : w.front();
            return !found.empty();
        });
        return found;
    }
    bool Shows(const platform::Process& p, const std::string& window)
    {
        const std::vector<std::string> now = Windows(p);
        return std::find(now.begin(), now.end(), window) != now.end();
    }
    // Keys into the window with the focus, each as a person presses it.
    void Keys(const std::string& window, const std::vector<std::string>& keys)
    {
        Xdotool({"windowfocus", "--sync", window});
        for (const std::string& k : keys) {
            if (k.rfind("type:", 0) == 0)
                Xdotool({"type", "--delay", "5", k.substr(5)});
            else
                Xdotool({"key", "--clearmodifiers", k});
        }
    }
    // Opens the sequential-recording dialog and answers it with keys.
    void AnswerSequentialDialog(const platform::Process& p, const std::vector<std::string>& keys)
    {
        PressOnMainWindow("F7");
        const std::string dialog = WindowNamed(p, "連続録音");
        ASSERT_FALSE(dialog.empty()) << "no sequential-recording dialog";
        Keys(dialog, keys);
        EXPECT_TRUE(WaitFor([&] { return !Shows(p, dialog); })) << "the dialog stayed";
    }
    // Stops the run once the take numbered first is saved and closes the summary.
    void StopAfterTake(platform::Process& p, int first)
    {
        ASSERT_TRUE(WaitFor([&] { return fs::exists(Take(first)); }, kTakeGuardMs)) << Take(first) << " never came";
        const std::vector<std::string> before = Windows(p);
        PressOnMainWindow("F8");
        const std::string summary = NewWindow(p, before);
        ASSERT_FALSE(summary.empty()) << "no summary";
        Keys(summary, {"Return"});
        EXPECT_TRUE(WaitFor([&] { return !Shows(p, summary); }));
    }
    std::string Take(int n) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "take_%04d.wav", n);
        return (takes / name).string();
    }
    std::set<std::string> Files(const fs::path& folder) const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }

    // A take found in the other folder shows the dialog had forgotten.
    static constexpr int kTakeGuardMs = 30000;
    fs::path takes, start;
};

TEST_F(DesktopRecording, ASecondSequentialRunContinuesTheFirstAfterACancel)
{
    takes = Folder() / "takes";
    start = Folder() / "start";
    fs::create_directories(takes);
    fs::create_directories(start);
    // Takes of 0.3 s that end themselves: each saved take starts the next.
    Write("[System]\nFileDialogLastVisited=" + start.string() +
          "/\n[Record]\nLimitTime=Yes\nStopOnOverTimeLimit=Yes\nMaxTime=300\n"
          "[Accelerator]\nSoundRecordSequential=F7\nSoundStop=F8\n");
    auto p = Start();
    ASSERT_TRUE(p);
    AnswerSequentialDialog(*p, {"alt+f", "ctrl+a", "type:take", "alt+s", "ctrl+a", "type:" + takes.string(), "alt+n",
                                "ctrl+a", "type:5", "Return"});
    StopAfterTake(*p, 5);
    const std::set<std::string> firstRun = Files(takes);
    ASSERT_FALSE(firstRun.empty());
    const int last = std::stoi(firstRun.rbegin()->substr(5, 4));

    // Typed over, read as the number edit loses the focus, then cancelled.
    AnswerSequentialDialog(*p, {"alt+f", "ctrl+a", "type:other", "alt+n", "ctrl+a", "type:40", "Tab", "Escape"});
    AnswerSequentialDialog(*p, {"Return"});
    StopAfterTake(*p, last + 1);

    const std::set<std::string> all = Files(takes);
    int n = 5;
    for (const std::string& name : all)
        EXPECT_EQ(name, fs::path(Take(n++)).filename().string()) << "one run of numbers, nothing else";
    EXPECT_GT(all.size(), firstRun.size());
    EXPECT_TRUE(Files(start).empty()) << "nothing written where the dialog starts when it forgot";
    // Every take went to its file: the window closes without a question.
    PressOnMainWindow("Escape");
    const korvex_test::ProgramRun run = korvex_test::FinishProgram(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

} // namespace
