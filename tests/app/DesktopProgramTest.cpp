// The analyser's start, close and child-program paths as a person and a
// desktop session walk them.
#include "../dastrel/UffFixture.h"
#include "DesktopFixture.h"
#include "tests/support/SineWav.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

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

// A signal gets past the questions the file dialog asks of its own (replace
// a file? no such file?): the run ends with 0 and saves its settings, and
// the file the question was about stays as it was.
TEST_F(Desktop, ASignalGetsPastTheQuestionsOfTheFileDialog)
{
    const std::string wav = Folder().string() + "/tone.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000, 1000.0));
    const std::string existing = Folder().string() + "/exists.wav";
    std::ofstream(existing) << "kept";
    const struct {
        const char* name;
        const char* key;
        std::string typed;
        bool signalWithReturn; // sent as Return is typed, the question not waited for
    } cases[] = {
        {"replace the file?", "F3", existing, false},
        {"no such file", "F4", Folder().string() + "/nosuch.wav", false},
        {"replace the file?, the signal with Return", "F3", existing, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("[Record]\nMaxTime=1234\n[Accelerator]\nFileSaveAs=F3\nFileOpen=F4\n");
        auto p = Start({wav});
        ASSERT_TRUE(p);
        ASSERT_TRUE(WaitForOutput(*p, "tab 2 tone\n")) << p->Output();
        PressOnMainWindow(c.key);
        const std::string dialog = NewWindow(*p, {mainWindow});
        ASSERT_FALSE(dialog.empty()) << "no file dialog";
        ASSERT_TRUE(HasKeyboard(dialog)) << "the file dialog did not take the keyboard";
        Xdotool({"key", "--clearmodifiers", "ctrl+a"});
        Xdotool({"type", "--delay", "5", c.typed});
        Xdotool({"key", "--clearmodifiers", "Return"});
        // The question carries the dialog's title (the name completion's
        // popup may show meanwhile). With the signal sent at once, whichever
        // the program reads first, no question may stay.
        const std::string title = Xdotool({"getwindowname", dialog}).out;
        ASSERT_TRUE(c.signalWithReturn || WaitFor([&] {
                        for (const std::string& w : Windows(*p))
                            if (w != mainWindow && w != dialog && Xdotool({"getwindowname", w}).out == title)
                                return true;
                        return false;
                    }))
            << "the file dialog asked nothing";
        const korvex_test::ProgramRun run = Close(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(platform::CIniFile(ini).Find("Record", "MaxTime"), "1234");
        std::ifstream in(existing);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept") << "a file nobody confirmed was written";
    }
}

// SIGTERM and SIGHUP end the run as the desktop session's end does: past any
// box, with no question of their own, the settings saved, and each recording
// not saved named on standard error (a saved one is not). SIGINT asks as the
// close box does, and a signal that ends the session gets past its question.
// A sequential run still recording is stopped as its stop key stops it: what
// the stop saves is saved and not named, and the box that tells of the run
// waits for nobody.
TEST_F(Desktop, TheSessionsEndClosesPastUnsavedRecordingsAndNamesThem)
{
    namespace fs = std::filesystem;
    const std::string wav = Folder().string() + "/tone.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000, 1000.0));
    enum class Before { Nothing, CloseQuestion, InterruptQuestion, SequentialTake };
    const struct {
        const char* name;
        int signal;
        Before before;
    } cases[] = {
        {"SIGTERM", SIGTERM, Before::Nothing},
        {"SIGHUP", SIGHUP, Before::Nothing},
        {"SIGHUP under the close box's question", SIGHUP, Before::CloseQuestion},
        {"SIGTERM under the question SIGINT asked", SIGTERM, Before::InterruptQuestion},
        {"SIGTERM during a sequential take", SIGTERM, Before::SequentialTake},
    };
    const std::string notSaved = "Korvex: the session ended; not saved: ";
    const fs::path takes = Folder() / "takes";
    fs::create_directories(takes);
    const auto takeFiles = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(takes))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes end themselves after 1.234 s, each saved one starting the next.
        Write("[System]\nFileDialogLastVisited=" + takes.string() +
              "/\n[Record]\nMaxTime=1234\nLimitTime=Yes\nStopOnOverTimeLimit=Yes\n"
              "[Accelerator]\nToolSineWave=F6\nSoundRecordSequential=F7\n");
        auto p = Start({wav});
        ASSERT_TRUE(p);
        ASSERT_TRUE(WaitForOutput(*p, "tab 2 tone\n")) << p->Output();
        for (const char* tab : {"tab 3 <正弦波", "tab 4 <正弦波"}) {
            ASSERT_TRUE(ShowsOnly(*p, {mainWindow}));
            PressOnMainWindow("F6");
            const std::string dialog = NewWindow(*p, {mainWindow});
            ASSERT_FALSE(dialog.empty()) << "no test-signal dialog";
            EXPECT_TRUE(Answer(*p, dialog, [] { Xdotool({"key", "--clearmodifiers", "Return"}); }));
            ASSERT_TRUE(WaitForOutput(*p, tab)) << p->Output();
        }
        std::vector<std::string> shown{mainWindow};
        if (c.before == Before::SequentialTake) {
            PressOnMainWindow("F7");
            const std::string dialog = ShownWindow(*p, "連続録音");
            ASSERT_FALSE(dialog.empty()) << "no sequential-recording dialog";
            EXPECT_TRUE(Answer(*p, dialog, [] {
                Xdotool({"type", "--delay", "5", "term"});
                Xdotool({"key", "--clearmodifiers", "Return"});
            }));
            // A take saved: the run records the next one.
            ASSERT_TRUE(WaitFor([&] { return !takeFiles().empty(); })) << "no take was written" << p->Errors();
            shown = Windows(*p); // with the level meter the run showed
        } else if (c.before != Before::Nothing) {
            if (c.before == Before::CloseQuestion)
                PressOnMainWindow("Escape");
            else
                p->Kill(SIGINT);
            const std::string question = NewWindow(*p, shown);
            ASSERT_FALSE(question.empty()) << "no save question";
            shown.push_back(question);
        }
        // The windows of the work before (the test signal's progress goes
        // after its tab is told) are gone, as a person sees before the
        // session ends: a window that shows after the signal is its own.
        EXPECT_TRUE(ShowsOnly(*p, shown));
        p->Kill(c.signal);
        std::string asked; // the window that showed, as the server tells of it
        WaitFor([&] {
            if (p->Wait(0) == WAIT_OBJECT_0)
                return true;
            for (const std::string& w : Windows(*p))
                if (asked.empty() && std::find(shown.begin(), shown.end(), w) == shown.end())
                    asked = About(w);
            return !asked.empty();
        });
        EXPECT_EQ(asked, "") << "a question held the end of the session; " << BoxesOpened();
        if (!asked.empty())
            p->Kill(SIGKILL);
        const korvex_test::ProgramRun run = korvex_test::FinishProgram(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
        const platform::CIniFile saved(ini);
        EXPECT_EQ(saved.Find("Record", "MaxTime"), "1234");
        EXPECT_EQ(saved.Find("System", "Version"), "3.0");
        // Each unsaved one on a line of its own; the file opened is saved.
        std::vector<std::string> named;
        for (std::size_t at = 0; (at = run.err.find(notSaved, at)) != std::string::npos;) {
            at += notSaved.size();
            named.push_back(run.err.substr(at, run.err.find('\n', at) - at));
        }
        EXPECT_EQ(named.size(), 2u) << run.err;
        for (const std::string& name : named)
            EXPECT_EQ(name.rfind("<正弦波 ", 0), 0u) << name;
        // The takes numbered on from the first, the one the end stopped
        // saved when it had recorded anything, and none else written.
        const std::vector<std::string> written = takeFiles();
        for (std::size_t n = 0; n < written.size(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "term_%04zu.wav", n);
            EXPECT_EQ(written[n], name);
            EXPECT_GT(fs::file_size(takes / written[n]), 44u) << written[n] << " holds no sound";
        }
        EXPECT_EQ(written.empty(), c.before != Before::SequentialTake);
        fs::remove_all(takes);
        fs::create_directories(takes);
    }
}

// A name typed into an open dialog without an extension opens the file of
// that name where there is one, else the file with the dialog's extension.
TEST_F(Desktop, ANameTypedWithoutAnExtensionOpensTheFileAsTypedWhereItIsThere)
{
    const std::string plain = Folder().string() + "/plain";
    ASSERT_TRUE(korvex_test::WriteSineWav(plain, 1, 8000, 8000, 1000.0));
    ASSERT_TRUE(korvex_test::WriteSineWav(Folder().string() + "/second.wav", 1, 8000, 8000, 500.0));
    Write("[Accelerator]\nFileOpen=F4\n");
    auto p = Start();
    ASSERT_TRUE(p);
    int tab = 2;
    for (const char* typed : {"plain", "second"}) {
        SCOPED_TRACE(typed);
        PressOnMainWindow("F4");
        AnswerFileDialog(*p, Folder().string() + "/" + typed);
        EXPECT_TRUE(WaitForOutput(*p, "tab " + std::to_string(tab++) + " " + typed + "\n")) << p->Output();
    }
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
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

// The child programs run through the window: the equaliser by Morlap, the
// UFF import by Dastrel.
class ChildRuns : public Desktop {
protected:
    void SetUp() override
    {
        Desktop::SetUp();
        if (IsSkipped())
            return;
        Write("[Accelerator]\nToolMorlap=Ctrl+Shift+M\nFileImportUff=Ctrl+Shift+U\n");
        wav = Folder().string() + "/tone.wav";
        ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000, 1000.0));
    }
    // The equaliser on the shown tab: every band at -20 dB, then OK from a
    // slider (Enter on a button would click that button).
    void RunEqualiser(const platform::Process& p)
    {
        PressOnMainWindow("ctrl+shift+m");
        const std::string dialog = NewWindow(p, {mainWindow});
        ASSERT_FALSE(dialog.empty()) << "no WAV processing dialog";
        ASSERT_TRUE(HasKeyboard(dialog)) << "the WAV processing dialog did not take the keyboard";
        for (const char* key : {"alt+e", "alt+0", "Tab", "space", "Tab", "Return"})
            Xdotool({"key", "--clearmodifiers", key});
    }
    // A UFF file of `count` datasets in the test's folder.
    std::string WriteUff(const std::string& name, int count)
    {
        std::string text;
        for (int d = 0; d < count; ++d) {
            uff_fixture::Dataset dataset;
            for (int i = 0; i < 400; ++i)
                dataset.values.push_back(0.25 * (d + 1) * std::sin(i * 0.2));
            text += uff_fixture::Render(dataset);
        }
        const std::string uff = Folder().string() + "/" + name + ".uff";
        std::ofstream(uff, std::ios::binary) << text;
        return uff;
    }
    void ImportUff(platform::Process& p, const std::string& uff)
    {
        PressOnMainWindow("ctrl+shift+u");
        AnswerFileDialog(p, uff);
    }

    std::string wav;
};

// The equaliser's curve goes to Morlap as a file in the work folder: with a
// band away from 0 dB the job only runs where the program made its folder.
TEST_F(ChildRuns, AnEqualiserJobRunsThroughTheWindowInTheProgramsOwnFolder)
{
    auto p = Start({wav});
    ASSERT_TRUE(p);
    ASSERT_TRUE(WaitForOutput(*p, "tab 2 tone\n")) << p->Errors();
    ASSERT_NO_FATAL_FAILURE(RunEqualiser(*p));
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
TEST_F(ChildRuns, AUffImportThroughTheWindowOpensEveryDatasetAndLeavesNothing)
{
    const std::string uff = WriteUff("three", 3);
    auto p = Start();
    ASSERT_TRUE(p);
    ImportUff(*p, uff);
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

// A cleaner of temporary files may take the work folder from a running
// program: each use makes it again, and where it cannot be made the box
// says so and names the folder, not the file the user chose.
TEST_F(ChildRuns, AWorkFolderRemovedMeanwhileIsMadeAgainOrNamedWhereItCannotBe)
{
    enum class Use { UffImport, Equaliser };
    const struct {
        const char* what;
        Use use;
        bool parentLocked;
        const char* tab;
    } cases[] = {
        {"UFF import, the folder removed", Use::UffImport, false, "tab 3 <one 0> *\n"},
        {"equaliser, the folder removed", Use::Equaliser, false, "tab 3 <加工データ 1> *\n"},
        {"UFF import, no right to make it again", Use::UffImport, true, nullptr},
        {"equaliser, no right to make it again", Use::Equaliser, true, nullptr},
    };
    const std::string uff = WriteUff("one", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launcher.clear();
        if (c.parentLocked && !StartUnderFileModes())
            GTEST_SKIP() << "setpriv is needed to take the super-user's rights away";
        auto p = Start({wav});
        ASSERT_TRUE(p);
        ASSERT_TRUE(WaitForOutput(*p, "tab 2 tone\n")) << p->Errors();
        const std::string work = WorkFolder(*p);
        std::filesystem::remove_all(work);
        if (c.parentLocked) {
            ASSERT_EQ(::chmod(tmp.c_str(), 0500), 0);
        }
        if (c.use == Use::UffImport)
            ImportUff(*p, uff);
        else
            ASSERT_NO_FATAL_FAILURE(RunEqualiser(*p));

        if (c.tab) {
            // A box in its place (it carries the program's title; the run's
            // progress window may show meanwhile) would hold the window:
            // nothing more to walk.
            const auto boxShows = [&] {
                for (const std::string& w : Windows(*p))
                    if (w != mainWindow && Words(Xdotool({"getwindowname", w}).out) == Words("Korvex"))
                        return true;
                return false;
            };
            ASSERT_TRUE(WaitForOutput(*p, c.tab, boxShows)) << p->Output() << p->Errors();
            EXPECT_TRUE(app_test::IsPrivateFolder(work));
            EXPECT_TRUE(WaitFor([&] { return app_test::Names(work).empty(); })) << "work files stay";
        } else {
            // The box carries the program's title; the dialog that started
            // the run may not have gone yet.
            const std::string box = ShownWindow(*p, "Korvex");
            ASSERT_FALSE(box.empty()) << "nothing said";
            const std::string text = Copied(box, "ctrl+c");
            EXPECT_NE(text.find("作業フォルダーを作成できませんでした"), std::string::npos) << text;
            EXPECT_NE(text.find(work + "/\n"), std::string::npos) << text;
            Xdotool({"key", "--clearmodifiers", "Return"});
            EXPECT_TRUE(WaitFor([&] { return Windows(*p).size() == 1; })) << "the box stayed";
            EXPECT_FALSE(app_test::Exists(work));
            EXPECT_EQ(::chmod(tmp.c_str(), 0700), 0);
        }
        const korvex_test::ProgramRun run = c.tab ? CloseWithoutSaving(p.get()) : Close(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, std::string("tab 2 tone\n") + (c.tab ? c.tab : ""));
        EXPECT_FALSE(app_test::Exists(work)) << "the folder made again goes at the end too";
    }
}

} // namespace
