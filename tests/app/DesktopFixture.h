// The analyser on an X server of its own (Xvfb), driven from outside as a
// person and a desktop session drive it: keys and the pointer through
// xdotool, windows found as the server lists them, the close by signal as a
// session ends it. Each suite derives its own fixture from Desktop.
#pragma once

#include "WorkFolder.h"
#include "platform/core/Profile.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace desktop_test {

inline const std::string kProgram = std::string(KORVEX_BIN_DIR) + "/Korvex";
constexpr int kGuardMs = 120000; // a bound against hangs only

inline bool OnPath(const std::string& tool)
{
    return korvex_test::RunProgram("/bin/sh", {"-c", "command -v " + tool}).code == 0;
}

// How often a start the X server refused is tried.
constexpr int kStartAttempts = 3;
// The niceness the desktop runs at: ahead of ordinary work.
constexpr int kDesktopNice = -10;

// Polls until done() holds; false after the guard, which the clock keeps:
// each look asks the X server and runs programs, and on a busy machine a
// count of looks would stretch the guard many times over.
inline bool WaitFor(const std::function<bool()>& done, int guardMs = kGuardMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class Desktop : public korvex_test::TempFolderTest {
protected:
    static void SetUpTestSuite() { StartServer("1280x1024x24"); }
    // Starts the suite's X server with one screen of that size ("WxHxDepth").
    static void StartServer(const std::string& screen)
    {
        if (!OnPath("Xvfb") || !OnPath("xdotool"))
            return;
        // The X server, the window manager, the analyser and xdotool are
        // started from this thread and run at its priority. Raised, they go
        // ahead of the ordinary work of this session (the suite's other
        // tests, a load started with it): the live display stops with a
        // message when one of its ticks, waiting for the processor and the
        // server, takes longer than 1.5 s. Raising needs the right to (root
        // has it); without it they run at the priority they had.
        ::setpriority(PRIO_PROCESS, 0, kDesktopNice);
        display = new korvex_test::TempFolder("korvex-xvfb");
        const std::string number = display->File("number");
        // The server picks a free display and writes its number.
        // No reset when the last client goes: a server resetting between two
        // steps refuses the programs that connect meanwhile.
        server = korvex_test::StartProgram("/bin/sh", {"-c", "exec Xvfb -displayfd 3 -screen 0 " + screen +
                                                                 " -nolisten tcp -noreset 3>'" + number + "'"})
                     .release();
        std::string n;
        WaitFor([&] {
            std::ifstream(number) >> n;
            return !n.empty();
        });
        if (!n.empty())
            ::setenv("DISPLAY", (":" + n).c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        if (server) {
            server->Kill(SIGTERM);
            server->Wait(kGuardMs);
        }
        delete server;
        server = nullptr;
        delete display;
        display = nullptr;
    }

    void SetUp() override
    {
        if (!server || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        korvex_test::TempFolderTest::SetUp();
        const std::string runtime = Folder().string() + "/run";
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (Folder().string() + "/config").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("KORVEX_VIRTUAL_SOUND", "sine:1000", 1);
        // A stall of a busy machine in the middle of a tick is no slowness
        // of the analysis: the live display runs on whatever the load (the
        // limit is judged against a clock of the tests' own elsewhere).
        ::setenv("KORVEX_TICK_LIMIT_MS", "0", 1);
        // Each box the program opens, by its text, for a failure to name.
        boxes = Folder().string() + "/boxes";
        ::setenv("KORVEX_REPORT_BOXES", boxes.c_str(), 1);
        ini = Folder().string() + "/Korvex.ini";
        // Each data tab's title on standard output.
        ::setenv("KORVEX_REPORT_TABS", "1", 1);
        // The programs' work folders go here, never into the real temporary folder.
        tmp = Folder().string() + "/tmp";
        ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
        tmpVariable.Set(tmp);
    }
    std::string WorkFolder(const platform::Process& p) const { return tmp + "/" + app_test::WorkFolderName(p.Id()); }
    static korvex_test::ProgramRun Xdotool(const std::vector<std::string>& args)
    {
        return korvex_test::RunProgram("/usr/bin/env", [&] {
            std::vector<std::string> all{"xdotool"};
            all.insert(all.end(), args.begin(), args.end());
            return all;
        }());
    }

    static std::vector<std::string> Words(const std::string& text)
    {
        std::istringstream in(text);
        std::vector<std::string> out;
        for (std::string w; in >> w;)
            out.push_back(w);
        return out;
    }
    // The program's windows that are on the screen now, as the server lists them.
    static std::vector<std::string> Windows(const platform::Process& p)
    {
        return Words(Xdotool({"search", "--onlyvisible", "--pid", std::to_string(p.Id())}).out);
    }

    // Starts the analyser on the INI file and waits until its main window shows.
    std::unique_ptr<platform::Process> Start(const std::vector<std::string>& files = {})
    {
        std::vector<std::string> shown;
        auto p = StartShowing(1, shown, files);
        if (shown.size() == 1)
            mainWindow = shown.front();
        return p;
    }
    // Starts the analyser on the INI file and waits until it shows that many
    // windows (the main window and those the start opens over it).
    // A busy X server now and then refuses a connection: a program that could
    // not open the display is started again.
    std::unique_ptr<platform::Process> StartShowing(std::size_t count, std::vector<std::string>& shown,
                                                    const std::vector<std::string>& files = {})
    {
        std::vector<std::string> args = launcher;
        args.insert(args.end(), {kProgram, "-I", ini});
        args.insert(args.end(), files.begin(), files.end());
        const std::string program = args.front();
        args.erase(args.begin());
        std::unique_ptr<platform::Process> p;
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            p = korvex_test::StartProgram(program, args);
            if (!p)
                return p;
            WaitFor([&] {
                shown = Windows(*p);
                return shown.size() == count || p->Wait(0) == WAIT_OBJECT_0;
            });
            if (shown.size() == count)
                return p;
            if (p->Errors().find("cannot open the display") == std::string::npos)
                break;
        }
        ADD_FAILURE() << "the windows never showed; the program wrote: " << p->Errors();
        return p;
    }

    // The window the X server gives the keys to now (the program's top-level
    // window that holds the focus); empty when none does.
    static std::string Focused()
    {
        const korvex_test::ProgramRun run = Xdotool({"getwindowfocus"});
        const std::vector<std::string> words = Words(run.out);
        return run.code == 0 && !words.empty() ? words.front() : std::string{};
    }
    // Waits until the window has the keyboard: the program gives it to a box
    // as it shows and back to its owner as it goes. Else names the window
    // that has it, which may be a box the program showed meanwhile.
    static testing::AssertionResult HasKeyboard(const std::string& window)
    {
        if (WaitFor([&] { return Focused() == window; }))
            return testing::AssertionSuccess();
        const std::string focused = Focused();
        testing::AssertionResult failure = testing::AssertionFailure();
        if (focused.empty())
            // The server's own answer: the root, 1 for the pointer's window, or a window of no program.
            failure << "no window has the keyboard (the X focus: " << Line(Xdotool({"getwindowfocus", "-f"}).out)
                    << ")";
        else
            failure << "the keyboard is with " << focused << ": " << About(focused);
        return failure << "; the window waited for, " << window << ", is " << About(window) << "; " << BoxesOpened();
    }
    // The boxes the program opened in this test, by caption and text, for a
    // failure's message: the server tells only a box's caption.
    static std::string BoxesOpened()
    {
        std::ifstream in(boxes);
        std::string lines;
        for (std::string line; std::getline(in, line);)
            lines += (lines.empty() ? "" : " | ") + line;
        return lines.empty() ? "the program opened no box" : "the boxes the program opened: " + lines;
    }
    // The window's name, the window it stands over where it is a box, and its map state, on one line.
    static std::string About(const std::string& window)
    {
        const korvex_test::ProgramRun name = Xdotool({"getwindowname", window});
        if (name.code != 0)
            return "gone";
        const std::string id = " -id " + window;
        const std::string more = "xprop" + id + " WM_TRANSIENT_FOR 2>/dev/null; xwininfo" + id + " | grep 'Map State'";
        return Line(name.out + korvex_test::RunProgram("/bin/sh", {"-c", more}).out);
    }
    // Every named window of the program, shown or not, with its map state
    // and the state a manager gave it, for a failure's message: a window
    // that never showed may be there unmapped, or minimised.
    static std::string AllWindows(const platform::Process& p)
    {
        std::string out;
        for (const std::string& w : Words(Xdotool({"search", "--pid", std::to_string(p.Id())}).out)) {
            const std::string name = Line(Xdotool({"getwindowname", w}).out);
            if (name.empty())
                continue;
            const std::string id = " -id " + w;
            const std::string more = "xwininfo" + id + " | grep 'Map State'; xprop" + id + " _NET_WM_STATE 2>/dev/null";
            out += " " + w + " <" + name + "> " + Line(korvex_test::RunProgram("/bin/sh", {"-c", more}).out) + ";";
        }
        return out.empty() ? " none" : out;
    }
    static std::string Line(std::string text)
    {
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }

    // Keys go where a person's would: the main window is given the keyboard
    // first, as a click on it gives it.
    void PressOnMainWindow(const std::string& key)
    {
        Xdotool({"windowfocus", "--sync", mainWindow});
        Xdotool({"key", key});
    }

    // A second instance hands over a file that cannot be read: the running
    // one says so in a message box.
    void OpenUnreadableFileBox() const
    {
        const korvex_test::ProgramRun second = korvex_test::RunProgram(
            kProgram, {"-I", Folder().string() + "/other.ini", "-f", Folder().string() + "/missing.wav"});
        EXPECT_EQ(second.code, 0) << second.err;
    }

    void Write(const std::string& text) const { std::ofstream(ini, std::ios::binary) << text; }

    // The program is started so that file modes hold for it: the super-user
    // writes anywhere, so it runs without that right. False when setpriv,
    // which takes the right away, is missing.
    bool StartUnderFileModes()
    {
        if (::geteuid() != 0)
            return true;
        if (!OnPath("setpriv"))
            return false;
        launcher = {"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                    "--bounding-set=-dac_override,-dac_read_search"};
        return true;
    }

    // Waits until the program shows exactly these windows and, with
    // `listToo`, one more (a dropped list is a window of its own on the server).
    static testing::AssertionResult Shows(const platform::Process& p, const std::vector<std::string>& windows,
                                          bool listToo)
    {
        if (WaitFor([&] {
                const std::vector<std::string> now = Windows(p);
                return now.size() == windows.size() + (listToo ? 1 : 0) &&
                       std::all_of(windows.begin(), windows.end(), [&](const std::string& w) {
                           return std::find(now.begin(), now.end(), w) != now.end();
                       });
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the program's windows:" << AllWindows(p);
    }
    // These windows and no other: the progress of a child run goes only
    // after the run's data is told, and a person goes on once it has gone.
    static testing::AssertionResult ShowsOnly(const platform::Process& p, const std::vector<std::string>& windows)
    {
        return Shows(p, windows, false);
    }
    // Waits for a window of the program besides those it shows already.
    static std::string NewWindow(const platform::Process& p, const std::vector<std::string>& before)
    {
        std::string found;
        WaitFor([&] {
            for (const std::string& w : Windows(p))
                if (std::find(before.begin(), before.end(), w) == before.end())
                    found = w;
            return !found.empty();
        });
        return found;
    }
    // The program's window with the title, besides the main window, once it
    // shows (a window some dialogs show for a moment on their way is not it).
    std::string ShownWindow(const platform::Process& p, const std::string& title, int guardMs = kGuardMs) const
    {
        std::string found;
        WaitFor(
            [&] {
                for (const std::string& w : Windows(p))
                    if (w != mainWindow && Words(Xdotool({"getwindowname", w}).out) == Words(title))
                        found = w;
                return !found.empty();
            },
            guardMs);
        return found;
    }
    // Types a full path into the file dialog the program opened and accepts
    // it, once the dialog has the keyboard.
    void AnswerFileDialog(const platform::Process& p, const std::string& path)
    {
        const std::string dialog = NewWindow(p, {mainWindow});
        ASSERT_FALSE(dialog.empty()) << "no file dialog";
        EXPECT_TRUE(Answer(p, dialog, [&] {
            Xdotool({"key", "--clearmodifiers", "ctrl+a"});
            Xdotool({"type", "--delay", "5", path});
            Xdotool({"key", "--clearmodifiers", "Return"});
        })) << "the file dialog stayed";
    }
    // Sends the keys once the window has the keyboard (the program gives it
    // to a box as it shows), once, and waits until the window goes. True
    // once it is gone.
    static bool Answer(const platform::Process& p, const std::string& window, const std::function<void()>& keys)
    {
        const auto shows = [&] {
            const std::vector<std::string> now = Windows(p);
            return std::find(now.begin(), now.end(), window) != now.end();
        };
        EXPECT_TRUE(HasKeyboard(window)) << "the window " << window << " never had the keyboard";
        keys();
        return WaitFor([&] { return !shows(); });
    }
    // Waits until the program's output holds the text (output is read while
    // waiting), or until `instead` holds.
    static bool WaitForOutput(platform::Process& p, const std::string& text, const std::function<bool()>& instead = {})
    {
        const auto holds = [&] { return p.Output().find(text) != std::string::npos; };
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
        while (std::chrono::steady_clock::now() < end) {
            if (holds() || (instead && instead()))
                break;
            if (p.Wait(20) == WAIT_OBJECT_0)
                break;
        }
        return holds();
    }
    // The text the keys put on the clipboard in the window (xclip reads it);
    // the clipboard is emptied first, so that the text is this copy's. The
    // window must have the keyboard.
    std::string Copied(const std::string& window, const std::string& keys)
    {
        korvex_test::RunProgram("/bin/sh", {"-c", "printf '' | xclip -selection clipboard >/dev/null 2>&1"});
        EXPECT_TRUE(HasKeyboard(window)) << "the window " << window << " does not have the keyboard";
        Xdotool({"key", "--clearmodifiers", keys});
        std::string text;
        WaitFor([&] {
            text = korvex_test::RunProgram("/bin/sh", {"-c", "xclip -o -selection clipboard 2>/dev/null"}).out;
            return !text.empty();
        });
        return text;
    }
    // Closes the window as a person does, answering No to saving the new
    // data; `shown` are the program's windows besides the question (the main
    // window when none are given).
    korvex_test::ProgramRun CloseWithoutSaving(platform::Process* p, std::vector<std::string> shown = {})
    {
        if (shown.empty())
            shown.push_back(mainWindow);
        EXPECT_TRUE(ShowsOnly(*p, shown)) << "a window of the work before stays";
        PressOnMainWindow("Escape");
        const std::string question = NewWindow(*p, shown);
        EXPECT_FALSE(question.empty()) << "no save question";
        if (!question.empty()) {
            EXPECT_TRUE(HasKeyboard(question)) << "the save question does not have the keyboard";
            Xdotool({"key", "--clearmodifiers", "n"});
        }
        return korvex_test::FinishProgram(p);
    }

    static korvex_test::ProgramRun Close(platform::Process* p)
    {
        if (p)
            p->Kill(SIGTERM);
        return korvex_test::FinishProgram(p);
    }

    static inline korvex_test::TempFolder* display = nullptr;
    // Where the analyser notes each box it opens.
    static inline std::string boxes;
    static inline platform::Process* server = nullptr;
    std::string ini;
    // What the analyser is started through (a program that execs it, so the
    // process stays the analyser's); empty: the analyser itself.
    std::vector<std::string> launcher;
    std::string mainWindow;
    std::string tmp;
    app_test::TemporaryFolderVariable tmpVariable;
};

} // namespace desktop_test
