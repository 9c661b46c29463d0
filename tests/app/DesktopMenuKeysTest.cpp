// The main window's menu bar from the keyboard alone, as a person who keeps
// the hands off the mouse uses it: Alt and a title's mnemonic open its menu,
// F10 moves to the bar, the arrows and Return run an item, an item's
// mnemonic runs it, Right and Left go from menu to menu, and each Esc goes
// one step back (the menu, then the bar) before an Esc closes the window.
#include "DesktopFixture.h"

#include <string>
#include <vector>

namespace {

using desktop_test::Desktop;
using desktop_test::WaitFor;

// How long a menu or window may take to show or go after its key.
constexpr int kShowGuardMs = 60000;

class DesktopMenuKeys : public Desktop {
protected:
    // Waits until the program shows n windows besides the main window (a
    // menu is a window of its own on the server).
    bool ShowsBesideMain(const platform::Process& p, std::size_t n)
    {
        return WaitFor([&] { return Windows(p).size() == n + 1; }, kShowGuardMs);
    }
    static std::string Clipboard(const std::string& type)
    {
        return korvex_test::RunProgram("/bin/sh", {"-c", "xclip -o -selection clipboard -t " + type + " 2>/dev/null"})
            .out;
    }
    void SetUp() override
    {
        Desktop::SetUp();
        if (!IsSkipped() && !desktop_test::OnPath("xclip"))
            GTEST_SKIP() << "xclip is needed";
    }
};

TEST_F(DesktopMenuKeys, AltAndAMnemonicOpenTheMenuAndEachEscGoesOneStepBack)
{
    auto p = Start();
    ASSERT_TRUE(p);
    PressOnMainWindow("alt+f");
    ASSERT_TRUE(ShowsBesideMain(*p, 1)) << "Alt+F opened no menu";
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(ShowsBesideMain(*p, 0)) << "Esc left the menu open";
    // The second Esc leaves the bar: the window stays and takes Alt+F again.
    Xdotool({"key", "Escape"});
    Xdotool({"key", "alt+f"});
    EXPECT_TRUE(ShowsBesideMain(*p, 1)) << "the analyser did not open the menu after two Esc";
    // Menu, bar, window: the third Esc closes the analyser, and only the
    // third (had the second not left the bar, the third would).
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(ShowsBesideMain(*p, 0)) << "Esc left the menu open";
    Xdotool({"key", "Escape"});
    Xdotool({"key", "Escape"});
    EXPECT_EQ(p->Wait(kShowGuardMs), WAIT_OBJECT_0) << "the third Esc did not close the analyser";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

TEST_F(DesktopMenuKeys, F10ThenTheArrowsAndReturnRunTheItemReached)
{
    auto p = Start();
    ASSERT_TRUE(p);
    korvex_test::RunProgram("/bin/sh", {"-c", "printf '' | xclip -selection clipboard >/dev/null 2>&1"});
    PressOnMainWindow("F10");
    // The bar's second title is 編集; its first item copies the time graph as a picture.
    Xdotool({"key", "Right", "Down", "Return"});
    std::string png;
    ASSERT_TRUE(WaitFor(
        [&] {
            png = Clipboard("image/png");
            return png.size() > 8;
        },
        kShowGuardMs))
        << "the clipboard holds no picture";
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_TRUE(ShowsBesideMain(*p, 0)) << "the menu stayed";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// Once Down chose an item, the menu has the keyboard; Right and Left still go
// to the next menu and back.
TEST_F(DesktopMenuKeys, RightAndLeftGoToTheNeighbouringMenuAfterDown)
{
    auto p = Start();
    ASSERT_TRUE(p);
    // The one menu showing beside the main window, or none.
    const auto menu = [&] {
        const std::vector<std::string> shown = Windows(*p);
        std::vector<std::string> menus;
        for (const std::string& w : shown)
            if (w != mainWindow)
                menus.push_back(w);
        return menus.size() == 1 ? menus.front() : std::string();
    };
    PressOnMainWindow("alt+v");
    ASSERT_TRUE(ShowsBesideMain(*p, 1)) << "Alt+V opened no menu";
    const std::string view = menu();
    Xdotool({"key", "Down"});
    Xdotool({"key", "Right"});
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string now = menu();
            return !now.empty() && now != view;
        },
        kShowGuardMs))
        << "Right after Down left 表示 open";
    Xdotool({"key", "Left"});
    EXPECT_TRUE(WaitFor([&] { return menu() == view; }, kShowGuardMs)) << "Left did not come back to 表示";
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(ShowsBesideMain(*p, 0)) << "Esc left the menu open";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// On the live tab 周波数データ保存(R) is greyed; it keeps no letter from the
// other item with it: the first R highlights it, the second moves on to
// 最近使ったファイル(R), whose menu Right opens. Each key is sent once.
TEST_F(DesktopMenuKeys, ALetterOfAGreyedItemMovesOnToTheNextItemWithIt)
{
    Write("[RecentFileList]\nFile1=" + Folder().string() + "/take.wav\n");
    auto p = Start();
    ASSERT_TRUE(p);
    PressOnMainWindow("alt+f");
    ASSERT_TRUE(ShowsBesideMain(*p, 1)) << "Alt+F opened no menu";
    Xdotool({"key", "r"});
    Xdotool({"key", "r"});
    Xdotool({"key", "Right"});
    EXPECT_TRUE(ShowsBesideMain(*p, 2)) << "R, R and Right did not open 最近使ったファイル";
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(ShowsBesideMain(*p, 1)) << "Esc did not close 最近使ったファイル alone";
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(ShowsBesideMain(*p, 0)) << "Esc left the File menu open";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

TEST_F(DesktopMenuKeys, AltHThenTheAboutItemsMnemonicOpensTheAboutBox)
{
    auto p = Start();
    ASSERT_TRUE(p);
    PressOnMainWindow("alt+h");
    ASSERT_TRUE(ShowsBesideMain(*p, 1)) << "Alt+H opened no menu";
    // バージョン情報(&A)
    Xdotool({"key", "a"});
    EXPECT_FALSE(ShownWindow(*p, "バージョン情報", kShowGuardMs).empty()) << "the About box did not open";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

} // namespace
