// The main window while a modal window of the analyser is open over it, as
// a person meets it: clicks on its menu bar and its accelerator keys do
// nothing until the modal window closes, and work again after; a click into
// it leaves the keyboard with the modal window.
#include "DesktopFixture.h"
#include "WindowManager.h"
#include "tests/support/SineWav.h"
#include "tests/support/WavData.h"

#include <map>
#include <set>
#include <sstream>

namespace {

using desktop_test::Desktop;
using desktop_test::kProgram;
using desktop_test::WaitFor;

// Places in the main window (its corner is the client area's; the menu bar
// is the top strip): the titles ファイル and 再生/録音, 録音 in the 再生/録音
// menu when it is open, and the recording tab. A click there that does nothing once the
// modal window has closed fails the test, so a wrong place cannot pass.
struct Point {
    int x, y;
};
constexpr Point kFileTitle{34, 8};
constexpr Point kSoundTitle{222, 8};
constexpr Point kRecordItem{223, 91};
constexpr Point kRecordingTab{138, 106};
// The edit of the time graph's maximum value (showing "1"), its border included.
struct Area {
    int x, y, width, height;
};
constexpr Area kTimeMaxEdit{14, 124, 66, 24};
// The mark an unsaved take puts after the recording tab's title, and the tool
// bar's record button (grey while a take runs, red otherwise).
constexpr Area kRecordingTabMark{169, 101, 6, 7};
constexpr Area kRecordButton{206, 23, 14, 15};
// How long a window may take to go after the key that closes it.
constexpr int kCloseGuardMs = 60000;

class DesktopModal : public Desktop {
protected:
    // Each case runs on a bare server and then under openbox.
    static std::unique_ptr<desktop_test::WindowManager> ManagerFor(bool managed)
    {
        return managed ? std::make_unique<desktop_test::WindowManager>() : nullptr;
    }
    static void Click(const std::string& window, Point at)
    {
        // The server takes the move before the click (one connection); a
        // synchronised move waits long when the pointer stands there already.
        Xdotool({"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }
    // Esc to the window, as a person closes a box or dialog.
    void CloseWithEscape(const platform::Process& p, const std::string& window)
    {
        EXPECT_TRUE(HasKeyboard(window)) << "the window " << window << " does not have the keyboard";
        Xdotool({"key", "--clearmodifiers", "Escape"});
        EXPECT_TRUE(OnlyTheMainWindowShows(p)) << "the window stays, or another showed over the main window";
    }
    bool OnlyTheMainWindowShows(const platform::Process& p)
    {
        return WaitFor([&] { return Windows(p) == std::vector<std::string>{mainWindow}; }, kCloseGuardMs);
    }
    // The pixels of an area of the main window as the server shows them.
    std::string Picture(Area a) const
    {
        return korvex_test::RunProgram("/bin/sh",
                                       {"-c", "xwd -silent -id " + mainWindow + " | xwdtopnm 2>/dev/null | pamcut " +
                                                  std::to_string(a.x) + " " + std::to_string(a.y) + " " +
                                                  std::to_string(a.width) + " " + std::to_string(a.height)})
            .out;
    }

    // The number of colours in a picture (a portable pixmap).
    static std::size_t Colours(const std::string& pnm)
    {
        std::istringstream in(pnm);
        std::string magic;
        int width = 0, height = 0, max = 0;
        in >> magic >> width >> height >> max;
        in.get();
        std::set<std::string> seen;
        for (std::string pixel(3, '\0'); in.read(pixel.data(), 3);)
            seen.insert(pixel);
        return magic == "P6" ? seen.size() : 0;
    }
    // Whether a picture (a portable pixmap) holds a clear red.
    static bool HasRed(const std::string& pnm)
    {
        std::istringstream in(pnm);
        std::string magic;
        int width = 0, height = 0, max = 0;
        in >> magic >> width >> height >> max;
        in.get();
        for (unsigned char pixel[3]; in.read(reinterpret_cast<char*>(pixel), 3);)
            if (pixel[0] > 180 && pixel[1] < 80 && pixel[2] < 80)
                return true;
        return false;
    }
    // A take started (its mark after the tab's title stays) and ended (the
    // record button is red again), as a person sees it.
    bool ATakeEnded() const { return Colours(Picture(kRecordingTabMark)) > 1 && HasRed(Picture(kRecordButton)); }

    struct ModalCase {
        const char* name;
        const char* title;
        // Opens the modal window over the main window.
        std::function<void()> open;
    };
    // One of each kind of modal window, opened by the keys the settings of
    // kModalKeys give (a message box by a second instance).
    std::vector<ModalCase> ModalCases()
    {
        return {
            {"a message box", "Korvex", [&] { OpenUnreadableFileBox(); }},
            {"the About box", "バージョン情報", [&] { PressOnMainWindow("F2"); }},
            {"a file dialog", "開く", [&] { PressOnMainWindow("F4"); }},
            {"a tool dialog", "設定画面コピー", [&] { PressOnMainWindow("F5"); }},
        };
    }
    static constexpr const char* kModalKeys = "[Accelerator]\nHelpVersion=F2\nFileOpen=F4\nEditCopySetting=F5\n";
};

TEST_F(DesktopModal, TheMenuBarAndAcceleratorsTakeNothingWhileAModalWindowIsOpen)
{
    // F2 opens the About box: under a modal window it must open nothing.
    Write(kModalKeys);
    auto p = Start();
    ASSERT_TRUE(p);
    for (const ModalCase& c : ModalCases()) {
        SCOPED_TRACE(c.name);
        c.open();
        const std::string modal = ShownWindow(*p, c.title);
        ASSERT_FALSE(modal.empty()) << c.name << " never showed";
        // Both reach the program before the Esc that closes the modal
        // window: a menu they opened would take that Esc, a window they
        // opened would stay.
        Click(mainWindow, kFileTitle);
        Xdotool({"key", "F2"});
        CloseWithEscape(*p, modal);

        // Given back: the menu opens, and so does the About box.
        Click(mainWindow, kFileTitle);
        const std::string menu = NewWindow(*p, {mainWindow});
        EXPECT_FALSE(menu.empty()) << "the menu did not open after " << c.name << " closed";
        // Closed as it was opened, by its title (the keys of an open menu
        // are the menu-key tests' part).
        Click(mainWindow, kFileTitle);
        EXPECT_TRUE(OnlyTheMainWindowShows(*p)) << "the menu stays";
        PressOnMainWindow("F2");
        const std::string about = ShownWindow(*p, "バージョン情報");
        EXPECT_FALSE(about.empty()) << "the accelerator did nothing after " << c.name << " closed";
        CloseWithEscape(*p, about);
    }
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// A click into an edit of the held main window leaves the keyboard with the
// modal window: the Esc that follows closes it, and back in the main window
// the edit shows neither the focus nor a letter typed after the click. With
// no window manager, and under one, which gives a clicked window the keyboard
// before the program sees the click.
TEST_F(DesktopModal, AClickIntoTheHeldMainWindowLeavesTheKeyboardWithTheModalWindow)
{
    Write(kModalKeys);
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under a window manager" : "with no window manager");
        if (managed && !desktop_test::WindowManager::Available())
            GTEST_SKIP() << "openbox and xprop are needed";
        const auto manager = ManagerFor(managed);
        ASSERT_TRUE(!manager || manager->Running());
        auto p = Start();
        ASSERT_TRUE(p);
        ASSERT_TRUE(HasKeyboard(mainWindow)) << "the main window did not take the keyboard";
        // The edit as the window first paints it (before that, the server shows one colour).
        std::string edit;
        ASSERT_TRUE(WaitFor([&] {
            edit = Picture(kTimeMaxEdit);
            return Colours(edit) > 1;
        }));
        for (const ModalCase& c : ModalCases()) {
            SCOPED_TRACE(c.name);
            c.open();
            const std::string modal = ShownWindow(*p, c.title);
            ASSERT_FALSE(modal.empty()) << c.name << " never showed";
            // The modal window has the keyboard as it shows.
            EXPECT_TRUE(HasKeyboard(modal)) << c.name << " did not take the keyboard";
            Click(mainWindow, {kTimeMaxEdit.x + kTimeMaxEdit.width / 2, kTimeMaxEdit.y + kTimeMaxEdit.height / 2});
            // Keys go where the server sends them now.
            Xdotool({"key", "q", "Escape"});
            if (!OnlyTheMainWindowShows(*p)) {
                ADD_FAILURE() << "the click took the keyboard from " << c.name;
                CloseWithEscape(*p, modal);
            }
            EXPECT_TRUE(HasKeyboard(mainWindow)) << "the main window did not get the keyboard back";
            EXPECT_TRUE(WaitFor([&] { return Picture(kTimeMaxEdit) == edit; }, kCloseGuardMs))
                << "the edit shows the focus or the letter";
        }
        const korvex_test::ProgramRun run = Close(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
    }
}

// The keyboard follows each box, with no window manager and under one: the
// box has it as it shows, before any key; Esc answers it; the main window has
// it again once the box goes, and its menu bar answers Alt+F. Each key goes
// once, to the window the X server gives the keys to.
TEST_F(DesktopModal, EachBoxTakesTheKeyboardAsItShowsAndGivesItBackAsItGoes)
{
    Write(std::string(kModalKeys) + "ToolSineWave=F6\n");
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under a window manager" : "with no window manager");
        if (managed && !desktop_test::WindowManager::Available())
            GTEST_SKIP() << "openbox and xprop are needed";
        const auto manager = ManagerFor(managed);
        ASSERT_TRUE(!manager || manager->Running());
        auto p = Start();
        ASSERT_TRUE(p);
        ASSERT_TRUE(HasKeyboard(mainWindow)) << "the main window did not take the keyboard as it showed";
        const auto key = [](const char* k) { Xdotool({"key", k}); };
        const ModalCase cases[] = {
            {"a message box", "Korvex", [&] { OpenUnreadableFileBox(); }},
            {"the About box", "バージョン情報", [&] { key("F2"); }},
            {"a file dialog", "開く", [&] { key("F4"); }},
            {"the settings image", "設定画面コピー", [&] { key("F5"); }},
            {"a tool dialog", "録音データ作成", [&] { key("F6"); }},
        };
        for (const ModalCase& c : cases) {
            SCOPED_TRACE(c.name);
            c.open();
            const std::string modal = ShownWindow(*p, c.title);
            ASSERT_FALSE(modal.empty()) << c.name << " never showed";
            EXPECT_TRUE(HasKeyboard(modal)) << "it did not take the keyboard as it showed";
            key("Escape");
            ASSERT_TRUE(OnlyTheMainWindowShows(*p)) << "Esc did not answer it";
            ASSERT_TRUE(HasKeyboard(mainWindow)) << "the main window did not get the keyboard back";
            // The File menu opens; the first Esc closes it, the second leaves the bar.
            key("alt+f");
            const std::string menu = NewWindow(*p, {mainWindow});
            ASSERT_FALSE(menu.empty()) << "Alt+F opened no menu";
            key("Escape");
            ASSERT_TRUE(OnlyTheMainWindowShows(*p)) << "the menu stays";
            key("Escape");
        }
        const korvex_test::ProgramRun run = Close(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
    }
}

// Keys typed while a box is still opening are the box's, in order: a name
// and its Return typed at once after Save As save the file, a Return at once
// after the test-signal key makes the signal. The main window has the
// keyboard again after each.
TEST_F(DesktopModal, KeysTypedBeforeABoxShowsGoToTheBox)
{
    Write("[Accelerator]\nFileSaveAs=F3\nToolSineWave=F6\n");
    const std::string wav = Folder().string() + "/tone.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000, 1000.0));
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under a window manager" : "with no window manager");
        if (managed && !desktop_test::WindowManager::Available())
            GTEST_SKIP() << "openbox and xprop are needed";
        const auto manager = ManagerFor(managed);
        ASSERT_TRUE(!manager || manager->Running());
        auto p = Start({wav});
        ASSERT_TRUE(p);
        ASSERT_TRUE(WaitForOutput(*p, "tab 2 tone\n")) << p->Output();
        ASSERT_TRUE(HasKeyboard(mainWindow)) << "the main window did not take the keyboard as it showed";

        const std::string saved = Folder().string() + (managed ? "/managed.wav" : "/bare.wav");
        Xdotool({"key", "F3", "ctrl+a"});
        Xdotool({"type", "--delay", "5", saved});
        Xdotool({"key", "Return"});
        EXPECT_TRUE(WaitFor([&] { return app_test::Exists(saved); })) << "the typed name saved nothing";
        EXPECT_TRUE(OnlyTheMainWindowShows(*p)) << "the file dialog stays";
        EXPECT_TRUE(HasKeyboard(mainWindow)) << "the main window did not get the keyboard back";

        Xdotool({"key", "F6", "Return"});
        EXPECT_TRUE(WaitForOutput(*p, "tab 3 <正弦波")) << p->Output();
        EXPECT_TRUE(OnlyTheMainWindowShows(*p)) << "the test-signal dialog stays";
        EXPECT_TRUE(HasKeyboard(mainWindow)) << "the main window did not get the keyboard back";

        const korvex_test::ProgramRun run = CloseWithoutSaving(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
    }
}

// With the question of Clear open, 再生/録音 > 録音 clicked on the menu bar
// must neither start a take under the question nor ask a question of its own.
TEST_F(DesktopModal, AMenuClickUnderTheClearQuestionLeavesTheTakeAndTheTarget)
{
    // A take of one second that stops itself.
    Write("[Accelerator]\nSoundRecord=F7\nSoundClear=F9\nFileSaveAs=F3\n"
          "[Record]\nLimitTime=Yes\nStopOnOverTimeLimit=Yes\nMaxTime=1000\n");
    auto p = Start();
    ASSERT_TRUE(p);
    ASSERT_EQ(Colours(Picture(kRecordingTabMark)), 1U) << "the recording tab is marked before any take";
    PressOnMainWindow("F7");
    // Clear asks only once the take has ended.
    ASSERT_TRUE(WaitFor([&] { return ATakeEnded(); })) << "the take never ended";
    PressOnMainWindow("F9");
    const std::string question = NewWindow(*p, {mainWindow});
    ASSERT_FALSE(question.empty()) << "クリア asked nothing";
    Click(mainWindow, kSoundTitle);
    Click(mainWindow, kRecordItem);
    // Cancelled: the take stays in the target, unsaved.
    CloseWithEscape(*p, question);

    // The same clicks reach 録音 now: it asks about the unsaved take first.
    Click(mainWindow, kSoundTitle);
    const std::string menu = NewWindow(*p, {mainWindow});
    ASSERT_FALSE(menu.empty()) << "the menu did not open";
    Click(mainWindow, kRecordItem);
    const std::string recordQuestion = NewWindow(*p, {mainWindow, menu});
    ASSERT_FALSE(recordQuestion.empty()) << "録音 asked nothing";
    CloseWithEscape(*p, recordQuestion);

    // The target still holds the one-second take.
    const std::string saved = Folder().string() + "/take.wav";
    Click(mainWindow, kRecordingTab);
    PressOnMainWindow("F3");
    AnswerFileDialog(*p, saved);
    ASSERT_TRUE(WaitFor([&] { return app_test::Exists(saved); }));
    WAVEFORMATEX format{};
    const std::vector<unsigned char> bytes = korvex_test::ReadWavData(saved, format);
    EXPECT_EQ(bytes.size(), format.nAvgBytesPerSec) << "a take of one second";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

} // namespace
