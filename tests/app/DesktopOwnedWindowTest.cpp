// The analyser's boxes and dialogs as a window manager sees them: each is a
// dialog transient for the main window, and modal to it while it holds it,
// so that a manager keeps it above the window it belongs to and out of the
// task bar, and gives it the keys the held window would take; a box the
// program gives no caption carries the program's title.
#include "DesktopFixture.h"
#include "WindowManager.h"

#include <algorithm>
#include <sstream>

namespace {

using desktop_test::Desktop;
using desktop_test::kProgram;
using desktop_test::NamedWindows;
using desktop_test::PropertyValue;
using desktop_test::WaitFor;
using desktop_test::WindowManager;

// How long a window may take to go after the key that closes it.
constexpr int kCloseGuardMs = 60000;

// The type a window names first: the one a manager applies.
std::string WindowType(const std::string& window)
{
    const std::string types = PropertyValue(window, "_NET_WM_WINDOW_TYPE");
    return types.substr(0, types.find(','));
}

bool IsModal(const std::string& window)
{
    return PropertyValue(window, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL") != std::string::npos;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The client area on the screen, as the server has it (xdotool adds the
// frame once more under a manager).
Rect ClientArea(const std::string& window)
{
    std::istringstream in(korvex_test::RunProgram("/usr/bin/env", {"xwininfo", "-id", window}).out);
    Rect r;
    const std::pair<const char*, int*> fields[] = {{"Absolute upper-left X:", &r.x},
                                                   {"Absolute upper-left Y:", &r.y},
                                                   {"Width:", &r.width},
                                                   {"Height:", &r.height}};
    for (std::string line; std::getline(in, line);)
        for (const auto& [name, value] : fields)
            if (const std::size_t at = line.find(name); at != std::string::npos)
                *value = std::stoi(line.substr(at + std::string(name).size()));
    return r;
}

class DesktopOwnedWindows : public Desktop {
protected:
    bool Gone(const platform::Process& p, const std::string& window) const
    {
        return WaitFor(
            [&] {
                const std::vector<std::string> now = Windows(p);
                return std::find(now.begin(), now.end(), window) == now.end();
            },
            kCloseGuardMs);
    }
    // Esc to the window, as a person closes a box or dialog.
    void Escape(const std::string& window)
    {
        EXPECT_TRUE(HasKeyboard(window)) << "the window " << window << " does not have the keyboard";
        Xdotool({"key", "--clearmodifiers", "Escape"});
    }
};

struct OwnedCase {
    const char* name;
    const char* title;
    // It holds the main window while it shows.
    bool modal;
    std::function<void()> open;
    std::function<void(const std::string& window)> close;
};

TEST_F(DesktopOwnedWindows, EveryBoxAndDialogIsADialogTransientForTheMainWindow)
{
    Write("[Accelerator]\nHelpVersion=F2\nFileOpen=F4\nEditCopySetting=F5\nViewLevelMeter=F6\nViewOption=F7\n");
    const auto press = [&](const char* key) { return [this, key] { PressOnMainWindow(key); }; };
    const auto pressAgain = [&](const char* key) {
        return [this, key](const std::string&) { PressOnMainWindow(key); };
    };
    const auto escape = [&](const std::string& window) { Escape(window); };
    const OwnedCase cases[] = {
        {"a message box", "Korvex", true,
         [&] {
             // A second instance hands over a file that cannot be read:
             // the running one says so in a box.
             const korvex_test::ProgramRun second = korvex_test::RunProgram(
                 kProgram, {"-I", Folder().string() + "/other.ini", "-f", Folder().string() + "/missing.wav"});
             EXPECT_EQ(second.code, 0) << second.err;
         },
         [&](const std::string& window) {
             // A script can tell the box by its text, which the server does not show.
             EXPECT_NE(BoxesOpened().find("missing.wav"), std::string::npos) << BoxesOpened();
             Escape(window);
         }},
        {"the About box", "バージョン情報", true, press("F2"), escape},
        {"a modal tool dialog", "設定画面コピー", true, press("F5"), escape},
        {"the option sheet", "オプション", false, press("F7"), pressAgain("F7")},
        {"a modeless tool window", "レベルメーター", false, press("F6"), pressAgain("F6")},
        {"a file dialog", "開く", true, press("F4"), escape},
    };
    auto p = Start();
    ASSERT_TRUE(p);
    // The main window is a window of its own, in the task bar.
    EXPECT_EQ(WindowType(mainWindow), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_TRUE(NamedWindows(mainWindow, "WM_TRANSIENT_FOR").empty());
    EXPECT_FALSE(IsModal(mainWindow));
    for (const OwnedCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        const std::string window = ShownWindow(*p, c.title);
        ASSERT_FALSE(window.empty()) << c.name << " never showed";
        EXPECT_EQ(NamedWindows(window, "WM_TRANSIENT_FOR"), std::vector<std::string>{mainWindow});
        EXPECT_EQ(WindowType(window), "_NET_WM_WINDOW_TYPE_DIALOG");
        // A tool window holds nothing: a manager gives the main window its
        // keys while it shows.
        EXPECT_EQ(IsModal(window), c.modal);
        c.close(window);
        EXPECT_TRUE(Gone(*p, window)) << c.name << " stays";
    }
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// On a server without a window manager, where mapping a window leaves it at
// its place in the stack: a tool window the program made hidden at its start
// comes up on top of the main window when a command shows it, with the
// keyboard, as a manager would put a new window.
TEST_F(DesktopOwnedWindows, AToolWindowShownByACommandComesUpOnTopWithTheKeyboard)
{
    Write("[Accelerator]\nViewLevelMeter=F6\nViewOption=F7\n");
    auto p = Start();
    ASSERT_TRUE(p);
    ASSERT_TRUE(HasKeyboard(mainWindow)) << "the main window did not take the keyboard as it showed";
    // The root's children, bottom first, in decimal.
    const auto stacked = [] {
        std::vector<std::string> order;
        std::istringstream in(korvex_test::RunProgram("/usr/bin/env", {"xwininfo", "-root", "-children"}).out);
        // Listed top first, one child a line: "     0x200009 "Korvex": ...".
        for (std::string word; in >> word;)
            if (word.rfind("0x", 0) == 0 && in.peek() == ' ')
                order.push_back(std::to_string(std::stoul(word, nullptr, 16)));
        std::reverse(order.begin(), order.end());
        return order;
    };
    for (const auto& [key, title] : {std::pair{"F7", "オプション"}, std::pair{"F6", "レベルメーター"}}) {
        SCOPED_TRACE(title);
        Xdotool({"key", key});
        const std::string window = ShownWindow(*p, title);
        ASSERT_FALSE(window.empty()) << title << " never showed";
        const std::vector<std::string> order = stacked();
        const auto at = [&](const std::string& w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
        EXPECT_GT(at(window), at(mainWindow)) << "it came up under the main window";
        EXPECT_TRUE(HasKeyboard(window)) << "it did not take the keyboard";
        Xdotool({"windowfocus", "--sync", mainWindow});
    }
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// A tool window is transient for the main window too, and stays the user's
// while a modal window holds the main window: the run holds that window
// alone. The level meter stands beside the main window, where a person put
// it, and its 閉じる closes it.
TEST_F(DesktopOwnedWindows, AToolWindowTakesClicksWhileAModalWindowHoldsTheMainWindow)
{
    // 閉じる in the level meter at its first size (its template's place).
    constexpr int kCloseX = 60, kCloseY = 299;
    Write("[Accelerator]\nHelpVersion=F2\nFileOpen=F4\nViewLevelMeter=F6\n");
    const struct {
        const char* name;
        const char* key;
        const char* title;
    } modals[] = {{"the About box", "F2", "バージョン情報"}, {"a file dialog", "F4", "開く"}};
    auto p = Start();
    ASSERT_TRUE(p);
    for (const auto& m : modals) {
        SCOPED_TRACE(m.name);
        PressOnMainWindow("F6");
        const std::string meter = ShownWindow(*p, "レベルメーター");
        ASSERT_FALSE(meter.empty()) << "the level meter never showed";
        // Shown by a command, it comes up with the keyboard; then the main window is clicked.
        EXPECT_TRUE(HasKeyboard(meter)) << "the level meter did not take the keyboard";
        Xdotool({"windowmove", "--sync", meter, "1100", "100"});
        PressOnMainWindow(m.key);
        const std::string modal = ShownWindow(*p, m.title);
        ASSERT_FALSE(modal.empty()) << m.name << " never showed";
        Xdotool({"mousemove", "--window", meter, std::to_string(kCloseX), std::to_string(kCloseY), "click", "1"});
        EXPECT_TRUE(Gone(*p, meter)) << "the level meter took no click";
        Escape(modal);
        EXPECT_TRUE(Gone(*p, modal)) << m.name << " stays";
    }
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// A machine whose sound server does not answer: capture fails as the window
// opens, and the box that says so is the program's, over its window.
TEST_F(DesktopOwnedWindows, TheCaptureFailureBoxAtStartCarriesTheProgramsTitleOverTheMainWindow)
{
    launcher = {"/usr/bin/env", "-u", "KORVEX_VIRTUAL_SOUND", "PULSE_SERVER=unix:/nonexistent/korvex-no-server"};
    std::vector<std::string> shown;
    auto p = StartShowing(2, shown);
    ASSERT_TRUE(p);
    ASSERT_EQ(shown.size(), 2u);
    // The main window is the large one.
    const auto area = [](const std::string& w) {
        const Rect r = ClientArea(w);
        return r.width * r.height;
    };
    if (area(shown[0]) < area(shown[1]))
        std::swap(shown[0], shown[1]);
    const std::string& main = shown[0];
    const std::string& box = shown[1];
    EXPECT_EQ(PropertyValue(box, "_NET_WM_NAME"), "\"Korvex\"");
    EXPECT_EQ(NamedWindows(box, "WM_TRANSIENT_FOR"), std::vector<std::string>{main});
    Escape(box);
    EXPECT_TRUE(Gone(*p, box)) << "the box stays";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// Under a real window manager a click on the main window, held by the About
// box, raises the main window: the box must stay above it (the user would
// otherwise see a window that takes no input and no box to answer), and
// after a click on the title bar the box keeps the keys.
TEST_F(DesktopOwnedWindows, UnderAWindowManagerTheAboutBoxStaysAboveTheMainWindowItHolds)
{
    if (!WindowManager::Available())
        GTEST_SKIP() << "openbox and xprop are needed";
    const WindowManager manager;
    ASSERT_TRUE(manager.Running());
    Write("[Accelerator]\nHelpVersion=F2\n");
    auto p = Start();
    ASSERT_TRUE(p);
    const Rect client = ClientArea(mainWindow);
    const std::vector<std::string> frame = [&] {
        std::vector<std::string> extents;
        std::istringstream in(PropertyValue(mainWindow, "_NET_FRAME_EXTENTS"));
        for (std::string n; std::getline(in, n, ',');)
            extents.push_back(n);
        return extents;
    }();
    ASSERT_EQ(frame.size(), 4u) << "the manager drew no frame";
    const int titleBar = std::stoi(frame[2]);
    const struct {
        const char* name;
        int x, y;
        // Return reaches the box: the manager kept the keys with it. After
        // a press on the held window's client area, where the keys go is the
        // program's own (the box is answered with its own Esc then).
        bool returnAnswers;
    } clicks[] = {
        // The status bar, left of where the box stands over the middle.
        {"the client area", client.x + 20, client.y + client.height - 8, false},
        {"the title bar", client.x + client.width / 2, client.y - titleBar / 2, true},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        PressOnMainWindow("F2");
        const std::string about = ShownWindow(*p, "バージョン情報");
        ASSERT_FALSE(about.empty()) << "the About box never showed";
        Xdotool({"mousemove", std::to_string(c.x), std::to_string(c.y), "click", "1"});
        ASSERT_TRUE(manager.Settle());
        const std::vector<std::string> stacking = NamedWindows("-root", "_NET_CLIENT_LIST_STACKING");
        const auto at = [&](const std::string& w) { return std::find(stacking.begin(), stacking.end(), w); };
        ASSERT_NE(at(about), stacking.end());
        EXPECT_GT(at(about), at(mainWindow)) << "the main window stands over the box";
        if (c.returnAnswers)
            Xdotool({"key", "Return"});
        else
            Escape(about);
        EXPECT_TRUE(Gone(*p, about)) << "the box was not answered";
    }
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

} // namespace
