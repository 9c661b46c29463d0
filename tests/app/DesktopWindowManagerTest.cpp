// The main window and its level meter where a window manager frames and moves
// them (openbox), and where none does: drags on the manager's title bars
// through real pointer input, and the rectangles the X server shows across
// starts with one settings file.
#include "ProgramCaughtUp.h"
#include "ScreenGeometry.h"
#include "tests/support/SineWav.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>

namespace {

using desktop_test::Box;
using desktop_test::Desktop;
using desktop_test::Extents;
using desktop_test::FrameOf;
using desktop_test::kProgram;
using desktop_test::MoveFrame;
using desktop_test::Text;
using desktop_test::WaitFor;
using desktop_test::WaitForFrame;
using desktop_test::WindowManager;

// The settings of a user who docks: the group switch on, the default threshold.
constexpr const char* kSyncOn = "[System]\nEnableHiddenProfile=Yes\nEnableSyncWindows=Yes\nSnappingThreshold=15\n";
constexpr const char* kMeterShown = "[View]\nLevelMeterDlg=Yes\n";

class DesktopWindowManager : public Desktop {
protected:
    void TearDown() override
    {
        manager.reset();
        Desktop::TearDown();
    }
    // openbox on the fixture's X server until the test ends.
    void StartWindowManager()
    {
        if (!WindowManager::Available())
            GTEST_SKIP() << "openbox and xprop are needed";
        manager = std::make_unique<WindowManager>();
        ASSERT_TRUE(manager->Running());
    }
    std::unique_ptr<WindowManager> manager;

    // The analyser with its level meter, both shown, found by their titles.
    struct Group {
        std::unique_ptr<platform::Process> program;
        std::string main, meter;
    };
    Group StartGroup()
    {
        Group g;
        g.program = korvex_test::StartProgram(kProgram, {"-I", ini});
        if (!g.program)
            return g;
        WaitFor([&] {
            for (const std::string& w : Windows(*g.program)) {
                const std::vector<std::string> title = Words(Xdotool({"getwindowname", w}).out);
                if (title == std::vector<std::string>{"Korvex"})
                    g.main = w;
                else if (title == std::vector<std::string>{"レベルメーター"})
                    g.meter = w;
            }
            return (!g.main.empty() && !g.meter.empty()) || g.program->Wait(0) == WAIT_OBJECT_0;
        });
        EXPECT_FALSE(g.main.empty() || g.meter.empty()) << "the windows never showed: " << g.program->Errors();
        return g;
    }

    // The pointer's way from (x, y) by dx, dy, a few pixels at a time.
    static std::vector<std::string> Path(int x, int y, int dx, int dy)
    {
        std::vector<std::string> args;
        const int steps = std::max(std::abs(dx), std::abs(dy)) / 3 + 1;
        for (int i = 1; i <= steps; ++i)
            args.insert(args.end(),
                        {"mousemove", std::to_string(x + dx * i / steps), std::to_string(y + dy * i / steps)});
        return args;
    }
    // A person's drag with the left button on a part of the window the
    // manager draws: pressed at (x, y), released dx, dy further. Halfway the
    // hand keeps moving a little until the manager has taken the drag (the
    // frame moves or grows with the pointer): openbox takes no drag from the
    // moves it received before it had handled the press.
    static void DragFrame(const std::string& window, int x, int y, int dx, int dy)
    {
        const Box start = FrameOf(window);
        std::vector<std::string> first{"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"};
        const int hx = x + dx / 2, hy = y + dy / 2;
        const std::vector<std::string> way = Path(x, y, dx / 2, dy / 2);
        first.insert(first.end(), way.begin(), way.end());
        Xdotool(first);
        bool aside = false;
        EXPECT_TRUE(WaitFor([&] {
            if (!(FrameOf(window) == start))
                return true;
            aside = !aside;
            Xdotool({"mousemove", std::to_string(hx + (aside ? 1 : 0)), std::to_string(hy)});
            return false;
        })) << "the manager took no drag";
        std::vector<std::string> rest = Path(hx, hy, dx - dx / 2, dy - dy / 2);
        rest.insert(rest.end(), {"mouseup", "1"});
        Xdotool(rest);
    }
    // The same on the window's title bar.
    static void DragTitleBar(const std::string& window, int dx, int dy)
    {
        const Box f = FrameOf(window);
        const int titleHeight = Extents(window)[2];
        ASSERT_GT(titleHeight, 0) << "no title bar";
        DragFrame(window, f.left + f.Width() / 2, f.top + titleHeight / 2, dx, dy);
    }
};

// The window manager runs for each test of this suite.
class UnderWindowManager : public DesktopWindowManager {
protected:
    void SetUp() override
    {
        DesktopWindowManager::SetUp();
        if (!IsSkipped())
            StartWindowManager();
    }
};

TEST_F(UnderWindowManager, ADockedLevelMeterFollowsTheMainWindowDraggedByItsTitleBar)
{
    Write(std::string(kSyncOn) + kMeterShown);
    Group g = StartGroup();
    ASSERT_FALSE(g.meter.empty());
    ASSERT_TRUE(MoveFrame(g.main, 80, 60));
    const Box main = FrameOf(g.main);
    ASSERT_TRUE(MoveFrame(g.meter, main.right, main.top + 40)); // against the right edge
    const Box meter = FrameOf(g.meter);

    DragTitleBar(g.main, 70, 50);
    const Box moved{main.left + 70, main.top + 50, main.right + 70, main.bottom + 50};
    EXPECT_EQ(WaitForFrame(g.main, moved), moved);
    const Box followed{meter.left + 70, meter.top + 50, meter.right + 70, meter.bottom + 50};
    EXPECT_EQ(WaitForFrame(g.meter, followed), followed);

    // Back the other way: it keeps following.
    DragTitleBar(g.main, -40, -30);
    const Box back{followed.left - 40, followed.top - 30, followed.right - 40, followed.bottom - 30};
    EXPECT_EQ(WaitForFrame(g.meter, back), back);

    // Sized by the grip at the lower right of the manager's frame: the meter
    // keeps to the right edge.
    const Box before = FrameOf(g.main);
    DragFrame(g.main, before.right - 3, before.bottom - 2, -60, 20);
    const Box sized{before.left, before.top, before.right - 60, before.bottom + 20};
    EXPECT_EQ(WaitForFrame(g.main, sized), sized);
    const Box kept{sized.right, back.top, sized.right + back.Width(), back.bottom};
    EXPECT_EQ(WaitForFrame(g.meter, kept), kept);
    Close(g.program.get());
}

TEST_F(UnderWindowManager, AToolWindowReleasedWithinTheThresholdOfTheMainWindowEndsOnItsEdge)
{
    Write(std::string(kSyncOn) + kMeterShown);
    Group g = StartGroup();
    ASSERT_FALSE(g.meter.empty());
    ASSERT_TRUE(MoveFrame(g.main, 80, 60));
    const Box main = FrameOf(g.main);
    const struct {
        const char* name;
        int gap;     // where the meter's left edge is dropped, from the main window's right edge
        bool held;   // moved by the manager while a button is held, then released
        int landsAt; // where its left edge ends, from that edge
    } cases[] = {
        {"dropped 8 px right of the edge", 8, false, 0},
        {"dropped 20 px right of the edge: beyond the threshold", 20, false, 20},
        {"moved 8 px right of the edge while a button is held, then released", 8, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From a place well to the right, at a height that lines up with nothing.
        ASSERT_TRUE(MoveFrame(g.meter, main.right + 150, main.top + 60));
        const Box start = FrameOf(g.meter);
        const int dx = main.right + c.gap - start.left;
        if (c.held) {
            // On the empty desktop: the manager keeps its hands off.
            Xdotool({"mousemove", "5", "1015", "mousedown", "1"});
            ASSERT_TRUE(MoveFrame(g.meter, start.left + dx, start.top));
            Xdotool({"mouseup", "1"});
        } else {
            DragTitleBar(g.meter, dx, 0);
        }
        const Box expected{main.right + c.landsAt, start.top, main.right + c.landsAt + start.Width(), start.bottom};
        EXPECT_EQ(WaitForFrame(g.meter, expected), expected);
    }
    EXPECT_EQ(FrameOf(g.main), main); // the main window was not pulled to it
    Close(g.program.get());
}

// The main window maximised and restored by its title's button, pair after
// pair, with the level meter on each of its edges, in contact (docked) or
// standing two pixels over it (as a saved rectangle may leave it, within the
// snapping distance), restored as soon as the manager has placed the
// maximised window or once the program has taken that in. The manager
// reports each change in steps whose order varies with the machine's load;
// the pairs give each order its chance. The maximise and the restore are the
// manager's places of the main window: nothing of the group moves it, and
// they move no docked window. Each restore brings the main window back to
// its normal rectangle with the meter where it stood, checked once the
// program and the manager have handled everything before, so that a wrong
// place fails at once; a docked meter still follows the next move, and the
// rectangles saved are those. (Without a manager nothing offers a maximise.)
enum class Edge { Left, Right, Top, Bottom };
enum class Stand { InContact, TwoPixelsOver };
enum class Pace { AsSoonAsPlaced, Settled };
using MeterRow = std::tuple<Edge, Stand, Pace>;

class MeterBesideAMaximise : public DesktopWindowManager, public ::testing::WithParamInterface<MeterRow> {
protected:
    void SetUp() override
    {
        DesktopWindowManager::SetUp();
        if (!IsSkipped())
            StartWindowManager();
    }
    // A person's click on the maximise button of the window's title, the
    // second from the right (openbox's own defaults bind no double click on
    // the title), until the manager shows the window in the other state: a
    // click into a frame the manager was still changing misses the button.
    bool ToggleMaximised(const std::string& window, bool maximised)
    {
        return WaitFor([&] {
            if (Maximised(window) == maximised)
                return true;
            const Box f = FrameOf(window);
            const int titleHeight = Extents(window)[2];
            Xdotool({"mousemove", std::to_string(f.right - 28), std::to_string(f.top + titleHeight / 2), "click", "1"});
            // Handled by the manager: a click that hit the button has changed the state.
            return manager->Settle() && Maximised(window) == maximised;
        });
    }
    static bool Maximised(const std::string& window)
    {
        const std::string state = desktop_test::PropertyValue(window, "_NET_WM_STATE");
        return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
               state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
    }
    // Once the program has read the manager's reports and the manager has
    // handled what the program asked of it in turn.
    testing::AssertionResult Handled(const std::string& window) const
    {
        if (!desktop_test::ProgramCaughtUp(window))
            return testing::AssertionFailure() << "the program never answered";
        if (!manager->Settle())
            return testing::AssertionFailure() << "the manager never settled";
        return testing::AssertionSuccess();
    }
};

// A docked meter gives each order of the manager's reports its chance; one
// over the edge is not docked and needs fewer.
constexpr int kPairs[] = {10, 3};

TEST_P(MeterBesideAMaximise, EachRestoreBringsBackTheNormalRectangleWithTheMeterWhereItStood)
{
    const auto [edge, stand, pace] = GetParam();
    const std::vector<std::string> screen = Words(Xdotool({"getdisplaygeometry"}).out);
    ASSERT_EQ(screen.size(), 2u);
    const Box whole{0, 0, std::stoi(screen[0]), std::stoi(screen[1])};
    // Room for the meter on every side of the main window on a 1280x1024 screen.
    Box normal{300, 360, 1000, 660};
    const int w = 142, h = 348, over = stand == Stand::TwoPixelsOver ? 2 : 0;
    Box meter = edge == Edge::Left    ? Box{normal.left - w + over, normal.top, normal.left + over, normal.top + h}
                : edge == Edge::Right ? Box{normal.right - over, normal.top, normal.right - over + w, normal.top + h}
                : edge == Edge::Top   ? Box{normal.left, normal.top - h + over, normal.left + w, normal.top + over}
                                    : Box{normal.left, normal.bottom - over, normal.left + w, normal.bottom - over + h};
    Write(std::string(kSyncOn) + kMeterShown + "DialogRect=" + Text(normal) + "\nLevelMeterDlgRect=" + Text(meter) +
          "\n");
    Group g = StartGroup();
    ASSERT_FALSE(g.meter.empty());
    ASSERT_EQ(WaitForFrame(g.main, normal), normal);
    ASSERT_EQ(WaitForFrame(g.meter, meter), meter);

    for (int pair = 1; pair <= kPairs[static_cast<int>(stand)]; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        ASSERT_TRUE(ToggleMaximised(g.main, true)) << "not maximised: " << Text(FrameOf(g.main));
        ASSERT_EQ(WaitForFrame(g.main, whole), whole);
        if (pace == Pace::Settled) {
            ASSERT_TRUE(Handled(g.main));
            EXPECT_EQ(FrameOf(g.meter), meter) << "the maximise moved the meter";
        }
        ASSERT_TRUE(ToggleMaximised(g.main, false)) << "not restored: " << Text(FrameOf(g.main));
        ASSERT_EQ(WaitForFrame(g.main, normal), normal) << desktop_test::PropertyValue(g.main, "_NET_WM_STATE");
        ASSERT_TRUE(Handled(g.main));
        ASSERT_EQ(FrameOf(g.meter), meter);
    }

    // Moved by another program: a docked meter goes along, one over the edge stays.
    ASSERT_TRUE(MoveFrame(g.main, normal.left - 30, normal.top - 20));
    normal = Box{normal.left - 30, normal.top - 20, normal.right - 30, normal.bottom - 20};
    ASSERT_EQ(FrameOf(g.main), normal);
    if (stand == Stand::InContact)
        meter = Box{meter.left - 30, meter.top - 20, meter.right - 30, meter.bottom - 20};
    ASSERT_TRUE(Handled(g.main));
    EXPECT_EQ(FrameOf(g.meter), meter);

    Close(g.program.get());
    EXPECT_EQ(desktop_test::SavedValue(ini, "DialogRect").value_or(""), Text(normal));
    EXPECT_EQ(desktop_test::SavedValue(ini, "DialogMode").value_or(""), "Normal");
    EXPECT_EQ(desktop_test::SavedValue(ini, "LevelMeterDlgRect").value_or(""), Text(meter));
}

std::string RowName(const ::testing::TestParamInfo<MeterRow>& info)
{
    static const char* const edges[] = {"Left", "Right", "Top", "Bottom"};
    const auto [edge, stand, pace] = info.param;
    return std::string(edges[static_cast<int>(edge)]) + (stand == Stand::InContact ? "InContact" : "TwoPixelsOver") +
           (pace == Pace::Settled ? "Settled" : "AsSoonAsPlaced");
}

INSTANTIATE_TEST_SUITE_P(EveryEdgeAtTwoPaces, MeterBesideAMaximise,
                         ::testing::Combine(::testing::Values(Edge::Left, Edge::Right, Edge::Top, Edge::Bottom),
                                            ::testing::Values(Stand::InContact, Stand::TwoPixelsOver),
                                            ::testing::Values(Pace::AsSoonAsPlaced, Pace::Settled)),
                         RowName);

// Dialogs that keep their rectangle while the program runs, opened three
// times under the manager: each comes back where and as large as it was
// left, against the screen's right edge, and never reaches past it.
TEST_F(UnderWindowManager, DialogsThatKeepTheirRectangleComeBackWhereAndAsLargeAsTheyWereLeft)
{
    Write("[Accelerator]\nToolMorlap=Ctrl+Shift+M\nEditCopySetting=F5\n");
    const std::string wav = Folder().string() + "/tone.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000, 1000.0));
    auto p = Start({wav});
    ASSERT_TRUE(p);
    ASSERT_TRUE(WaitForOutput(*p, "tab 2 tone\n")) << p->Errors();
    const std::vector<std::string> screen = Words(Xdotool({"getdisplaygeometry"}).out);
    ASSERT_EQ(screen.size(), 2u);
    const int screenWidth = std::stoi(screen[0]), screenHeight = std::stoi(screen[1]);
    const struct {
        const char* name;
        const char* key;
        const char* title;
    } cases[] = {
        {"the WAV processing window", "ctrl+shift+m", "録音データ加工"},
        {"the copy-setting dialog (modal)", "F5", "設定画面コピー"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto open = [&] {
            PressOnMainWindow(c.key);
            std::string found;
            WaitFor([&] {
                for (const std::string& w : Windows(*p))
                    if (Words(Xdotool({"getwindowname", w}).out) == std::vector<std::string>{c.title})
                        found = w;
                return !found.empty();
            });
            return found;
        };
        const auto close = [&](const std::string& dialog) {
            ASSERT_TRUE(Answer(*p, dialog, [] { Xdotool({"key", "--clearmodifiers", "Escape"}); }));
            EXPECT_TRUE(HasKeyboard(mainWindow)) << "the main window did not get the keyboard back";
        };
        std::string dialog = open();
        ASSERT_FALSE(dialog.empty());
        const Box first = FrameOf(dialog);
        EXPECT_TRUE(first.left >= 0 && first.top >= 0 && first.right <= screenWidth && first.bottom <= screenHeight)
            << Text(first);
        ASSERT_TRUE(MoveFrame(dialog, screenWidth - first.Width(), 100));
        const Box left = FrameOf(dialog);
        close(dialog);
        for (int opening = 2; opening <= 3; ++opening) {
            SCOPED_TRACE("opening " + std::to_string(opening));
            dialog = open();
            ASSERT_FALSE(dialog.empty());
            EXPECT_EQ(WaitForFrame(dialog, left), left);
            close(dialog);
        }
    }
    Close(p.get());
}

// Three starts in a row with one settings file, with and without a window
// manager: the main window and the level meter come back where and as large
// as they were left.
class ThreeStarts : public DesktopWindowManager, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DesktopWindowManager::SetUp();
        if (!IsSkipped() && GetParam())
            StartWindowManager();
    }
    std::string Saved(const std::string& key) const { return desktop_test::SavedValue(ini, key).value_or(""); }
};

TEST_P(ThreeStarts, TheMainWindowAndTheLevelMeterComeBackWhereAndAsLargeAsTheyWereLeft)
{
    Write(kMeterShown);
    Box main, meter;
    {
        Group g = StartGroup();
        ASSERT_FALSE(g.meter.empty());
        // Moved and sized by the window manager (or, without one, the server)
        // at another program's request; only the level meter's height counts.
        ASSERT_TRUE(MoveFrame(g.main, 130, 70));
        const Box before = FrameOf(g.main);
        Xdotool({"windowsize", "--sync", g.main, std::to_string(before.Width() + 36),
                 std::to_string(before.Height() + 28)});
        ASSERT_TRUE(WaitFor([&] { return FrameOf(g.main).Width() > before.Width(); }));
        ASSERT_TRUE(MoveFrame(g.meter, 1000, 300));
        main = FrameOf(g.main);
        meter = FrameOf(g.meter);
        Close(g.program.get());
    }
    EXPECT_EQ(Saved("DialogRect"), Text(main));
    EXPECT_EQ(Saved("LevelMeterDlgRect"), Text(meter));
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Group g = StartGroup();
        ASSERT_FALSE(g.meter.empty());
        EXPECT_EQ(WaitForFrame(g.main, main), main);
        EXPECT_EQ(WaitForFrame(g.meter, meter), meter);
        Close(g.program.get());
        EXPECT_EQ(Saved("DialogRect"), Text(main));
        EXPECT_EQ(Saved("LevelMeterDlgRect"), Text(meter));
    }
}

// A settings file an earlier run wrote: its rectangles are where the windows come up.
TEST_P(ThreeStarts, RectanglesAnEarlierRunSavedAreWhereTheWindowsComeUp)
{
    const Box main{330, 229, 1272, 833};
    Write(std::string(kMeterShown) + "DialogRect=" + Text(main) + "\nLevelMeterDlgRect=729,306,871,679\n");
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Group g = StartGroup();
        ASSERT_FALSE(g.meter.empty());
        EXPECT_EQ(WaitForFrame(g.main, main), main);
        // The level meter's width is its own; its place and height are the file's.
        const Box meter{729, 306, 729 + FrameOf(g.meter).Width(), 679};
        EXPECT_EQ(WaitForFrame(g.meter, meter), meter);
        Close(g.program.get());
        EXPECT_EQ(Saved("DialogRect"), Text(main));
        EXPECT_EQ(Saved("LevelMeterDlgRect"), Text(meter));
    }
}

// A settings file written on a larger screen: the main window and the level
// meter come back wholly on this one, as large as they were, against the
// edges they reached past; the file keeps the rectangles they showed with.
TEST_P(ThreeStarts, RectanglesSavedOnALargerScreenComeBackInsideThisOne)
{
    const std::vector<std::string> screen = Words(Xdotool({"getdisplaygeometry"}).out);
    ASSERT_EQ(screen.size(), 2u);
    const int right = std::stoi(screen[0]), bottom = std::stoi(screen[1]);
    Write(std::string(kMeterShown) + "DialogRect=" + std::to_string(right - 300) + "," + std::to_string(bottom - 200) +
          "," + std::to_string(right + 642) + "," + std::to_string(bottom + 404) +
          "\nLevelMeterDlgRect=" + std::to_string(right - 40) + ",-30," + std::to_string(right + 102) + ",343\n");
    const Box main{right - 942, bottom - 604, right, bottom};
    Group g = StartGroup();
    ASSERT_FALSE(g.meter.empty());
    EXPECT_EQ(WaitForFrame(g.main, main, 20000), main);
    const int meterWidth = FrameOf(g.meter).Width();
    const Box meter{right - meterWidth, 0, right, 373};
    EXPECT_EQ(WaitForFrame(g.meter, meter, 20000), meter);
    Close(g.program.get());
    EXPECT_EQ(Saved("DialogRect"), Text(main));
    EXPECT_EQ(Saved("LevelMeterDlgRect"), Text(meter));
}

// Three starts maximised: the window shows maximised, the normal rectangle
// stays the file's, and the next start in the normal state comes up on it.
TEST_P(ThreeStarts, AMaximisedWindowKeepsItsNormalRectangle)
{
    const Box normal{170, 241, 1110, 820};
    Write("[View]\nDialogMode=Maximized\nDialogRect=" + Text(normal) + "\n");
    const std::vector<std::string> screen = Words(Xdotool({"getdisplaygeometry"}).out);
    ASSERT_EQ(screen.size(), 2u);
    const Box whole{0, 0, std::stoi(screen[0]), std::stoi(screen[1])};
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        auto p = Start();
        ASSERT_TRUE(p);
        if (GetParam()) {
            EXPECT_TRUE(WaitFor([&] {
                return desktop_test::PropertyValue(mainWindow, "_NET_WM_STATE").find("_NET_WM_STATE_MAXIMIZED_VERT") !=
                       std::string::npos;
            })) << "the window is not maximised";
        } else {
            // No manager maximises it: the program covers the screen itself,
            // so the mode it saves is what the person saw.
            EXPECT_EQ(WaitForFrame(mainWindow, whole, 20000), whole);
        }
        Close(p.get());
        EXPECT_EQ(Saved("DialogRect"), Text(normal));
        EXPECT_EQ(Saved("DialogMode"), "Maximized");
    }
    std::stringstream text;
    text << std::ifstream(ini).rdbuf();
    std::string file = text.str();
    const std::size_t mode = file.find("DialogMode=Maximized");
    ASSERT_NE(mode, std::string::npos);
    file.replace(mode, std::string("DialogMode=Maximized").size(), "DialogMode=Normal");
    Write(file);
    auto p = Start();
    ASSERT_TRUE(p);
    EXPECT_EQ(WaitForFrame(mainWindow, normal), normal);
    Close(p.get());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, ThreeStarts, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

// The main window moved while the program is held still, then the session
// ends: the program hears of the move only with the signal, and saves the
// window where it was left, with and without a window manager.
class MoveThenSignal : public ThreeStarts {};

TEST_P(MoveThenSignal, AWindowMovedJustBeforeTheSessionEndsIsSavedWhereItWasLeft)
{
    Write("");
    auto p = Start();
    ASSERT_TRUE(p);
    ASSERT_EQ(::kill(p->Id(), SIGSTOP), 0);
    const bool moved = MoveFrame(mainWindow, 150, 90);
    const Box left = FrameOf(mainWindow);
    ::kill(p->Id(), SIGTERM);
    ::kill(p->Id(), SIGCONT);
    const korvex_test::ProgramRun run = korvex_test::FinishProgram(p.get());
    ASSERT_TRUE(moved) << "the window did not move";
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Saved("DialogRect"), Text(left));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, MoveThenSignal, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

} // namespace
