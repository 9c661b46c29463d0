// Every top-level window of the analyser where a window manager frames it
// (openbox) and where none does, in one table: the client size its template
// gives it, where it opens from a fresh settings file, the limits its size
// hints tell the manager (sizes it may not be dragged below or past,
// maximising), and the place and size it comes back with:
// across starts for the windows whose rectangles the settings file keeps,
// across openings for the dialogs that keep theirs while the program runs.
// The settings image pictures the option sheet from its own pixels.
#include "ProgramCaughtUp.h"
#include "ScreenGeometry.h"
#include "tests/support/SineWav.h"

#include <QImage>

#include <xcb/xcb.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using desktop_test::Atom;
using desktop_test::Box;
using desktop_test::ClientOf;
using desktop_test::Desktop;
using desktop_test::FrameOf;
using desktop_test::MoveFrame;
using desktop_test::OnPath;
using desktop_test::ProgramCaughtUp;
using desktop_test::PropertyValue;
using desktop_test::SavedValue;
using desktop_test::Text;
using desktop_test::WaitFor;
using desktop_test::WaitForFrame;
using desktop_test::WindowManager;

// Every window has its key; the display range needs the hidden settings.
constexpr const char* kSettings = "[System]\nEnableHiddenProfile=Yes\n"
                                  "[Accelerator]\nViewOption=F4\nViewViewSetting=F12\nViewDisplayRange=Ctrl+Shift+D\n"
                                  "ViewLevelMeter=Ctrl+Shift+L\nEditCopySetting=F9\nHelpVersion=F2\nToolSineWave=F6\n"
                                  "ToolDataList=F7\nToolPickUp=F8\nToolMorlap=Ctrl+Shift+M\n"
                                  "SoundRecordSequential=Ctrl+Shift+R\n";

// How long a window may take to stand where it belongs once it shows.
constexpr int kPlaceGuardMs = 60000;

enum class Opens {
    AtStart, // the main window
    Toggled, // a tool window: its key shows and hides it
    Modal,   // a dialog: its key opens it, Esc cancels it
};
enum class Centre {
    Program,  // where the program puts it (the main window; WAV processing, widened for its list, inside the screen)
    WorkArea, // a tool window, made before the main window shows
    Opener,   // the window it opens from
};
enum class Keeps {
    AcrossStarts, // its rectangle, in the settings file
    WhileRunning, // its rectangle, until the program ends
    Nothing,      // it opens centred each time
};
// What a person may do with one side of a window with a sizing border.
enum class Side {
    Shrinks, // make it smaller than it opens (down to a minimum) or larger
    Opening, // make it larger only: the size it opens with is its minimum
    Fixed,   // nothing: it keeps the size it opens with
};

struct WindowRow {
    const char* name;
    const char* title;
    Opens opens;
    const char* key;
    int from; // the row of the window it opens from; -1: the main window
    Centre centre;
    Keeps keeps;
    const char* savedAs; // the settings key of its rectangle
    bool fixed;          // no sizing border
    Side width, height;  // with a sizing border
    bool maximises;      // the manager may maximise it
    bool minimises;      // the manager may minimise it (its style has the box)
    bool grip;           // a size grip, where the program sizes it itself
};

constexpr int kOptionSheetRow = 1, kSettingsImageRow = 10, kWavProcessingRow = 11;

// The sequential recording shows the level meter too: it comes before the
// meter's row, which then finds the meter shown.
constexpr WindowRow kRows[] = {
    {"main window", "Korvex", Opens::AtStart, nullptr, -1, Centre::Program, Keeps::AcrossStarts, "DialogRect", false,
     Side::Shrinks, Side::Shrinks, true, true, true},
    {"option sheet", "オプション", Opens::Toggled, "F4", -1, Centre::WorkArea, Keeps::AcrossStarts, "OptionDlgRect",
     true, Side::Fixed, Side::Fixed, false, false, false},
    {"view settings", "表示設定", Opens::Toggled, "F12", -1, Centre::WorkArea, Keeps::AcrossStarts,
     "ViewSettingDlgRect", true, Side::Fixed, Side::Fixed, false, false, false},
    {"display range", "表示範囲", Opens::Toggled, "ctrl+shift+d", -1, Centre::WorkArea, Keeps::AcrossStarts,
     "GraphRangeDlgRect", true, Side::Fixed, Side::Fixed, false, false, false},
    {"sequential recording", "連続録音", Opens::Modal, "ctrl+shift+r", -1, Centre::Opener, Keeps::WhileRunning, nullptr,
     false, Side::Opening, Side::Fixed, false, false, true},
    {"level meter", "レベルメーター", Opens::Toggled, "ctrl+shift+l", -1, Centre::WorkArea, Keeps::AcrossStarts,
     "LevelMeterDlgRect", false, Side::Fixed, Side::Shrinks, false, false, false},
    {"About box", "バージョン情報", Opens::Modal, "F2", -1, Centre::Opener, Keeps::Nothing, nullptr, true, Side::Fixed,
     Side::Fixed, false, false, false},
    {"test signals", "録音データ作成", Opens::Modal, "F6", -1, Centre::Opener, Keeps::WhileRunning, nullptr, true,
     Side::Fixed, Side::Fixed, false, false, false},
    {"recording list", "録音データ一覧", Opens::Modal, "F7", -1, Centre::Opener, Keeps::WhileRunning, nullptr, false,
     Side::Shrinks, Side::Shrinks, true, false, true},
    {"cut-out", "録音データ切り出し", Opens::Modal, "F8", -1, Centre::Opener, Keeps::WhileRunning, nullptr, false,
     Side::Opening, Side::Fixed, false, false, true},
    {"settings image", "設定画面コピー", Opens::Modal, "F9", -1, Centre::Opener, Keeps::WhileRunning, nullptr, false,
     Side::Shrinks, Side::Shrinks, true, false, true},
    // Its smallest size is its template's; it opens widened for its list.
    {"WAV processing", "録音データ加工", Opens::Modal, "ctrl+shift+m", -1, Centre::Program, Keeps::WhileRunning,
     nullptr, false, Side::Shrinks, Side::Opening, true, false, true},
    {"WAV processing details", "録音データ加工詳細設定", Opens::Modal, "alt+v", kWavProcessingRow, Centre::Opener,
     Keeps::WhileRunning, nullptr, true, Side::Fixed, Side::Fixed, false, false, false},
};
static_assert(std::string_view(kRows[kOptionSheetRow].name) == "option sheet" &&
              std::string_view(kRows[kSettingsImageRow].name) == "settings image" &&
              std::string_view(kRows[kWavProcessingRow].name) == "WAV processing");

// The tables below run one or two rows a test case, each case with a
// program of its own, so that a case stays far inside its guard on a busy
// machine. Rows keep the table's order within a group.
struct RowGroup {
    const char* name;
    std::vector<std::size_t> rows;
};
void PrintTo(const RowGroup& group, std::ostream* out) { *out << group.name; }
const RowGroup kGroups[] = {
    {"MainWindow", {0}},
    {"OptionSheetViewSettings", {1, 2}},
    {"DisplayRangeSequentialRecording", {3, 4}},
    {"LevelMeterAboutBox", {5, 6}},
    {"TestSignalsRecordingList", {7, 8}},
    {"CutOutSettingsImage", {9, 10}},
    {"WavProcessing", {11, 12}},
};

// Centred on `around` and kept inside the work area, as the program places
// a window it opens; compared at twice the scale, so that rounding to whole
// pixels is one pixel at most.
bool CentredOn(const Box& b, const Box& around, const Box& work)
{
    const auto axis = [](int start, int size, int aroundStart, int aroundEnd, int workStart, int workEnd) {
        const int twice =
            std::clamp(aroundStart + aroundEnd - size, 2 * workStart, std::max(2 * workStart, 2 * (workEnd - size)));
        return std::abs(2 * start - twice) <= 1;
    };
    return axis(b.left, b.Width(), around.left, around.right, work.left, work.right) &&
           axis(b.top, b.Height(), around.top, around.bottom, work.top, work.bottom);
}

// Where the program put a window on the bare server, its frame under a
// manager: on each axis the frame keeps the start, the end or the centre.
bool StandsAsOn(const Box& b, const Box& bare)
{
    const auto axis = [](int start, int end, int bareStart, int bareEnd) {
        return start == bareStart || end == bareEnd || std::abs(start + end - bareStart - bareEnd) <= 1;
    };
    return axis(b.left, b.right, bare.left, bare.right) && axis(b.top, b.bottom, bare.top, bare.bottom);
}

// The directions of a maximise: both (a left click on openbox's button),
// vertical only (a middle click), horizontal only (a right click).
enum class Direction { Both, Vertical, Horizontal };
constexpr Direction kDirections[] = {Direction::Both, Direction::Vertical, Direction::Horizontal};

const char* Name(Direction d)
{
    return d == Direction::Both ? "both directions" : d == Direction::Vertical ? "vertically" : "horizontally";
}

// Sends the window manager a request about the window, as a person's click
// on a button of its title does; each item of the data is a number or the
// name of an atom.
bool AskManager(const std::string& window, const char* type, const std::vector<std::string>& data)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto atom = [c](const std::string& name) { return Atom(c, name); };
    const bool connected = !xcb_connection_has_error(c);
    if (connected) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(std::stoul(window));
        message.type = atom(type);
        for (std::size_t i = 0; i < data.size() && i < 5; ++i)
            message.data.data32[i] = std::isdigit(static_cast<unsigned char>(data[i].front()))
                                         ? static_cast<uint32_t>(std::stoul(data[i]))
                                         : atom(data[i]);
        xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return connected;
}

// The requests of the title's buttons (1: add a state; 2: a person's request).
bool AskToMaximise(const std::string& window, Direction direction = Direction::Both)
{
    const char* horizontal = "_NET_WM_STATE_MAXIMIZED_HORZ";
    const char* vertical = "_NET_WM_STATE_MAXIMIZED_VERT";
    return AskManager(window, "_NET_WM_STATE",
                      {"1", direction == Direction::Horizontal ? horizontal : vertical,
                       direction == Direction::Both ? horizontal : "0", "2"});
}
// Asks the manager for a state until it shows. openbox drops a state
// request now and then without a trace (one that comes just after the
// window shows, or after another window was activated); asking again for a
// state the window has changes nothing.
bool AskUntil(const std::function<void()>& ask, const std::function<bool()>& done)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> asked;
    return WaitFor([&] {
        if (done())
            return true;
        if (!asked || Clock::now() - *asked >= std::chrono::seconds(1)) {
            ask();
            asked = Clock::now();
        }
        return false;
    });
}
bool MaximiseUntil(const std::string& window, Direction direction, const std::function<bool()>& maximised)
{
    return AskUntil([&] { AskToMaximise(window, direction); }, maximised);
}
bool AskForFullScreen(const std::string& window)
{
    return AskManager(window, "_NET_WM_STATE", {"1", "_NET_WM_STATE_FULLSCREEN", "0", "2"});
}
bool AskToMinimise(const std::string& window)
{
    return AskManager(window, "WM_CHANGE_STATE", {"3"}); // IconicState
}

// The three numbers of the Motif hints a window gives the manager (flags,
// functions, decorations); empty without them.
std::vector<unsigned long> MotifHints(const std::string& window)
{
    std::string text = PropertyValue(window, "_MOTIF_WM_HINTS");
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream in(text);
    std::vector<unsigned long> out;
    for (std::string word; out.size() < 3 && in >> word;)
        out.push_back(std::stoul(word, nullptr, 0));
    return out.size() == 3 ? out : std::vector<unsigned long>{};
}

// The root window's children as the X server stacks them, the top one
// first, in xdotool's decimal form.
std::vector<std::string> Stacking()
{
    std::vector<std::string> out;
    std::istringstream in(korvex_test::RunProgram("/usr/bin/env", {"xwininfo", "-root", "-children"}).out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string id;
        if (words >> id && id.rfind("0x", 0) == 0)
            out.push_back(std::to_string(std::stoul(id, nullptr, 16)));
    }
    return out;
}

// Mapped with its frame (not minimised nor hidden), as the X server has it.
bool OnTheScreen(const std::string& window)
{
    return korvex_test::RunProgram("/usr/bin/env", {"xwininfo", "-id", window}).out.find("Map State: IsViewable") !=
           std::string::npos;
}

std::string Size(const Box& b) { return std::to_string(b.Width()) + " by " + std::to_string(b.Height()); }

// The width (0) or height (1) of a size hint "W by H"; -1 without the hint.
int Number(const std::string& hint, int which)
{
    std::istringstream in(hint);
    int width = -1, height = -1;
    std::string by;
    in >> width >> by >> height;
    return which == 0 ? width : height;
}

// The size hints of a window with a sizing border against the size it
// opened with: each side's minimum and maximum as a person may size it.
void ExpectLimits(const WindowRow& row, const Box& opened, const desktop_test::SizeHints& hints)
{
    // The X protocol's largest size stands for a side without a maximum.
    constexpr int kNoLimit = 32767;
    const auto side = [&](Side rule, int size, int which, const char* name) {
        const int minimum = Number(hints.minimum, which), maximum = Number(hints.maximum, which);
        SCOPED_TRACE(std::string(name) + " " + std::to_string(size) + ", hints " + hints.minimum + " to " +
                     hints.maximum);
        if (rule == Side::Shrinks) {
            EXPECT_GT(minimum, 0);
            EXPECT_LT(minimum, size);
        } else {
            EXPECT_EQ(minimum, size);
        }
        if (rule == Side::Fixed)
            EXPECT_EQ(maximum, size);
        else
            EXPECT_TRUE(maximum < 0 || maximum >= kNoLimit) << "a maximum where it may grow";
    };
    side(row.width, opened.Width(), 0, "width");
    side(row.height, opened.Height(), 1, "height");
}

class EveryWindow : public Desktop {
protected:
    void SetUp() override
    {
        Desktop::SetUp();
        if (IsSkipped())
            return;
        if (!OnPath("xprop") || !OnPath("xwininfo"))
            GTEST_SKIP() << "xprop and xwininfo are needed";
        wav = Folder().string() + "/tone.wav";
        ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000, 1000.0));
    }
    void TearDown() override
    {
        manager.reset();
        Desktop::TearDown();
    }
    void StartWindowManager()
    {
        manager = std::make_unique<WindowManager>();
        ASSERT_TRUE(manager->Running());
    }
    // The analyser with the tone open (the cut-out needs data).
    std::unique_ptr<platform::Process> StartWithData()
    {
        auto p = Start({wav});
        if (p && !WaitForOutput(*p, "tab 2 tone\n"))
            ADD_FAILURE() << "the tone never opened: " << p->Errors();
        return p;
    }

    // The row's window once it shows; its key goes once, to the window it opens from.
    std::string Open(const platform::Process& p, const WindowRow& row)
    {
        if (row.opens == Opens::AtStart)
            return mainWindow;
        const std::string from = row.from < 0 ? mainWindow : Open(p, kRows[row.from]);
        if (from.empty())
            return {};
        if (row.opens == Opens::Toggled) {
            if (std::string shown = ShownWindow(p, row.title, 0); !shown.empty())
                return shown;
        }
        // A window a dialog still holds takes no input (its modal run ends
        // after the dialog has gone from the screen).
        EXPECT_TRUE(WaitFor([&] {
            return desktop_test::WindowProperty(from, "WM_HINTS").find("input focus: True") != std::string::npos;
        })) << "the window it opens from stays held";
        Xdotool({"windowfocus", "--sync", from});
        const std::string keyWentTo = Focused();
        Xdotool({"key", "--clearmodifiers", row.key});
        const std::string shown = ShownWindow(p, row.title);
        // Shown by a command, the window comes up with the keyboard; only
        // then does a person go on.
        if (!shown.empty()) {
            EXPECT_TRUE(HasKeyboard(shown)) << row.name << " did not take the keyboard";
        } else {
            ADD_FAILURE() << row.name << " did not show after its key, sent to " << keyWentTo << " " << About(keyWentTo)
                          << "; the program's windows:" << AllWindows(p) << "; " << BoxesOpened();
        }
        return shown;
    }
    // Hides or cancels the row's window (and the one it opened from).
    void Leave(const platform::Process& p, const WindowRow& row, const std::string& window)
    {
        if (row.opens == Opens::AtStart)
            return;
        if (row.opens == Opens::Toggled) {
            PressOnMainWindow(row.key);
        } else {
            EXPECT_TRUE(HasKeyboard(window)) << row.name << " does not have the keyboard";
            Xdotool({"key", "--clearmodifiers", "Escape"});
        }
        EXPECT_TRUE(WaitFor([&] {
            const std::vector<std::string> now = Windows(p);
            return std::find(now.begin(), now.end(), window) == now.end();
        })) << row.name
            << " stayed";
        if (row.from >= 0)
            Leave(p, kRows[row.from], ShownWindow(p, kRows[row.from].title, 0));
    }
    // Moves the pointer to (x, y) and waits until the server has it there.
    // (xdotool's own wait, --sync, waits for the pointer to leave where it
    // was, which it never does when it stands there already: 15 s lost.)
    static void MovePointer(int x, int y)
    {
        const std::string to = "X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n";
        Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        WaitFor([&] { return Xdotool({"getmouselocation", "--shell"}).out.rfind(to, 0) == 0; }, kPlaceGuardMs);
    }
    // Drags the window's lower right corner to (toX, toY), as a person sizes
    // a window: under a manager by its frame's corner (inside its outer
    // border), else by the window's own size grip. The button is held until
    // the client has the size it should end with, the pointer moving on the
    // spot as a hand holding it does (a manager sizes a window on a move of
    // the pointer, once the window has answered the last size it gave it).
    bool DragCorner(const std::string& window, bool managed, int toX, int toY, const std::string& endsAs)
    {
        const Box corner = managed ? FrameOf(window) : ClientOf(window);
        const int x = corner.right - 3, y = corner.bottom - 3;
        MovePointer(x, y);
        std::vector<std::string> args{"mousedown", "1"};
        constexpr int kSteps = 12;
        for (int i = 1; i <= kSteps; ++i)
            args.insert(args.end(), {"mousemove", std::to_string(x + (toX - x) * i / kSteps),
                                     std::to_string(y + (toY - y) * i / kSteps)});
        Xdotool(args);
        int wobble = 0;
        const auto reached = [&] { return Size(ClientOf(window)) == endsAs; };
        bool ended = WaitFor(
            [&] {
                if (reached())
                    return true;
                Xdotool({"mousemove", std::to_string(toX + (++wobble % 2)), std::to_string(toY)});
                return false;
            },
            kPlaceGuardMs);
        if (ended) {
            // A nudge a pixel past the point may still reach the manager after the size was read:
            // the button goes up with the pointer on the point itself, and the size taken there.
            MovePointer(toX, toY);
            ended = WaitFor(reached, kPlaceGuardMs);
        }
        Xdotool({"mouseup", "1"});
        return ended;
    }
    // A window that may be maximised is offered to be; any other stays as
    // it was, framed, when the manager is asked to maximise it, in both
    // directions or in one, or to give it the whole screen, as the button on
    // its title asks (openbox offers both for every window it may size, and
    // the whole screen to every dialog).
    void ExpectMaximising(const WindowRow& row, const std::string& window)
    {
        if (row.maximises) {
            const std::string actions = PropertyValue(window, "_NET_WM_ALLOWED_ACTIONS");
            EXPECT_NE(actions.find("_NET_WM_ACTION_MAXIMIZE_VERT"), std::string::npos) << actions;
            return;
        }
        const Box before = FrameOf(window);
        const auto expectUnchanged = [&](const char* what) {
            EXPECT_TRUE(WaitFor(
                [&] {
                    const std::string state = PropertyValue(window, "_NET_WM_STATE");
                    return state.find("_NET_WM_STATE_MAXIMIZED") == std::string::npos &&
                           state.find("_NET_WM_STATE_FULLSCREEN") == std::string::npos && FrameOf(window) == before;
                },
                kPlaceGuardMs))
                << what << ": " << Text(FrameOf(window)) << " from " << Text(before) << ", "
                << PropertyValue(window, "_NET_WM_STATE");
        };
        for (const Direction direction : kDirections) {
            SCOPED_TRACE(std::string("maximised ") + Name(direction));
            ASSERT_TRUE(AskToMaximise(window, direction));
            ASSERT_TRUE(manager->Settle());
            expectUnchanged("maximised");
        }
        ASSERT_TRUE(AskForFullScreen(window));
        ASSERT_TRUE(manager->Settle());
        expectUnchanged("whole screen");
    }
    // The title's buttons the window asks the manager for in its Motif hints:
    // close on every window, minimise and maximise only where its style has
    // the box. Under a manager that minimises a window whatever the hints
    // say (openbox does, and its owner with it), a window without the box
    // stays on the screen with the keyboard, and so does the main window.
    void ExpectTitleButtons(const WindowRow& row, const std::string& window, bool managed)
    {
        constexpr unsigned long kFunctions = 1, kDecorations = 2;           // flags
        constexpr unsigned long kMinimise = 8, kMaximise = 16, kClose = 32; // functions
        constexpr unsigned long kMinimiseBox = 32, kMaximiseBox = 64;       // decorations
        const std::vector<unsigned long> hints = MotifHints(window);
        ASSERT_EQ(hints.size(), 3u) << "no Motif hints";
        SCOPED_TRACE("_MOTIF_WM_HINTS " + PropertyValue(window, "_MOTIF_WM_HINTS"));
        EXPECT_EQ(hints[0] & (kFunctions | kDecorations), kFunctions | kDecorations);
        EXPECT_NE(hints[1] & kClose, 0u);
        EXPECT_EQ((hints[1] & kMinimise) != 0, row.minimises);
        EXPECT_EQ((hints[1] & kMaximise) != 0, row.maximises);
        EXPECT_EQ((hints[2] & kMinimiseBox) != 0, row.minimises);
        EXPECT_EQ((hints[2] & kMaximiseBox) != 0, row.maximises);
        if (!managed || row.minimises)
            return;
        ASSERT_TRUE(AskToMinimise(window));
        ASSERT_TRUE(manager->Settle());
        EXPECT_TRUE(WaitFor([&] { return OnTheScreen(window) && OnTheScreen(mainWindow); }, kPlaceGuardMs))
            << "minimised: " << About(window) << "; the main window " << About(mainWindow);
        EXPECT_TRUE(HasKeyboard(window)) << "the keyboard left it";
        if (row.opens == Opens::Toggled)
            ExpectMinimisedWithItsOwnerOnly(window);
    }
    // A tool window beside the main window, which has the keyboard: another
    // program's request to minimise it (a pager's, a task bar's) is refused,
    // though the manager minimises the main window with it (openbox does);
    // the main window's minimise takes it along, and both stay so until the
    // main window is brought back.
    void ExpectMinimisedWithItsOwnerOnly(const std::string& window)
    {
        // Back where it was: openbox shows a window coming back from its
        // minimise moving in from the screen's bottom edge.
        const Box was = FrameOf(window);
        const auto both = [&] { return OnTheScreen(window) && OnTheScreen(mainWindow) && FrameOf(window) == was; };
        Xdotool({"windowactivate", "--sync", mainWindow});
        ASSERT_TRUE(HasKeyboard(mainWindow));
        ASSERT_TRUE(AskToMinimise(window));
        ASSERT_TRUE(manager->Settle());
        ASSERT_TRUE(WaitFor(both, kPlaceGuardMs))
            << "minimised by a pager: " << About(window) << "; the main window " << About(mainWindow);
        // The program too has the main window active, as a person's click on its title button leaves it.
        Xdotool({"windowactivate", "--sync", mainWindow});
        ASSERT_TRUE(HasKeyboard(mainWindow));
        ASSERT_TRUE(ProgramCaughtUp(mainWindow)) << "the program never answered";
        ASSERT_TRUE(AskUntil([&] { AskToMinimise(mainWindow); }, [&] { return !OnTheScreen(mainWindow); }))
            << "the manager never minimised the main window: " << About(mainWindow);
        // The program refuses a state a turn after it reads it.
        ASSERT_TRUE(desktop_test::ProgramTurnedOver(mainWindow)) << "the program never answered";
        ASSERT_TRUE(manager->Settle());
        EXPECT_FALSE(OnTheScreen(mainWindow)) << "the main window's minimise was undone";
        EXPECT_FALSE(OnTheScreen(window)) << "it stayed when the main window was minimised";
        Xdotool({"windowactivate", "--sync", mainWindow});
        EXPECT_TRUE(WaitFor(both, kPlaceGuardMs))
            << About(window) << " at " << Text(FrameOf(window)) << "; the main window " << About(mainWindow);
    }
    // The frame of the window a row's window opens from.
    Box OpenerFrame(const platform::Process& p, const WindowRow& row) const
    {
        return FrameOf(row.from < 0 ? mainWindow : ShownWindow(p, kRows[row.from].title, 0));
    }
    // The screen less what the manager keeps for panels.
    static Box WorkArea()
    {
        std::string area = PropertyValue("-root", "_NET_WORKAREA");
        std::replace(area.begin(), area.end(), ',', ' ');
        std::istringstream in(area);
        int x = 0, y = 0, w = 0, h = 0;
        if (in >> x >> y >> w >> h)
            return Box{x, y, x + w, y + h};
        const std::vector<std::string> screen = Words(Xdotool({"getdisplaygeometry"}).out);
        return screen.size() == 2 ? Box{0, 0, std::stoi(screen[0]), std::stoi(screen[1])} : Box{};
    }

    std::unique_ptr<WindowManager> manager;
    std::string wav;
};

// Shown from a fresh settings file, on a bare server and then under
// openbox: every window's client is as large as on the bare server (the
// template sizes the client, the frame comes around it), it stands centred
// where it belongs, a dialog without a sizing border tells the manager
// it cannot be sized, and each has the title's buttons of its style.
class FromAFreshFile : public EveryWindow, public ::testing::WithParamInterface<RowGroup> {};

TEST_P(FromAFreshFile, EachOpensAsLargeAsOnABareServerWhereItBelongs)
{
    if (!WindowManager::Available())
        GTEST_SKIP() << "openbox is needed";
    std::map<std::string, Box> bareClient, bareFrame;
    std::map<std::string, desktop_test::SizeHints> bareHints;
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "on a bare server");
        if (managed)
            StartWindowManager();
        Write(kSettings);
        auto p = StartWithData();
        ASSERT_TRUE(p);
        for (const std::size_t index : GetParam().rows) {
            const WindowRow& row = kRows[index];
            SCOPED_TRACE(row.name);
            const std::string window = Open(*p, row);
            ASSERT_FALSE(window.empty()) << "it never showed";
            const auto belongs = [&](const Box& frame) {
                switch (row.centre) {
                case Centre::Program:
                    return !managed || StandsAsOn(frame, bareFrame[row.name]);
                case Centre::WorkArea:
                    return CentredOn(frame, WorkArea(), WorkArea());
                case Centre::Opener:
                    return CentredOn(frame, OpenerFrame(*p, row), WorkArea());
                }
                return false;
            };
            Box client, frame;
            const bool placed = WaitFor(
                [&] {
                    client = ClientOf(window);
                    frame = FrameOf(window);
                    const bool asLarge = !managed || Size(client) == Size(bareClient[row.name]);
                    return asLarge && belongs(frame);
                },
                kPlaceGuardMs);
            if (managed) {
                EXPECT_EQ(Size(client), Size(bareClient[row.name])) << "client " << Text(client);
            }
            EXPECT_TRUE(belongs(frame)) << "frame " << Text(frame) << ", opened from " << Text(OpenerFrame(*p, row))
                                        << ", work area " << Text(WorkArea());
            if (!managed && placed) {
                bareClient[row.name] = client;
                bareFrame[row.name] = frame;
            }
            const desktop_test::SizeHints hints = desktop_test::SizeHintsOf(window);
            if (row.fixed) {
                EXPECT_EQ(hints.minimum, Size(client));
                EXPECT_EQ(hints.maximum, Size(client));
            } else {
                ExpectLimits(row, client, hints);
                // The client's limits, whether a frame comes around it or not.
                if (!managed) {
                    bareHints[row.name] = hints;
                } else {
                    EXPECT_EQ(hints.minimum, bareHints[row.name].minimum);
                    EXPECT_EQ(hints.maximum, bareHints[row.name].maximum);
                }
            }
            if (managed) {
                const std::string actions = PropertyValue(window, "_NET_WM_ALLOWED_ACTIONS");
                EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE") != std::string::npos, !row.fixed) << actions;
            }
            // Sized by its corner as small as it goes: it stops at its minimum.
            if (!row.fixed && (managed || row.grip)) {
                const Box opened = ClientOf(window), openedFrame = FrameOf(window);
                const std::string minimum = Size(Box{0, 0, Number(hints.minimum, 0), Number(hints.minimum, 1)});
                EXPECT_TRUE(DragCorner(window, managed, openedFrame.left + 20, openedFrame.top + 20, minimum))
                    << "dragged to " << Size(ClientOf(window)) << ", its minimum " << minimum;
                // The main window opens the others: as large as it was.
                if (row.opens == Opens::AtStart) {
                    EXPECT_TRUE(
                        DragCorner(window, managed, openedFrame.right - 3, openedFrame.bottom - 3, Size(opened)));
                    EXPECT_EQ(WaitForFrame(window, openedFrame, kPlaceGuardMs), openedFrame);
                }
            }
            ExpectTitleButtons(row, window, managed);
            if (managed)
                ExpectMaximising(row, window);
            Leave(*p, row, window);
        }
        Close(p.get());
        manager.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, FromAFreshFile, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<RowGroup>& info) { return info.param.name; });

// A maximise in one direction (openbox's middle or right click on the
// button) leaves the main window in the normal state: its normal rectangle,
// the one saved, stays the one it had before.
TEST_F(EveryWindow, AMaximiseInOneDirectionLeavesTheMainWindowsNormalRectangle)
{
    if (!WindowManager::Available())
        GTEST_SKIP() << "openbox is needed";
    StartWindowManager();
    const Box normal{170, 241, 1110, 820};
    for (const Direction direction : {Direction::Vertical, Direction::Horizontal}) {
        SCOPED_TRACE(std::string("maximised ") + Name(direction));
        Write("[View]\nDialogRect=" + Text(normal) + "\n");
        auto p = Start();
        ASSERT_TRUE(p);
        ASSERT_EQ(WaitForFrame(mainWindow, normal), normal);
        const char* state =
            direction == Direction::Vertical ? "_NET_WM_STATE_MAXIMIZED_VERT" : "_NET_WM_STATE_MAXIMIZED_HORZ";
        EXPECT_TRUE(MaximiseUntil(mainWindow, direction,
                                  [&] {
                                      return PropertyValue(mainWindow, "_NET_WM_STATE").find(state) !=
                                                 std::string::npos &&
                                             !(FrameOf(mainWindow) == normal);
                                  }))
            << "not maximised: " << Text(FrameOf(mainWindow));
        Close(p.get());
        EXPECT_EQ(SavedValue(ini, "DialogRect").value_or(""), Text(normal));
        EXPECT_EQ(SavedValue(ini, "DialogMode").value_or(""), "Normal");
    }
}

// A dialog that may be maximised and keeps its rectangle while the program
// runs, closed while maximised, opens again where and as large as it was
// in the normal state.
TEST_F(EveryWindow, ADialogClosedMaximisedOpensAgainAtItsNormalRectangle)
{
    if (!WindowManager::Available())
        GTEST_SKIP() << "openbox is needed";
    StartWindowManager();
    Write(kSettings);
    auto p = StartWithData();
    ASSERT_TRUE(p);
    for (const WindowRow& row : kRows) {
        if (!row.maximises || row.keeps != Keeps::WhileRunning)
            continue;
        SCOPED_TRACE(row.name);
        std::string window = Open(*p, row);
        ASSERT_FALSE(window.empty()) << "it never showed";
        // Made narrower than it opened: what it measures of itself on the
        // way out is of that size, not of the screen's.
        const Box opened = ClientOf(window);
        Xdotool({"windowsize", "--sync", window, std::to_string(opened.Width() - 60), std::to_string(opened.Height())});
        ASSERT_TRUE(WaitFor([&] { return ClientOf(window).Width() == opened.Width() - 60; }));
        ASSERT_TRUE(ProgramCaughtUp(window)) << "the program never answered";
        const Box normal = FrameOf(window);
        EXPECT_TRUE(
            MaximiseUntil(window, Direction::Both,
                          [&] {
                              return PropertyValue(window, "_NET_WM_STATE").find("_NET_WM_STATE_MAXIMIZED_HORZ") !=
                                         std::string::npos &&
                                     !(FrameOf(window) == normal);
                          }))
            << "not maximised: " << Text(FrameOf(window));
        Leave(*p, row, window);
        window = Open(*p, row);
        ASSERT_FALSE(window.empty()) << "it never showed again";
        EXPECT_EQ(WaitForFrame(window, normal, kPlaceGuardMs), normal);
        Leave(*p, row, window);
    }
    Close(p.get());
}

// The settings image pictures the option sheet from the sheet's own
// pixels: on a bare server the sheet's window is its client; under openbox
// the picture holds the same client inside a plain border as large as the
// manager's frame, whatever lies over the sheet (the settings image itself
// does) and whatever the manager draws.
TEST_F(EveryWindow, TheSettingsImagePicturesTheOptionSheetFromItsOwnPixels)
{
    if (!WindowManager::Available() || !OnPath("xclip"))
        GTEST_SKIP() << "openbox and xclip are needed";
    const WindowRow& sheetRow = kRows[kOptionSheetRow];
    const WindowRow& imageRow = kRows[kSettingsImageRow];
    // The sonograph's buffer fit, a second after the main window last changed
    // size, is a settings change the sheet shows (its quick save and load
    // come on): without it both pictures are taken of the same settings.
    const std::string settings = std::string(kSettings) + "[Sonograph]\nAutoAdjustBufferSize=No\n";
    QImage bare;
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "on a bare server");
        if (managed)
            StartWindowManager();
        Write(settings);
        auto p = Start();
        ASSERT_TRUE(p);
        const std::string sheet = Open(*p, sheetRow);
        ASSERT_FALSE(sheet.empty());
        const std::string image = Open(*p, imageRow);
        ASSERT_FALSE(image.empty());
        // 画像をコピー(&C): the picture of the pages goes to the clipboard.
        korvex_test::RunProgram("/bin/sh", {"-c", "printf '' | xclip -selection clipboard >/dev/null 2>&1"});
        EXPECT_TRUE(HasKeyboard(image)) << "the settings image does not have the keyboard";
        Xdotool({"key", "--clearmodifiers", "alt+c"});
        std::string png;
        EXPECT_TRUE(WaitFor([&] {
            png = korvex_test::RunProgram("/bin/sh", {"-c", "xclip -o -selection clipboard -t image/png 2>/dev/null"})
                      .out;
            return !png.empty();
        })) << "no picture on the clipboard";
        const QImage picture =
            QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG")
                .convertToFormat(QImage::Format_RGB32);
        const Box client = ClientOf(sheet);
        const std::array<int, 4> e = desktop_test::Extents(sheet);
        Leave(*p, imageRow, image);
        Leave(*p, sheetRow, sheet);
        Close(p.get());
        manager.reset();
        ASSERT_FALSE(picture.isNull());
        // The first page stands first, at the picture's corner.
        if (!managed) {
            ASSERT_EQ(e, (std::array<int, 4>{0, 0, 0, 0}));
            bare = picture.copy(0, 0, client.Width(), client.Height());
            continue;
        }
        ASSERT_GT(e[2], 0) << "no frame";
        ASSERT_EQ(Size(client), Size(Box{0, 0, bare.width(), bare.height()})) << "the sheet's size changed";
        const QImage inside = picture.copy(e[0], e[2], client.Width(), client.Height());
        int differ = 0;
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x)
                differ += inside.pixel(x, y) != bare.pixel(x, y);
        EXPECT_EQ(differ, 0) << "pixels of " << bare.width() << "x" << bare.height() << " differ from the sheet's own";
        for (const QPoint corner : {QPoint(0, 0), QPoint(e[0] + client.Width(), e[2] + client.Height())})
            EXPECT_EQ(picture.pixel(corner) & 0xFFFFFF, 0xF0F0F0u)
                << "the frame at " << corner.x() << "," << corner.y() << " is not a plain border";
    }
}

// A case under openbox, or on a bare server, by its parameter.
bool Managed(bool managed) { return managed; }
bool Managed(const std::tuple<bool, RowGroup>& param) { return std::get<0>(param); }
template <typename Param>
class WithOrWithoutManager : public EveryWindow, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override
    {
        EveryWindow::SetUp();
        if (this->IsSkipped() || !Managed(this->GetParam()))
            return;
        if (!WindowManager::Available())
            GTEST_SKIP() << "openbox is needed";
        StartWindowManager();
    }
};
class EveryWindowComesBack : public WithOrWithoutManager<bool> {};

// Moved (and the windows with a sizing border sized), left, and opened
// again: each comes back where and as large as it was left, in the
// settings file across three starts or while the program runs; a start
// that shows none of them leaves the file's rectangles as they were.
class EachWindowComesBack : public WithOrWithoutManager<std::tuple<bool, RowGroup>> {
protected:
    // The group's rows of the table, in its order.
    std::vector<WindowRow> Rows() const
    {
        std::vector<WindowRow> rows;
        for (const std::size_t i : std::get<1>(GetParam()).rows)
            rows.push_back(kRows[i]);
        return rows;
    }
};

TEST_P(EachWindowComesBack, WhereAndAsLargeAsItWasLeft)
{
    Write(kSettings);
    std::map<std::string, Box> left;
    {
        auto p = StartWithData();
        ASSERT_TRUE(p);
        for (const std::size_t i : std::get<1>(GetParam()).rows) {
            const WindowRow& row = kRows[i];
            SCOPED_TRACE(row.name);
            std::string window = Open(*p, row);
            ASSERT_FALSE(window.empty()) << "it never showed";
            // Each somewhere of its own, off its first place, and on the
            // screen once sized (a window reaching past it comes back inside).
            const Box opened = FrameOf(window);
            const int x = std::min(40 + 45 * static_cast<int>(i), WorkArea().right - opened.Width() - 40);
            const int y = std::min(50 + 25 * static_cast<int>(i), WorkArea().bottom - opened.Height() - 30);
            ASSERT_TRUE(MoveFrame(window, x, y)) << Text(FrameOf(window));
            if (!row.fixed) {
                const Box client = ClientOf(window);
                const int width = client.Width() + (row.width == Side::Fixed ? 0 : 40);
                const int height = client.Height() + (row.height == Side::Fixed ? 0 : 30);
                Xdotool({"windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
                ASSERT_TRUE(WaitFor([&] {
                    return Size(ClientOf(window)) == Size(Box{0, 0, width, height});
                })) << "not sized: "
                    << Text(ClientOf(window));
            }
            left[row.name] = FrameOf(window);
            Leave(*p, row, window);
            if (row.keeps == Keeps::AcrossStarts)
                continue;
            for (int opening = 2; opening <= 3; ++opening) {
                SCOPED_TRACE("opening " + std::to_string(opening));
                window = Open(*p, row);
                ASSERT_FALSE(window.empty()) << "it never showed";
                if (row.keeps == Keeps::WhileRunning) {
                    EXPECT_EQ(WaitForFrame(window, left[row.name], kPlaceGuardMs), left[row.name]);
                } else {
                    EXPECT_TRUE(WaitFor([&] { return CentredOn(FrameOf(window), OpenerFrame(*p, row), WorkArea()); },
                                        kPlaceGuardMs))
                        << Text(FrameOf(window));
                }
                Leave(*p, row, window);
            }
        }
        Close(p.get());
    }
    const std::vector<WindowRow> rows = Rows();
    if (std::none_of(rows.begin(), rows.end(), [](const WindowRow& r) { return r.keeps == Keeps::AcrossStarts; }))
        return;
    std::map<std::string, std::string> saved;
    for (const WindowRow& row : rows)
        if (row.keeps == Keeps::AcrossStarts) {
            saved[row.name] = SavedValue(ini, row.savedAs).value_or("");
            EXPECT_EQ(saved[row.name], Text(left[row.name])) << row.savedAs;
        }
    for (int start = 2; start <= 4; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        auto p = Start();
        ASSERT_TRUE(p);
        for (const WindowRow& row : rows) {
            if (row.keeps != Keeps::AcrossStarts)
                continue;
            SCOPED_TRACE(row.name);
            const std::string window = Open(*p, row);
            ASSERT_FALSE(window.empty()) << "it never showed";
            EXPECT_EQ(WaitForFrame(window, left[row.name], kPlaceGuardMs), left[row.name]);
            Leave(*p, row, window);
        }
        Close(p.get());
        for (const WindowRow& row : rows)
            if (row.keeps == Keeps::AcrossStarts) {
                EXPECT_EQ(SavedValue(ini, row.savedAs).value_or(""), saved[row.name]) << row.savedAs;
            }
    }
    // A start that shows only the main window.
    auto p = Start();
    ASSERT_TRUE(p);
    Close(p.get());
    for (const WindowRow& row : rows)
        if (row.keeps == Keeps::AcrossStarts) {
            EXPECT_EQ(SavedValue(ini, row.savedAs).value_or(""), saved[row.name])
                << "a start alone changed " << row.savedAs;
        }
}

// The other order: the settings image pictures the option sheet while the
// sheet is hidden, showing it for the picture before the manager has framed
// it, and puts its place back. Across three sessions that use the image
// twice and never show the sheet, the sheet's rectangle in the settings file
// stays as the first session left it, and the sheet then shows on it.
TEST_P(EveryWindowComesBack, TheSettingsImageLeavesTheHiddenOptionSheetWhereItWas)
{
    const WindowRow& sheetRow = kRows[kOptionSheetRow];
    const WindowRow& imageRow = kRows[kSettingsImageRow];
    Write(std::string(kSettings) + "[View]\nOptionDlg=No\nOptionDlgRect=366,285,917,760\n");
    Box sheet;
    {
        auto p = Start();
        ASSERT_TRUE(p);
        const std::string window = Open(*p, sheetRow);
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(WaitFor([&] {
            sheet = FrameOf(window);
            return sheet.left == 366 && sheet.top == 285;
        })) << Text(sheet);
        Leave(*p, sheetRow, window);
        Close(p.get());
    }
    ASSERT_EQ(SavedValue(ini, sheetRow.savedAs).value_or(""), Text(sheet));
    for (int session = 1; session <= 3; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        auto p = Start();
        ASSERT_TRUE(p);
        for (int use = 1; use <= 2; ++use) {
            const std::string image = Open(*p, imageRow);
            ASSERT_FALSE(image.empty()) << "use " << use;
            Leave(*p, imageRow, image);
        }
        if (session == 3) {
            const std::string window = Open(*p, sheetRow);
            ASSERT_FALSE(window.empty());
            EXPECT_EQ(WaitForFrame(window, sheet, kPlaceGuardMs), sheet);
            Leave(*p, sheetRow, window);
        }
        Close(p.get());
        EXPECT_EQ(SavedValue(ini, sheetRow.savedAs).value_or(""), Text(sheet));
    }
}

// Without a window manager nothing keeps an owned window above its owner:
// the tool windows a settings file shows at start show before the main
// window, which maps over them. They stand above it once it shows, after a
// click on it, and after a file dialog opened over it is cancelled.
TEST_F(EveryWindow, ToolWindowsStayAboveTheMainWindowWithoutAManager)
{
    // kSettings ends in the accelerators.
    Write(std::string(kSettings) + "FileOpen=Ctrl+O\n[View]\nOptionDlg=Yes\nViewSettingDlg=Yes\nGraphRangeDlg=Yes\n" +
          "LevelMeterDlg=Yes\n");
    std::vector<std::string> shown;
    auto p = StartShowing(5, shown);
    ASSERT_TRUE(p);
    for (const std::string& w : shown)
        if (Words(Xdotool({"getwindowname", w}).out) == Words("Korvex"))
            mainWindow = w;
    ASSERT_FALSE(mainWindow.empty()) << "no main window";
    const auto expectAbove = [&](const char* step) {
        SCOPED_TRACE(step);
        std::vector<std::string> order;
        const auto at = [&](const std::string& w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
        const bool above = WaitFor([&] {
            order = Stacking();
            return std::all_of(shown.begin(), shown.end(),
                               [&](const std::string& w) { return w == mainWindow || at(w) < at(mainWindow); });
        });
        std::string names;
        for (const std::string& w : order)
            if (std::find(shown.begin(), shown.end(), w) != shown.end())
                names += " " + Line(Xdotool({"getwindowname", w}).out) + ",";
        EXPECT_TRUE(above) << "from the top:" << names;
    };
    expectAbove("at start");
    const Box main = ClientOf(mainWindow);
    Xdotool({"mousemove", "--sync", std::to_string(main.left + 4), std::to_string(main.bottom - 4), "click", "1"});
    expectAbove("after a click on the main window");
    PressOnMainWindow("ctrl+o");
    const std::string dialog = NewWindow(*p, shown);
    ASSERT_FALSE(dialog.empty()) << "no file dialog";
    EXPECT_EQ(Stacking().front(), dialog) << "the file dialog is not on top";
    EXPECT_TRUE(Answer(*p, dialog, [] { Xdotool({"key", "--clearmodifiers", "Escape"}); })) << "the dialog stayed";
    expectAbove("after a file dialog was cancelled");
    Close(p.get());
}

// A window manager that starts under the running analyser, one that
// replaces it and the manager going away change no window's size: each
// window shown keeps its client and its size hints (a fixed one its single
// size), the option sheet hidden before the manager came and shown again
// under it, then dragged by a page's background, too. The rectangles saved
// at the close, once the manager has gone, are the frames it last gave the
// windows: the next start under a manager brings each back as large.
TEST_F(EveryWindow, AManagerStartingReplacedAndGoingLeavesEachWindowAsLarge)
{
    if (!WindowManager::Available())
        GTEST_SKIP() << "openbox is needed";
    Write(kSettings);
    auto p = Start();
    ASSERT_TRUE(p);
    std::map<std::string, std::string> window, size;
    std::map<std::string, desktop_test::SizeHints> hints;
    for (const WindowRow& row : kRows) {
        if (row.keeps != Keeps::AcrossStarts)
            continue;
        window[row.name] = Open(*p, row);
        ASSERT_FALSE(window[row.name].empty()) << row.name << " never showed";
        size[row.name] = Size(ClientOf(window[row.name]));
        hints[row.name] = desktop_test::SizeHintsOf(window[row.name]);
    }
    const WindowRow& sheetRow = kRows[kOptionSheetRow];
    Leave(*p, sheetRow, window[sheetRow.name]);
    const auto expectAsLarge = [&](const char* step, bool framed) {
        SCOPED_TRACE(step);
        for (const auto& [name, w] : window) {
            if (name == sheetRow.name && !OnTheScreen(w))
                continue;
            SCOPED_TRACE(name);
            EXPECT_TRUE(WaitFor([&] { return (desktop_test::Extents(w)[2] > 0) == framed; })) << "framed: " << !framed;
            EXPECT_TRUE(WaitFor([&] { return Size(ClientOf(w)) == size[name]; }, kPlaceGuardMs))
                << Size(ClientOf(w)) << ", was " << size[name];
            const desktop_test::SizeHints now = desktop_test::SizeHintsOf(w);
            EXPECT_EQ(now.minimum, hints[name].minimum);
            EXPECT_EQ(now.maximum, hints[name].maximum);
        }
    };
    StartWindowManager();
    expectAsLarge("a manager started", true);
    window[sheetRow.name] = Open(*p, sheetRow);
    ASSERT_FALSE(window[sheetRow.name].empty()) << "the option sheet never showed";
    expectAsLarge("the option sheet shown under it", true);
    // Dragged by its page's background, left of the page's lowest controls.
    const std::string sheet = window[sheetRow.name];
    const Box before = FrameOf(sheet), client = ClientOf(sheet);
    const int x = client.left + 12, y = client.bottom - 50;
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "mousedown", "1"});
    Xdotool({"mousemove", "--sync", std::to_string(x + 20), std::to_string(y + 10), "mousemove", "--sync",
             std::to_string(x + 40), std::to_string(y + 20), "mouseup", "1"});
    EXPECT_TRUE(WaitFor([&] { return FrameOf(sheet).left == before.left + 40; }, kPlaceGuardMs))
        << "not dragged: " << Text(FrameOf(sheet)) << " from " << Text(before);
    expectAsLarge("the option sheet dragged", true);
    manager = std::make_unique<WindowManager>();
    ASSERT_TRUE(manager->Running());
    expectAsLarge("a manager replaced it", true);
    std::map<std::string, Box> framed;
    for (const auto& [name, w] : window)
        framed[name] = FrameOf(w);
    manager.reset();
    expectAsLarge("the manager went", false);
    Close(p.get());
    for (const WindowRow& row : kRows) {
        if (row.keeps != Keeps::AcrossStarts)
            continue;
        EXPECT_EQ(SavedValue(ini, row.savedAs).value_or(""), Text(framed[row.name])) << row.name;
    }
    // Each comes back shown, as it was left.
    StartWindowManager();
    std::vector<std::string> shown;
    auto again = StartShowing(window.size(), shown);
    ASSERT_TRUE(again);
    for (const std::string& w : shown)
        if (Words(Xdotool({"getwindowname", w}).out) == Words("Korvex"))
            mainWindow = w;
    for (const WindowRow& row : kRows) {
        if (row.keeps != Keeps::AcrossStarts)
            continue;
        SCOPED_TRACE(row.name);
        const std::string shownAgain = Open(*again, row);
        ASSERT_FALSE(shownAgain.empty()) << "it never showed";
        EXPECT_EQ(Size(ClientOf(shownAgain)), size[row.name])
            << row.savedAs << "=" << SavedValue(ini, row.savedAs).value_or("");
    }
    Close(again.get());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, EveryWindowComesBack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });
INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, EachWindowComesBack,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kGroups)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, RowGroup>>& info) {
                             return std::string(std::get<0>(info.param) ? "UnderOpenbox_" : "WithoutWindowManager_") +
                                    std::get<1>(info.param).name;
                         });

} // namespace
