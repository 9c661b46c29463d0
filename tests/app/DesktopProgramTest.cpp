// The analyser's start, close and child-program paths as a person and a
// desktop session walk them.
#include "../dastrel/UffFixture.h"
#include "DesktopFixture.h"
#include "tests/support/SineWav.h"

#include <cmath>

namespace {

using desktop_test::Desktop;
using desktop_test::kProgram;
using desktop_test::WaitFor;

struct SignalCase {
    const char* name;
    const char* settings;
    // Opens the window the signal must get past, over the main window.
    std::function<void()> open;
};

TEST_F(Desktop, ASignalClosesTheWindowAndSavesWhateverIsOpenOverIt)
{
    const SignalCase cases[] = {
        {"a message box", "", [&] { OpenUnreadableFileBox(); }},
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
