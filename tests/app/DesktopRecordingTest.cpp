// Recording in the analyser as a person walks it on the desktop: sequential
// runs one after the other through the dialog the window keeps, typed into
// and answered with real keys, and a failing run whose box a person reads.
#include "DesktopFixture.h"
#include "WindowManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using desktop_test::Desktop;
using desktop_test::WaitFor;
using desktop_test::WindowManager;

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
    // Keys into the window once it has the keyboard, each as a person presses it.
    void Keys(const std::string& window, const std::vector<std::string>& keys)
    {
        ASSERT_TRUE(HasKeyboard(window)) << "the window " << window << " does not have the keyboard";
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
    // Opens the sequential-recording dialog, answers it with keys that start
    // a run whose first save fails, and waits for the box that says so.
    // `before`: the program's windows besides the dialog and the box, in
    // order (the level meter shows with the dialog, and stays).
    std::string FailedTakeBox(const platform::Process& p, const std::vector<std::string>& keys,
                              std::vector<std::string>& before)
    {
        PressOnMainWindow("F7");
        const std::string dialog = WindowNamed(p, "連続録音");
        EXPECT_FALSE(dialog.empty()) << "no sequential-recording dialog";
        if (dialog.empty())
            return {};
        before = Windows(p);
        std::erase(before, dialog);
        std::sort(before.begin(), before.end());
        Keys(dialog, keys);
        std::vector<std::string> known = before;
        known.push_back(dialog);
        return NewWindow(p, known);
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
    // The window's picture as the X server shows it.
    static std::string Picture(const std::string& window)
    {
        return korvex_test::RunProgram("/usr/bin/env", {"xwd", "-silent", "-id", window}).out;
    }
    std::set<std::string> Files(const fs::path& folder) const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }

    // A take found in the other folder shows the dialog had forgotten.
    static constexpr int kTakeGuardMs = 60000;
    fs::path takes, start;
};

TEST_F(DesktopRecording, ASecondSequentialRunContinuesTheFirstAfterACancel)
{
    takes = Folder() / "takes";
    start = Folder() / "start";
    const fs::path other = Folder() / "other";
    fs::create_directories(takes);
    fs::create_directories(start);
    fs::create_directories(other);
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

    // Prefix, folder and number typed over, read as the number edit loses
    // the focus, then cancelled: the next run goes on as the first left off.
    AnswerSequentialDialog(*p, {"alt+f", "ctrl+a", "type:other", "alt+s", "ctrl+a", "type:" + other.string(), "alt+n",
                                "ctrl+a", "type:40", "Tab", "Escape"});
    AnswerSequentialDialog(*p, {"Return"});
    StopAfterTake(*p, last + 1);

    const std::set<std::string> all = Files(takes);
    int n = 5;
    for (const std::string& name : all)
        EXPECT_EQ(name, fs::path(Take(n++)).filename().string()) << "one run of numbers, nothing else";
    EXPECT_GT(all.size(), firstRun.size());
    EXPECT_TRUE(Files(start).empty()) << "nothing written where the dialog starts when it forgot";
    EXPECT_TRUE(Files(other).empty()) << "nothing written where the cancelled dialog pointed";
    // Every take went to its file: the window closes without a question.
    PressOnMainWindow("Escape");
    const korvex_test::ProgramRun run = korvex_test::FinishProgram(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// Keys typed with the command, as a quick typist sends them: the level meter
// shows on the way to the dialog, and the keys are the dialog's all the same,
// whole and in order, with a window manager or none: a prefix (its field has
// the focus) and Return start the run with that prefix.
TEST_F(DesktopRecording, KeysTypedRightAfterTheCommandAreTheDialogs)
{
    takes = Folder() / "takes";
    fs::create_directories(takes);
    Write("[System]\nFileDialogLastVisited=" + takes.string() +
          "/\n[Record]\nLimitTime=Yes\nStopOnOverTimeLimit=Yes\nMaxTime=300\n"
          "[Accelerator]\nSoundRecordSequential=F7\nSoundStop=F8\n");
    for (const bool managed : {false, true}) {
        if (managed && !WindowManager::Available())
            continue;
        SCOPED_TRACE(managed ? "under openbox" : "on a bare server");
        const std::string prefix = managed ? "fast" : "cab";
        std::vector<std::string> keys = {"key", "--delay", "0", "F7"};
        for (const char c : prefix)
            keys.emplace_back(1, c);
        keys.emplace_back("Return");
        std::unique_ptr<WindowManager> manager;
        if (managed)
            manager = std::make_unique<WindowManager>();
        auto p = Start();
        ASSERT_TRUE(p);
        ASSERT_TRUE(HasKeyboard(mainWindow));
        Xdotool(keys);
        EXPECT_TRUE(WaitFor([&] { return !Files(takes).empty(); }, kTakeGuardMs))
            << "no take was written" << p->Errors();
        // Stopped, its summary answered, closed: nothing unsaved.
        const std::vector<std::string> before = Windows(*p);
        PressOnMainWindow("F8");
        const std::string summary = NewWindow(*p, before);
        if (!summary.empty()) {
            Keys(summary, {"Return"});
            EXPECT_TRUE(WaitFor([&] { return !Shows(*p, summary); }));
        }
        PressOnMainWindow("Escape");
        const korvex_test::ProgramRun run = korvex_test::FinishProgram(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
        for (const std::string& name : Files(takes)) {
            EXPECT_EQ(name.rfind(prefix + "_", 0), 0u) << name << ": the prefix typed was not the dialog's, whole";
            fs::remove(takes / name);
        }
    }
}

TEST_F(DesktopRecording, ABoxOfAFailedTakeReadAtLeisureIsNoSlownessAndTheLiveViewRunsOn)
{
    if (!desktop_test::OnPath("xwd"))
        GTEST_SKIP() << "xwd is needed";
    // Takes of 0.3 s that end themselves, into a folder nobody can make.
    Write("[Record]\nLimitTime=Yes\nStopOnOverTimeLimit=Yes\nMaxTime=300\n"
          "[Accelerator]\nSoundRecordSequential=F7\n");
    // A tone whose period does not divide the display step: every tick draws
    // the wave at another phase.
    ::setenv("KORVEX_VIRTUAL_SOUND", "sine:333", 1);
    auto p = Start();
    ASSERT_TRUE(p);
    std::vector<std::string> before;
    const std::string box = FailedTakeBox(*p, {"alt+s", "ctrl+a", "type:/proc/nonexistent", "Return"}, before);
    ASSERT_FALSE(box.empty()) << "the failed save was never told";
    const auto shown = std::chrono::steady_clock::now();

    // Read as a person reads it before pressing OK.
    std::this_thread::sleep_until(shown + std::chrono::seconds(2));
    Keys(box, {"Return"});
    ASSERT_TRUE(WaitFor([&] { return !Shows(*p, box); })) << "the box stayed";

    // No other box follows, and the live view goes on drawing what comes in.
    const auto shownNow = [&] {
        std::vector<std::string> w = Windows(*p);
        std::sort(w.begin(), w.end());
        return w;
    };
    constexpr int kRedraws = 5;
    int redraws = 0;
    std::string last = Picture(mainWindow);
    WaitFor([&] {
        if (shownNow() != before)
            return true;
        const std::string now = Picture(mainWindow);
        redraws += now != last;
        last = now;
        return redraws >= kRedraws;
    });
    // Nothing would answer the close past another box.
    ASSERT_EQ(shownNow(), before) << "a box followed the failed save's";
    EXPECT_GE(redraws, kRedraws) << "the live view stood still";
    // The take that could not be saved is still there to be saved.
    const korvex_test::ProgramRun run = CloseWithoutSaving(p.get(), before);
    EXPECT_EQ(run.code, 0) << run.err;
}

// Takes into a folder the user may not search: whether a take is there
// already cannot be seen, so none is moved aside; the take's write fails and
// the box says so, naming the file.
TEST_F(DesktopRecording, ATakeIntoAFolderThatMayNotBeSearchedIsAWriteFailureNamingTheFile)
{
    if (!StartUnderFileModes())
        GTEST_SKIP() << "setpriv is needed to take the super-user's rights away";
    takes = Folder() / "locked";
    fs::create_directories(takes);
    ASSERT_EQ(::chmod(takes.c_str(), 0), 0);
    Write("[Record]\nLimitTime=Yes\nStopOnOverTimeLimit=Yes\nMaxTime=300\n"
          "[Accelerator]\nSoundRecordSequential=F7\n");
    auto p = Start();
    ASSERT_TRUE(p);
    std::vector<std::string> before;
    const std::string box = FailedTakeBox(*p,
                                          {"alt+f", "ctrl+a", "type:take", "alt+s", "ctrl+a", "type:" + takes.string(),
                                           "alt+n", "ctrl+a", "type:0", "Return"},
                                          before);
    ASSERT_FALSE(box.empty()) << "the failed save was never told";
    const std::string text = Copied(box, "ctrl+c");
    EXPECT_NE(text.find("連続録音中にファイルの書き込みに失敗しました。"), std::string::npos) << text;
    EXPECT_NE(text.find("保存失敗 : " + Take(0)), std::string::npos) << text;
    EXPECT_EQ(text.find("バックアップ"), std::string::npos) << "a backup blamed for a file nobody saw: " << text;
    Keys(box, {"Return"});
    ASSERT_TRUE(WaitFor([&] { return !Shows(*p, box); })) << "the box stayed";
    ASSERT_EQ(::chmod(takes.c_str(), 0700), 0);
    EXPECT_TRUE(Files(takes).empty());
    // The take that could not be saved is still there to be saved.
    const korvex_test::ProgramRun run = CloseWithoutSaving(p.get(), before);
    EXPECT_EQ(run.code, 0) << run.err;
}

} // namespace
