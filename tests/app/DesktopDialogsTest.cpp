// The tool dialogs of the running program as a person meets them on a
// 1280 x 1024 screen: where the X server shows them, and what the values
// typed into them make.
#include "DesktopFixture.h"
#include "ProgramCaughtUp.h"
#include "WindowManager.h"
#include "tests/support/SineWav.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using desktop_test::Desktop;
using desktop_test::WaitFor;
using desktop_test::WindowManager;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string Text() const
    {
        return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
               std::to_string(bottom);
    }
};

class DesktopDialogs : public Desktop {
protected:
    // The window's rectangle on the screen, as the X server has it.
    static Rect Geometry(const std::string& window)
    {
        const std::string out = korvex_test::RunProgram("/usr/bin/env", {"xwininfo", "-id", window}).out;
        const auto number = [&](const std::string& label) {
            const auto at = out.find(label);
            return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + label.size());
        };
        const int x = number("Absolute upper-left X:"), y = number("Absolute upper-left Y:");
        return Rect{x, y, x + number("Width:"), y + number("Height:")};
    }
    static Rect Screen()
    {
        const std::vector<std::string> size = Words(Xdotool({"getdisplaygeometry"}).out);
        return size.size() == 2 ? Rect{0, 0, std::atoi(size[0].c_str()), std::atoi(size[1].c_str())} : Rect{};
    }
    // Opens a dialog by its key on the main window; the dialog's window.
    std::string Open(const platform::Process& p, const std::string& key)
    {
        PressOnMainWindow(key);
        return NewWindow(p, {mainWindow});
    }
    bool Gone(const platform::Process& p, const std::string& window)
    {
        return WaitFor([&] {
            const std::vector<std::string> now = Windows(p);
            return std::find(now.begin(), now.end(), window) == now.end();
        });
    }
    // The pixels of an area of the window (its corner the window's) as the server shows them.
    static std::string Picture(const std::string& window, const Rect& a)
    {
        return korvex_test::RunProgram(
                   "/bin/sh", {"-c", "xwd -silent -id " + window + " | xwdtopnm 2>/dev/null | pamcut " +
                                         std::to_string(a.left) + " " + std::to_string(a.top) + " " +
                                         std::to_string(a.right - a.left) + " " + std::to_string(a.bottom - a.top)})
            .out;
    }
    static void ClickAt(const std::string& window, int x, int y)
    {
        Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
    }
    std::string Settings() const
    {
        std::ifstream in(ini, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void FolderDialogKeepsItsListsKeysAndReturnsTheFolder();
};

// A recording whose 90-character name widens the WAV-processing window
// beyond the screen's right edge where the window opens: at the first
// opening and at the next the whole window shows.
TEST_F(DesktopDialogs, WaveProcessingOpensWhollyOnTheScreen)
{
    Write("[Accelerator]\nToolMorlap=Ctrl+Shift+M\n");
    const std::string name = std::string(40, 'a') + "_long_recording_name_" + std::string(29, 'b');
    ASSERT_EQ(name.size(), 90u);
    const std::string wav = Folder().string() + "/" + name + ".wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000, 1000.0));
    auto p = Start({wav});
    ASSERT_TRUE(p);
    ASSERT_TRUE(WaitForOutput(*p, "tab 2 " + name + "\n")) << p->Errors();
    const Rect screen = Screen();
    ASSERT_GT(screen.right, 0);
    for (const char* opening : {"first", "second"}) {
        const std::string dialog = Open(*p, "ctrl+shift+m");
        ASSERT_FALSE(dialog.empty()) << "no WAV processing window at the " << opening << " opening";
        const Rect r = Geometry(dialog);
        EXPECT_TRUE(r.left >= screen.left && r.top >= screen.top && r.right <= screen.right &&
                    r.bottom <= screen.bottom)
            << "the " << opening << " opening at " << r.Text() << " on a screen of " << screen.Text();
        EXPECT_GT(r.right - r.left, 900) << "the window was widened for the name";
        ASSERT_TRUE(HasKeyboard(dialog)) << "the window did not take the keyboard at the " << opening << " opening";
        Xdotool({"key", "--clearmodifiers", "Escape"});
        ASSERT_TRUE(Gone(*p, dialog));
    }
    EXPECT_EQ(Close(p.get()).code, 0);
}

// A frequency typed with more digits than its number holds is one above the
// highest the rate allows: the sine is made at that frequency (half of the
// default 44100 Hz), not at 0 Hz.
TEST_F(DesktopDialogs, ATestSignalFrequencyTooLongForItsNumberIsTheHighest)
{
    Write("[Accelerator]\nToolSineWave=Ctrl+Shift+S\n");
    auto p = Start();
    ASSERT_TRUE(p);
    const std::string dialog = Open(*p, "ctrl+shift+s");
    ASSERT_FALSE(dialog.empty()) << "no test-signal window";
    ASSERT_TRUE(HasKeyboard(dialog)) << "the window did not take the keyboard";
    // 周波数(&F): the frequency edit; Tab leaves it (the name follows the
    // value read), Return is OK.
    for (const std::vector<std::string>& keys : {std::vector<std::string>{"key", "--clearmodifiers", "alt+f"},
                                                 {"key", "--clearmodifiers", "ctrl+a"},
                                                 {"type", "99999999999"},
                                                 {"key", "--clearmodifiers", "Tab"},
                                                 {"key", "--clearmodifiers", "Return"}})
        Xdotool(keys);
    EXPECT_TRUE(WaitForOutput(*p, "tab 2 <正弦波 22050Hz> *\n")) << p->Output() << p->Errors();
    const korvex_test::ProgramRun run = CloseWithoutSaving(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// The folder dialog, opened by the "..." beside 保存フォルダ of 録音データ切り出し
// and of 連続録音, starts in the folder typed there. Its lists (the toolkit's
// own, as in the file dialogs) keep their keys: Esc closes a list dropped by
// a click or by Alt+Down and takes nothing, Ctrl+Tab stays with it; Return
// in the folder list goes to the parent folder it highlights and chooses
// nothing yet. The next Return chooses that folder: it shows in the field
// and is kept as the folder last visited.
void DesktopDialogs::FolderDialogKeepsItsListsKeysAndReturnsTheFolder()
{
    const std::string data = Folder().string() + "/data", inner = data + "/inner";
    std::filesystem::create_directories(inner);
    ASSERT_TRUE(korvex_test::WriteSineWav(inner + "/a.wav", 1, 8000, 800));
    // The folder dialog is the toolkit's own (636x412): where a click drops
    // its folder list (アドレス) and its type list, and the folder list's box.
    constexpr struct {
        int x, y;
    } kFolderList{280, 22}, kTypeList{320, 388};
    const Rect folderText{112, 14, 362, 30};
    const struct {
        const char* title;
        const char* key;
    } dialogs[] = {{"録音データ切り出し", "ctrl+shift+u"}, {"連続録音", "ctrl+shift+q"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.title);
        Write("[Accelerator]\nToolPickUp=Ctrl+Shift+U\nSoundRecordSequential=Ctrl+Shift+Q\n");
        auto p = Start({inner + "/a.wav"});
        ASSERT_TRUE(p);
        ASSERT_TRUE(WaitForOutput(*p, "tab 2 a")) << p->Errors();
        PressOnMainWindow(d.key);
        const std::string tool = ShownWindow(*p, d.title);
        ASSERT_FALSE(tool.empty()) << "no " << d.title;
        ASSERT_TRUE(HasKeyboard(tool));
        // 保存フォルダ(&S): the field, then "..." after it.
        Xdotool({"key", "--clearmodifiers", "alt+s"});
        Xdotool({"key", "--clearmodifiers", "ctrl+a"});
        Xdotool({"type", "--delay", "5", inner});
        Xdotool({"key", "--clearmodifiers", "Tab"});
        const std::vector<std::string> before = Windows(*p);
        Xdotool({"key", "--clearmodifiers", "space"});
        const std::string dialog = ShownWindow(*p, "フォルダ選択");
        ASSERT_FALSE(dialog.empty()) << "no folder dialog";
        ASSERT_TRUE(HasKeyboard(dialog));
        std::vector<std::string> shown = before;
        shown.push_back(dialog);
        Xdotool({"mousemove", "0", "0"}); // no list shows the pointer hovering
        ASSERT_TRUE(desktop_test::ProgramTurnedOver(dialog)) << "the program never answered";
        const std::string started = Picture(dialog, folderText);
        const struct {
            const char* what;
            int x, y; // where a click drops the list; 0: Alt+Down on the folder list
            std::vector<std::string> keys;
        } rows[] = {
            {"the folder list: Esc after a click", kFolderList.x, kFolderList.y, {"Down", "Escape"}},
            {"the type list: Esc after a click", kTypeList.x, kTypeList.y, {"Escape"}},
            {"the folder list: Ctrl+Tab, Esc after Alt+Down", 0, 0, {"Down", "ctrl+Tab", "Escape"}},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            if (row.x)
                ClickAt(dialog, row.x, row.y);
            else {
                ClickAt(dialog, kFolderList.x, kFolderList.y); // the folder list takes the keyboard
                ASSERT_TRUE(Shows(*p, shown, true)) << "the click dropped no list";
                Xdotool({"key", "--clearmodifiers", "Escape"});
                ASSERT_TRUE(Shows(*p, shown, false)) << "Esc left the list open, or closed the dialog";
                Xdotool({"key", "--clearmodifiers", "alt+Down"});
            }
            ASSERT_TRUE(Shows(*p, shown, true)) << "no list dropped";
            for (const std::string& key : row.keys)
                Xdotool({"key", "--clearmodifiers", key});
            ASSERT_TRUE(Shows(*p, shown, false)) << "the list stayed, or the dialog went";
            Xdotool({"mousemove", "0", "0"});
            ASSERT_TRUE(desktop_test::ProgramTurnedOver(dialog)) << "the program never answered";
            EXPECT_EQ(Picture(dialog, folderText), started) << "the keys took a folder";
        }
        // The folder list has the keyboard: the entry after the folder shown is its parent.
        Xdotool({"key", "--clearmodifiers", "alt+Down"});
        ASSERT_TRUE(Shows(*p, shown, true)) << "Alt+Down dropped no list";
        Xdotool({"key", "--clearmodifiers", "Down"});
        Xdotool({"key", "--clearmodifiers", "Return"});
        ASSERT_TRUE(Shows(*p, shown, false)) << "Return left the list open, or closed the dialog";
        Xdotool({"mousemove", "0", "0"});
        EXPECT_TRUE(WaitFor([&] { return Picture(dialog, folderText) != started; })) << "Return took no folder";
        Xdotool({"key", "--clearmodifiers", "Return"});
        ASSERT_TRUE(Shows(*p, before, false)) << "the folder dialog stayed";
        ASSERT_TRUE(HasKeyboard(tool)) << "the keyboard did not come back to " << d.title;
        Xdotool({"key", "--clearmodifiers", "alt+s"});
        Xdotool({"key", "--clearmodifiers", "ctrl+a"});
        std::string field = Copied(tool, "ctrl+c");
        if (!field.empty() && field.back() == '/')
            field.pop_back();
        EXPECT_EQ(field, data) << "the field does not show the folder chosen";
        Xdotool({"key", "--clearmodifiers", "Escape"});
        ASSERT_TRUE(Gone(*p, tool)) << d.title << " stayed";
        EXPECT_EQ(p->Wait(0), WAIT_TIMEOUT) << "the analyser ended" << p->Errors();
        const korvex_test::ProgramRun run = Close(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(Settings().find("FileDialogLastVisited=" + data + "/\n"), std::string::npos) << Settings();
    }
}

TEST_F(DesktopDialogs, TheFolderDialogKeepsItsListsKeysAndReturnsTheFolderChosen)
{
    FolderDialogKeepsItsListsKeysAndReturnsTheFolder();
}

TEST_F(DesktopDialogs, TheFolderDialogKeepsItsListsKeysAndReturnsTheFolderChosenUnderAWindowManager)
{
    if (!WindowManager::Available())
        GTEST_SKIP() << "no openbox";
    const WindowManager manager;
    FolderDialogKeepsItsListsKeysAndReturnsTheFolder();
}

} // namespace
