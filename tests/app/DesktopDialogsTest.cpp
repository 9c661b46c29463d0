// The tool dialogs of the running program as a person meets them on a
// 1280 x 1024 screen: where the X server shows them, and what the values
// typed into them make.
#include "DesktopFixture.h"
#include "tests/support/SineWav.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using desktop_test::Desktop;
using desktop_test::WaitFor;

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

} // namespace
