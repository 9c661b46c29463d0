// The analyser's tips as a person meets them on the desktop: the pointer
// moved and clicked from outside on an X server of the program's own with a
// window manager, and the tips read back from the server. A tip takes no
// pointer and no click, and goes as soon as its control is left or a box
// asks something.
#include "DesktopFixture.h"
#include "WindowManager.h"
#include "tests/support/SineWav.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using desktop_test::Desktop;
using desktop_test::WaitFor;

struct Point {
    int x, y;
};

// A window's rectangle on the screen, as the server has it.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Box&) const = default;
};

// Places in the windows, in the window's own coordinates, for the layout
// the program gives them on this server. Each is checked on the way (a tip
// shows there, the tip covers it, the click acts), so a wrong place fails.
// The recording list: the empty list area below the two rows, a point
// further down-right from which the list's tip covers OK, OK itself, the
// first row and the header, and the divider right of the format column.
constexpr Point kListArea{300, 150}, kListAboveOk{520, 200}, kOk{565, 230};
constexpr int kHeaderY = 20, kFirstRowY = 36, kFormatDividerX = 403;
// The format column once narrowed to 60 pixels, and the name column.
constexpr int kFormatX = 215, kNameX = 100;
constexpr int kNarrowedDividerX = 250;
// The option window: the tree item 録音 and, on its page, the two check
// boxes, a place between two groups below the second, and the disabled edit
// of the time limit beside the first.
constexpr Point kRecordPage{50, 30}, kLimitCheck{172, 41}, kDuplicateCheck{200, 151}, kBetweenGroups{260, 173},
    kLimitEdit{334, 67};
// The settings bar's FFT list in the main window.
constexpr Point kFftList{121, 62};
// A point of the screen that no window of the program covers.
constexpr Point kDesktop{5, 5};

// How long a tip may take to go: well below its own 32 s pop-down, so
// that a tip left standing fails.
constexpr int kGoneGuardMs = 15000;

class DesktopTip : public Desktop {
protected:
    void SetUp() override
    {
        Desktop::SetUp();
        if (IsSkipped())
            return;
        if (!desktop_test::WindowManager::Available())
            GTEST_SKIP() << "openbox and xprop are needed";
        manager = std::make_unique<desktop_test::WindowManager>();
        ASSERT_TRUE(manager->Running()) << "the window manager did not start";
        Write("[Accelerator]\nToolDataList=F6\nViewOption=F8\nHelpVersion=F2\n[System]\nEnableToolHelp=Yes\n");
    }
    void TearDown() override
    {
        manager.reset();
        Desktop::TearDown();
    }

    // The analyser with two recordings open.
    std::unique_ptr<platform::Process> StartWithTwoRecordings()
    {
        const std::vector<std::string> files{Folder().string() + "/a.wav", Folder().string() + "/b.wav"};
        for (const std::string& f : files)
            EXPECT_TRUE(korvex_test::WriteSineWav(f, 1, 8000, 8000, 440.0));
        return Start(files);
    }

    static void Input(const std::vector<std::string>& args) { EXPECT_EQ(Xdotool(args).code, 0) << args.front(); }
    static void MoveTo(Point screen) { Input({"mousemove", std::to_string(screen.x), std::to_string(screen.y)}); }
    static void MoveTo(const std::string& window, Point at)
    {
        Input({"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y)});
    }
    // Moves in steps, as a hand does: each step is a motion of its own.
    static void MoveInSteps(const std::string& window, Point from, Point to)
    {
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i)
            MoveTo(window, Point{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
    }
    // Onto a control from beside it: Qt passes on no move to the point where
    // it saw the pointer last, which a tip needs to show.
    static void RestOn(const std::string& window, Point at)
    {
        MoveTo(window, Point{at.x - 4, at.y});
        MoveTo(window, at);
    }
    static Point OnScreen(const std::string& window, Point at)
    {
        const Box b = Geometry(window);
        return Point{b.x + at.x, b.y + at.y};
    }

    static Box Geometry(const std::string& window)
    {
        const std::string info = korvex_test::RunProgram("/usr/bin/env", {"xwininfo", "-id", window}).out;
        auto value = [&](const std::string& key) {
            const size_t at = info.find(key);
            return at == std::string::npos ? -1 : std::stoi(info.substr(at + key.size()));
        };
        return Box{value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:")};
    }
    // The program's tips on the screen now: its shown windows of the tool-tip type.
    static std::vector<std::string> Tips(const platform::Process& p)
    {
        std::vector<std::string> tips;
        for (const std::string& w : Windows(p))
            if (desktop_test::WindowProperty(w, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_TOOLTIP") !=
                std::string::npos)
                tips.push_back(w);
        return tips;
    }
    // The one tip that shows, once it shows; empty when none or several do.
    static std::string ShownTip(const platform::Process& p)
    {
        std::vector<std::string> tips;
        WaitFor([&] {
            tips = Tips(p);
            return tips.size() == 1;
        });
        return tips.size() == 1 ? tips.front() : std::string{};
    }
    // The window the X server names under the pointer (what a click reaches).
    static std::string UnderPointer()
    {
        const std::string out = Xdotool({"getmouselocation", "--shell"}).out;
        const size_t at = out.find("WINDOW=");
        const std::vector<std::string> words =
            at == std::string::npos ? std::vector<std::string>{} : Words(out.substr(at + 7));
        return words.empty() ? std::string{} : words.front();
    }
    static bool IsTip(const platform::Process& p, const std::string& window)
    {
        const std::vector<std::string> tips = Tips(p);
        return std::find(tips.begin(), tips.end(), window) != tips.end();
    }
    // Waits until the tip no longer shows where it showed and the count of
    // tips is the one named (another control's own tip may show). The guard
    // is kept by the clock: each look asks the server several times.
    static bool Goes(const platform::Process& p, const std::string& tip, const Box& where, size_t tipsAfter)
    {
        const auto gone = [&] {
            const std::vector<std::string> tips = Tips(p);
            const bool stays = std::find(tips.begin(), tips.end(), tip) != tips.end() && Geometry(tip) == where;
            return !stays && tips.size() == tipsAfter;
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGoneGuardMs);
        while (!gone()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    std::string OpenWindow(const platform::Process& p, const std::string& key, const std::string& title)
    {
        PressOnMainWindow(key);
        std::string found;
        WaitFor([&] {
            for (const std::string& w : Windows(p))
                if (Words(Xdotool({"getwindowname", w}).out) == Words(title))
                    found = w;
            return !found.empty();
        });
        return found;
    }

    // One move from a control whose tip shows to another place of its window.
    struct MoveCase {
        const char* name;
        Point rest;
        Point onto;
        bool underTheTip; // the place lies under the tip shown at rest
        size_t tipsAfter; // the tips of the place's own control
    };
    void CheckOneMoves(const platform::Process& p, const std::string& window, const std::vector<MoveCase>& cases)
    {
        for (const MoveCase& c : cases) {
            SCOPED_TRACE(c.name);
            MoveTo(kDesktop);
            ASSERT_TRUE(WaitFor([&] { return Tips(p).empty(); })) << "a tip stays off the windows";
            RestOn(window, c.rest);
            const std::string tip = ShownTip(p);
            ASSERT_FALSE(tip.empty()) << "no tip at rest";
            const Box where = Geometry(tip);
            const Point onto = OnScreen(window, c.onto);
            if (c.underTheTip) {
                ASSERT_TRUE(where.Contains(onto)) << "the tip does not cover the place";
            }
            MoveTo(onto);
            EXPECT_FALSE(IsTip(p, UnderPointer())) << "a tip takes the pointer";
            EXPECT_TRUE(Goes(p, tip, where, c.tipsAfter)) << Tips(p).size() << " tips show";
        }
    }

    std::unique_ptr<desktop_test::WindowManager> manager;
};

// The recording list's tip follows the pointer over the list down to OK:
// the pointer and the click on OK still reach OK, and the tip goes.
TEST_F(DesktopTip, ATipTakesNoPointerAndAClickUnderItReachesTheButton)
{
    auto p = StartWithTwoRecordings();
    ASSERT_TRUE(p);
    const std::string list = OpenWindow(*p, "F6", "録音データ一覧");
    ASSERT_FALSE(list.empty()) << "the recording list did not open";
    RestOn(list, kListArea);
    const std::string tip = ShownTip(*p);
    ASSERT_FALSE(tip.empty()) << "the list's tip did not show";
    MoveInSteps(list, kListArea, kListAboveOk);
    const Point ok = OnScreen(list, kOk);
    ASSERT_TRUE(WaitFor([&] { return Geometry(tip).Contains(ok); })) << "the tip never came to lie over OK";

    MoveTo(ok);
    EXPECT_NE(UnderPointer(), tip) << "the tip takes the pointer";
    EXPECT_TRUE(Goes(*p, tip, Geometry(tip), 0)) << "the tip came along onto OK";
    Input({"click", "1"});
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::string> shown = Windows(*p);
        return std::find(shown.begin(), shown.end(), list) == shown.end();
    })) << "OK did nothing";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// One move of the pointer off a control, onto the place its tip covers or
// onto another control of the window (a list's header is one), takes the
// control's tip down; only the other control's own tip may show.
TEST_F(DesktopTip, ATipGoesWithOneMoveOffItsControl)
{
    auto p = StartWithTwoRecordings();
    ASSERT_TRUE(p);
    {
        SCOPED_TRACE("the option window's record page");
        const std::string options = OpenWindow(*p, "F8", "オプション");
        ASSERT_FALSE(options.empty()) << "the option window did not open";
        MoveTo(options, kRecordPage);
        Input({"click", "1"});
        CheckOneMoves(
            *p, options,
            {
                {"from a check box onto the page between two groups", kDuplicateCheck, kBetweenGroups, true, 0},
                {"from a check box onto a disabled edit", kLimitCheck, kLimitEdit, true, 1},
            });
    }
    {
        SCOPED_TRACE("the recording list with a narrowed format column");
        const std::string list = OpenWindow(*p, "F6", "録音データ一覧");
        ASSERT_FALSE(list.empty()) << "the recording list did not open";
        MoveTo(list, Point{kFormatDividerX, kHeaderY});
        Input({"mousedown", "1"});
        MoveInSteps(list, Point{kFormatDividerX, kHeaderY}, Point{kNarrowedDividerX, kHeaderY});
        Input({"mouseup", "1"});
        CheckOneMoves(*p, list,
                      {
                          {"from a cut cell up onto its cut title", Point{kFormatX, kFirstRowY},
                           Point{kFormatX, kHeaderY}, false, 1},
                          {"from a cut cell onto a title that fits", Point{kFormatX, kFirstRowY},
                           Point{kNameX, kHeaderY}, false, 0},
                      });
    }
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// A box that opens while the pointer rests on a control with its tip up: the
// tip goes at once, whatever opened the box.
TEST_F(DesktopTip, ATipGoesWhenABoxOpens)
{
    auto p = Start();
    ASSERT_TRUE(p);
    const struct {
        const char* box;
        std::function<void()> open;
    } cases[] = {
        {"the About box by its key", [&] { PressOnMainWindow("F2"); }},
        {"a message box",
         [&] {
             // A second instance hands over a file that cannot be read: the
             // running one says so in a box.
             const korvex_test::ProgramRun second =
                 korvex_test::RunProgram(desktop_test::kProgram, {"-I", Folder().string() + "/other.ini", "-f",
                                                                  Folder().string() + "/missing.wav"});
             EXPECT_EQ(second.code, 0) << second.err;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        MoveTo(kDesktop);
        ASSERT_TRUE(WaitFor([&] { return Tips(*p).empty(); }));
        RestOn(mainWindow, kFftList);
        const std::string tip = ShownTip(*p);
        ASSERT_FALSE(tip.empty()) << "the FFT list's tip did not show";
        const std::vector<std::string> before = Windows(*p);
        c.open();
        const std::string box = NewWindow(*p, before);
        ASSERT_FALSE(box.empty()) << "no box opened";
        EXPECT_TRUE(Goes(*p, tip, Geometry(tip), 0)) << "the tip stays beside the box";
        EXPECT_TRUE(Answer(*p, box, [] { Xdotool({"key", "--clearmodifiers", "Escape"}); })) << "the box stays";
        EXPECT_TRUE(WaitFor([&] { return Windows(*p) == std::vector<std::string>{mainWindow}; }));
    }
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

} // namespace
