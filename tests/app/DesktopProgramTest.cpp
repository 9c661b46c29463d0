// The analyser on an X server of its own (Xvfb), driven from outside as a
// person and a desktop session drive it: keys through xdotool, windows found
// as the server lists them, the close by signal as a session ends it.
#include "platform/core/Profile.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

const std::string kProgram = std::string(KORVEX_BIN_DIR) + "/Korvex";
constexpr int kGuardMs = 120000; // a bound against hangs only

bool OnPath(const std::string& tool)
{
    return korvex_test::RunProgram("/bin/sh", {"-c", "command -v " + tool}).code == 0;
}

// Polls until done() holds; false after the guard.
bool WaitFor(const std::function<bool()>& done)
{
    for (int waited = 0; waited < kGuardMs; waited += 50) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class Desktop : public korvex_test::TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        if (!OnPath("Xvfb") || !OnPath("xdotool"))
            return;
        display = new korvex_test::TempFolder("korvex-xvfb");
        const std::string number = display->File("number");
        // The server picks a free display and writes its number.
        server = korvex_test::StartProgram("/bin/sh", {"-c", "exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten "
                                                             "tcp 3>'" +
                                                                 number + "'"})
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
        ini = Folder().string() + "/Korvex.ini";
    }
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
    std::unique_ptr<platform::Process> Start()
    {
        auto p = korvex_test::StartProgram(kProgram, {"-I", ini});
        if (p && WaitFor([&] { return Windows(*p).size() == 1; })) {
            mainWindow = Windows(*p).front();
            return p;
        }
        ADD_FAILURE() << "the main window never showed; the program wrote: " << (p ? p->Errors() : "");
        return p;
    }

    // Keys go where a person's would: to the window with the focus.
    void PressOnMainWindow(const std::string& key)
    {
        Xdotool({"windowfocus", "--sync", mainWindow});
        Xdotool({"key", key});
    }

    void Write(const std::string& text) const { std::ofstream(ini, std::ios::binary) << text; }

    static korvex_test::ProgramRun Close(platform::Process* p)
    {
        if (p)
            p->Kill(SIGTERM);
        return korvex_test::FinishProgram(p);
    }

    static inline korvex_test::TempFolder* display = nullptr;
    static inline platform::Process* server = nullptr;
    std::string ini;
    std::string mainWindow;
};

struct SignalCase {
    const char* name;
    const char* settings;
    // Opens the window the signal must get past, over the main window.
    std::function<void()> open;
};

TEST_F(Desktop, ASignalClosesTheWindowAndSavesWhateverIsOpenOverIt)
{
    const SignalCase cases[] = {
        {"a message box", "",
         [&] {
             // Handed over by a second instance: the file cannot be read,
             // and the running one says so in a box.
             const korvex_test::ProgramRun second = korvex_test::RunProgram(
                 kProgram, {"-I", Folder().string() + "/other.ini", "-f", Folder().string() + "/missing.wav"});
             EXPECT_EQ(second.code, 0) << second.err;
         }},
        {"a modal dialog", "[Accelerator]\nEditCopySetting=F5\n", [&] { PressOnMainWindow("F5"); }},
        {"the option sheet", "[Accelerator]\nViewOption=F6\n", [&] { PressOnMainWindow("F6"); }},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("[Record]\nMaxTime=1234\n") + c.settings);
        auto p = Start();
        ASSERT_TRUE(p);
        c.open();
        EXPECT_TRUE(WaitFor([&] { return Windows(*p).size() >= 2; })) << c.name << " never showed";
        const korvex_test::ProgramRun run = Close(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
        // Saved at the close: the file holds the settings written at the end.
        const platform::CIniFile saved(ini);
        EXPECT_EQ(saved.Find("Record", "MaxTime"), "1234");
        EXPECT_EQ(saved.Find("System", "Version"), "3.0");
    }
}

TEST_F(Desktop, CtrlHeldAtStartTurnsTheHiddenProfileOffForTheRun)
{
    // A hidden key is written only while the hidden profile is on.
    const struct {
        bool ctrl;
        bool hiddenKeyWritten;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ctrl ? "Ctrl held" : "Ctrl not held");
        Write("[System]\nEnableHiddenProfile=Yes\n");
        // xdotool holds the key down from before the start until the
        // program has ended (it lets go when it ends itself).
        std::vector<std::string> args{"xdotool"};
        if (c.ctrl)
            args.insert(args.end(), {"keydown", "ctrl"});
        args.insert(args.end(), {"exec", "--sync", kProgram, "-I", ini});
        auto holder = korvex_test::StartProgram("/usr/bin/env", args);
        ASSERT_TRUE(holder);
        std::vector<std::string> shown;
        ASSERT_TRUE(WaitFor([&] {
            shown = Words(Xdotool({"search", "--onlyvisible", "--name", "^Korvex$"}).out);
            return shown.size() == 1;
        })) << holder->Errors();
        const pid_t program = std::atoi(Xdotool({"getwindowpid", shown.front()}).out.c_str());
        ASSERT_GT(program, 0);
        ASSERT_EQ(::kill(program, SIGTERM), 0);
        const korvex_test::ProgramRun run = korvex_test::FinishProgram(holder.get());
        const platform::CIniFile saved(ini);
        EXPECT_EQ(saved.Find("System", "Version"), "3.0") << run.err;
        EXPECT_EQ(saved.Find("System", "EnableDebugConsole").has_value(), c.hiddenKeyWritten);
        EXPECT_EQ(saved.Find("System", "EnableHiddenProfile"), "Yes") << "never written, so it stays";
    }
}

} // namespace
