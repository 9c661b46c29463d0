// A drop-down list of the running program, dropped by a click or by its key,
// keeps the keys a person sends it while it is open: Esc closes the list
// and nothing more, Return takes the highlighted entry and presses no
// button. Real keys through the X server, each sent once.
#include "DesktopFixture.h"
#include "WindowManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using desktop_test::Desktop;
using desktop_test::WaitFor;
using desktop_test::WindowManager;

// The settings bar's FFT データ点数 list in the main window (its corner is the client area's).
struct Point {
    int x, y;
};
constexpr Point kFftList{122, 62};

class DesktopListKeys : public Desktop {
protected:
    static void Click(const std::string& window, Point at)
    {
        Xdotool({"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }
    // Waits until the program shows exactly these windows and one more (a
    // dropped list is a window of its own on the server), or only these.
    static bool Shows(const platform::Process& p, const std::vector<std::string>& windows, bool listToo)
    {
        return WaitFor([&] {
            const std::vector<std::string> now = Windows(p);
            if (now.size() != windows.size() + (listToo ? 1 : 0))
                return false;
            for (const std::string& w : windows)
                if (std::find(now.begin(), now.end(), w) == now.end())
                    return false;
            return true;
        });
    }
    std::string Settings() const
    {
        std::ifstream in(ini, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// A mouse user drops the FFT list and closes it with Esc: the analyser stays
// and keeps its FFT size; dropped again, Down and Return take the next size.
TEST_F(DesktopListKeys, EscClosesTheSettingsBarsListAndNotTheAnalyser)
{
    auto p = Start();
    ASSERT_TRUE(p);
    ASSERT_TRUE(HasKeyboard(mainWindow)) << "the main window did not take the keyboard";
    Click(mainWindow, kFftList);
    ASSERT_TRUE(Shows(*p, {mainWindow}, true)) << "the click dropped no list";
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(Shows(*p, {mainWindow}, false)) << "Esc left the list open, or closed the analyser";
    Click(mainWindow, kFftList);
    ASSERT_TRUE(Shows(*p, {mainWindow}, true))
        << "the second click dropped no list" << (p->Wait(0) == WAIT_OBJECT_0 ? ": the Esc ended the analyser" : "");
    Xdotool({"key", "Down"});
    Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return Settings().find("FFTLine=4096") != std::string::npos; }))
        << "the size after 2048 was not taken; the settings:\n"
        << Settings() << p->Errors();
    EXPECT_EQ(Settings().find("FFTLine=2048"), std::string::npos) << Settings();
    EXPECT_EQ(p->Wait(0), WAIT_TIMEOUT) << "the analyser ended";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// The test signal's 種類 list dropped by Alt+Down: Esc closes the list and
// leaves the dialog; dropped again, Down to 三角波 and Return take it without
// pressing OK; the next Return presses OK and the triangle wave is made.
TEST_F(DesktopListKeys, TheTestSignalsTypeListTakesEscAndReturnBeforeTheDialog)
{
    Write("[Accelerator]\nToolSineWave=Ctrl+Shift+S\n");
    auto p = Start();
    ASSERT_TRUE(p);
    PressOnMainWindow("ctrl+shift+s");
    const std::string dialog = NewWindow(*p, {mainWindow});
    ASSERT_FALSE(dialog.empty()) << "no test-signal window";
    ASSERT_TRUE(HasKeyboard(dialog)) << "the window did not take the keyboard";
    // 種類(&T): the label gives the list the keyboard.
    Xdotool({"key", "--clearmodifiers", "alt+t"});
    Xdotool({"key", "--clearmodifiers", "alt+Down"});
    ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, true)) << "Alt+Down dropped no list";
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, false)) << "Esc left the list open, or closed the dialog";
    Xdotool({"key", "--clearmodifiers", "alt+Down"});
    ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, true)) << "Alt+Down dropped no list the second time";
    Xdotool({"key", "Down", "Down", "Down"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, false)) << "Return left the list open, or closed the dialog";
    Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitForOutput(*p, "tab 2 <三角波 440Hz>")) << p->Output() << p->Errors();
    const korvex_test::ProgramRun run = CloseWithoutSaving(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// F4 and Esc sent at once: the option sheet F4 shows takes the Esc and goes
// again; the analyser behind it stays, with a window manager or none.
TEST_F(DesktopListKeys, AKeyTypedWithTheOptionSheetsKeyIsTheSheets)
{
    for (const bool managed : {false, true}) {
        if (managed && !WindowManager::Available())
            continue;
        SCOPED_TRACE(managed ? "under openbox" : "on a bare server");
        std::unique_ptr<WindowManager> manager;
        if (managed)
            manager = std::make_unique<WindowManager>();
        Write("[Accelerator]\nViewOption=F4\n");
        auto p = Start();
        ASSERT_TRUE(p);
        ASSERT_TRUE(HasKeyboard(mainWindow));
        Xdotool({"key", "--delay", "0", "F4", "Escape"});
        // The sheet once made and hidden again, or the analyser gone.
        const auto sheetWent = [&] {
            const std::vector<std::string> sheets =
                Words(Xdotool({"search", "--all", "--pid", std::to_string(p->Id()), "--name", "^オプション$"}).out);
            return !sheets.empty() && Windows(*p).size() == 1;
        };
        EXPECT_TRUE(WaitFor([&] { return p->Wait(0) == WAIT_OBJECT_0 || sheetWent(); }));
        ASSERT_EQ(p->Wait(0), WAIT_TIMEOUT) << "the Esc typed with F4 ended the analyser" << p->Errors();
        const korvex_test::ProgramRun run = Close(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
    }
}

} // namespace
