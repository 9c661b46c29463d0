// The analyser on an X server of its own (Xvfb), driven from outside as a
// person and a desktop session drive it: keys through xdotool, windows found
// as the server lists them, the close by signal as a session ends it.
#include "../dastrel/UffFixture.h"
#include "WorkFolder.h"
#include "platform/core/Profile.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/SineWav.h"
#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

// How long a file dialog may take to close after its Return before the
// path is typed again, and how often it is typed.
constexpr int kFileDialogGuardMs = 20000;
constexpr int kFileDialogAttempts = 3;
// How often a start the X server refused is tried.
constexpr int kStartAttempts = 3;

// Polls until done() holds; false after the guard.
bool WaitFor(const std::function<bool()>& done, int guardMs = kGuardMs)
{
    for (int waited = 0; waited < guardMs; waited += 50) {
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
    // A busy X server now and then refuses a connection: a program that could
    // not open the display is started again.
    std::unique_ptr<platform::Process> Start(const std::vector<std::string>& files = {})
    {
        std::vector<std::string> args{"-I", ini};
        args.insert(args.end(), files.begin(), files.end());
        std::unique_ptr<platform::Process> p;
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            p = korvex_test::StartProgram(kProgram, args);
            if (!p)
                return p;
            std::vector<std::string> shown;
            WaitFor([&] {
                shown = Windows(*p);
                return shown.size() == 1 || p->Wait(0) == WAIT_OBJECT_0;
            });
            if (shown.size() == 1) {
                mainWindow = shown.front();
                return p;
            }
            if (p->Errors().find("cannot open the display") == std::string::npos)
                break;
        }
        ADD_FAILURE() << "the main window never showed; the program wrote: " << p->Errors();
        return p;
    }

    // Keys go where a person's would: to the window with the focus.
    void PressOnMainWindow(const std::string& key)
    {
        Xdotool({"windowfocus", "--sync", mainWindow});
        Xdotool({"key", key});
    }

    void Write(const std::string& text) const { std::ofstream(ini, std::ios::binary) << text; }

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
    // Types a full path into the file dialog the program opened and accepts it.
    // On a busy machine the dialog now and then takes the folder alone and
    // shows that folder instead of closing: the path then goes in again.
    void AnswerFileDialog(const platform::Process& p, const std::string& path)
    {
        const std::string dialog = NewWindow(p, {mainWindow});
        ASSERT_FALSE(dialog.empty()) << "no file dialog";
        const auto shows = [&] {
            const std::vector<std::string> now = Windows(p);
            return std::find(now.begin(), now.end(), dialog) != now.end();
        };
        for (int attempt = 0; attempt < kFileDialogAttempts && shows(); ++attempt) {
            if (Xdotool({"windowfocus", "--sync", dialog}).code != 0)
                break; // gone meanwhile: keys must not reach another window
            Xdotool({"key", "--clearmodifiers", "ctrl+a"});
            Xdotool({"type", "--delay", "5", path});
            Xdotool({"key", "--clearmodifiers", "Return"});
            WaitFor([&] { return !shows(); }, kFileDialogGuardMs);
        }
        EXPECT_FALSE(shows()) << "the file dialog stayed";
    }
    // Waits until the program's output holds the text (output is read while waiting).
    static bool WaitForOutput(platform::Process& p, const std::string& text)
    {
        const auto holds = [&] { return p.Output().find(text) != std::string::npos; };
        for (int waited = 0; waited < kGuardMs; waited += 20) {
            if (holds())
                return true;
            if (p.Wait(20) == WAIT_OBJECT_0)
                break;
        }
        return holds();
    }
    // Closes the window as a person does, answering No to saving the new data.
    korvex_test::ProgramRun CloseWithoutSaving(platform::Process* p)
    {
        PressOnMainWindow("Escape");
        const std::string question = NewWindow(*p, {mainWindow});
        EXPECT_FALSE(question.empty()) << "no save question";
        if (!question.empty()) {
            Xdotool({"windowfocus", "--sync", question});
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
    static inline platform::Process* server = nullptr;
    std::string ini;
    std::string mainWindow;
    std::string tmp;
    app_test::TemporaryFolderVariable tmpVariable;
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

TEST_F(Desktop, ClosedByItsUserTheProgramTakesItsWorkFolderAlong)
{
    Write("");
    auto p = Start();
    ASSERT_TRUE(p);
    const std::string work = WorkFolder(*p);
    EXPECT_TRUE(app_test::IsPrivateFolder(work)) << work;
    PressOnMainWindow("Escape");
    const korvex_test::ProgramRun run = korvex_test::FinishProgram(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(app_test::Exists(work));
}

// The equaliser's curve goes to Morlap as a file in the work folder: with a
// band away from 0 dB the job only runs where the program made its folder.
TEST_F(Desktop, AnEqualiserJobRunsThroughTheWindowInTheProgramsOwnFolder)
{
    Write("[Accelerator]\nToolMorlap=Ctrl+Shift+M\n");
    const std::string wav = Folder().string() + "/tone.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000, 1000.0));
    auto p = Start({wav});
    ASSERT_TRUE(p);
    ASSERT_TRUE(WaitForOutput(*p, "tab 2 tone\n")) << p->Errors();
    PressOnMainWindow("ctrl+shift+m");
    const std::string dialog = NewWindow(*p, {mainWindow});
    ASSERT_FALSE(dialog.empty()) << "no WAV processing dialog";
    // The equaliser on, every band at -20 dB, then OK from a slider (Enter
    // on a button would click that button).
    Xdotool({"windowfocus", "--sync", dialog});
    for (const char* key : {"alt+e", "alt+0", "Tab", "space", "Tab", "Return"})
        Xdotool({"key", "--clearmodifiers", key});
    EXPECT_TRUE(WaitForOutput(*p, "tab 3 <加工データ 1> *\n")) << p->Output() << p->Errors();
    const std::string work = WorkFolder(*p);
    EXPECT_TRUE(app_test::IsPrivateFolder(work));
    // The tab shows before the run has tidied up.
    EXPECT_TRUE(WaitFor([&] { return app_test::Names(work).empty(); })) << "the curve's file stays";
    const korvex_test::ProgramRun run = CloseWithoutSaving(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "tab 2 tone\ntab 3 <加工データ 1> *\n");
    EXPECT_FALSE(app_test::Exists(work));
}

// Dastrel writes one WAV file per dataset into the work folder; each becomes
// an unsaved tab named by the UFF file and the dataset's position, and goes.
TEST_F(Desktop, AUffImportThroughTheWindowOpensEveryDatasetAndLeavesNothing)
{
    Write("[Accelerator]\nFileImportUff=Ctrl+Shift+U\n");
    std::string text;
    for (int d = 0; d < 3; ++d) {
        uff_fixture::Dataset dataset;
        for (int i = 0; i < 400; ++i)
            dataset.values.push_back(0.25 * (d + 1) * std::sin(i * 0.2));
        text += uff_fixture::Render(dataset);
    }
    const std::string uff = Folder().string() + "/three.uff";
    std::ofstream(uff, std::ios::binary) << text;
    auto p = Start();
    ASSERT_TRUE(p);
    PressOnMainWindow("ctrl+shift+u");
    AnswerFileDialog(*p, uff);
    EXPECT_TRUE(WaitForOutput(*p, "tab 4 <three 2> *\n")) << p->Output() << p->Errors();
    const std::string work = WorkFolder(*p);
    EXPECT_TRUE(app_test::IsPrivateFolder(work));
    // The last tab shows before its file is deleted.
    EXPECT_TRUE(WaitFor([&] { return app_test::Names(work).empty(); })) << "Dastrel's files stay";
    const korvex_test::ProgramRun run = CloseWithoutSaving(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "tab 2 <three 0> *\ntab 3 <three 1> *\ntab 4 <three 2> *\n");
    EXPECT_FALSE(app_test::Exists(work));
}

} // namespace
