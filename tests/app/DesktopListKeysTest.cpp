// A drop-down list of the running program, dropped by a click or by its key,
// keeps the keys a person sends it while it is open: Esc closes the list
// and nothing more, Return takes the highlighted entry and presses no
// button, and a key that closed the list and is held down keeps its repeats
// there. Real keys through the X server, each sent once.
#include "DesktopFixture.h"
#include "ProgramCaughtUp.h"
#include "WindowManager.h"
#include "tests/support/SineWav.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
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
// An area of a window, its corner the window's.
struct Area {
    int x, y, width, height;
};
// A list of the file dialogs (the toolkit's own, 636x412): where a click
// drops it, and the text of its closed box.
struct FileDialogList {
    const char* name;
    Point click;
    Area text;
};
constexpr FileDialogList kTypeList{"ファイルの種類", {320, 388}, {112, 382, 250, 13}};
constexpr FileDialogList kFolderList{"アドレス", {280, 22}, {112, 14, 250, 16}};

enum class Manager { None, Openbox };

const char* NameOf(Manager m) { return m == Manager::Openbox ? "UnderOpenbox" : "WithoutWindowManager"; }
void PrintTo(Manager m, std::ostream* os) { *os << NameOf(m); }

class DesktopListKeys : public Desktop {
protected:
    void TearDown() override
    {
        manager.reset();
        Desktop::TearDown();
    }
    // openbox on the fixture's X server until the test ends, when asked;
    // the test is skipped without it.
    void StartUnder(Manager m)
    {
        if (m == Manager::None || IsSkipped())
            return;
        if (!WindowManager::Available())
            GTEST_SKIP() << "no openbox";
        manager = std::make_unique<WindowManager>();
    }
    static void Click(const std::string& window, Point at)
    {
        Xdotool({"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }
    std::string Settings() const
    {
        std::ifstream in(ini, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The pixels of an area of the window as the server shows them.
    static std::string Picture(const std::string& window, Area a)
    {
        return korvex_test::RunProgram("/bin/sh",
                                       {"-c", "xwd -silent -id " + window + " | xwdtopnm 2>/dev/null | pamcut " +
                                                  std::to_string(a.x) + " " + std::to_string(a.y) + " " +
                                                  std::to_string(a.width) + " " + std::to_string(a.height)})
            .out;
    }
    // The program's windows with their titles, for a failure's message.
    static std::string Titles(const platform::Process& p)
    {
        std::string out;
        for (const std::string& w : Windows(p))
            out += " " + w + " <" + Line(Xdotool({"getwindowname", w}).out) + ">";
        return out;
    }
    // The pointer off every window, so that no box shows it hovering.
    static void PointerAway() { Xdotool({"mousemove", "0", "0"}); }
    // The area once the program has drawn it anew (a list closed over it, the
    // pointer left it). The server leaves a closed list's pixels on the box
    // until the program draws it, and on a busy machine two pictures in a
    // row were both taken before that.
    static std::string Settled(const std::string& window, Area a)
    {
        EXPECT_TRUE(desktop_test::ProgramTurnedOver(window)) << "the program never answered";
        std::string last = Picture(window, a), now;
        WaitFor([&] {
            now = Picture(window, a);
            return std::exchange(last, now) == now;
        });
        return now;
    }
    // The analyser on a.wav in a folder of its own, which its file dialogs
    // open in; the folder holds a file of another type too.
    std::unique_ptr<platform::Process> StartOnData(const std::string& settings = {})
    {
        data = Folder().string() + "/data";
        std::filesystem::create_directory(data);
        EXPECT_TRUE(korvex_test::WriteSineWav(data + "/a.wav", 1, 8000, 800));
        std::ofstream(data + "/b.txt") << "not a sound\n";
        Write(settings + "[System]\nFileDialogLastVisited=" + data + "/\n");
        auto p = Start({data + "/a.wav"});
        if (p) {
            EXPECT_TRUE(WaitForOutput(*p, "tab 2 a")) << p->Errors();
        }
        return p;
    }
    // Nothing was opened, made or written: no tab after a.wav's, no file of the name typed.
    void NothingOpenedOrWritten(const korvex_test::ProgramRun& run) const
    {
        EXPECT_EQ(run.out.find("tab 3"), std::string::npos) << "a file was opened or a signal made:\n" << run.out;
        for (const std::string& written : {data + "/zz.wav", Folder().string() + "/zz.wav"})
            EXPECT_FALSE(app_test::Exists(written)) << written;
    }

    std::unique_ptr<WindowManager> manager;
    std::string data;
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
    // The highlight moved first: an Esc that took it would show in the next drop.
    Xdotool({"key", "Down"});
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(Shows(*p, {mainWindow}, false)) << "Esc left the list open, or closed the analyser";
    // Ctrl+Tab and Ctrl+Shift+Tab are the dropped list's too: no data tab
    // switches under it, and the Esc after them closes the list alone.
    Click(mainWindow, kFftList);
    ASSERT_TRUE(Shows(*p, {mainWindow}, true)) << "the click dropped no list";
    Xdotool({"key", "Down"});
    Xdotool({"key", "ctrl+Tab"});
    Xdotool({"key", "ctrl+shift+Tab"});
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(Shows(*p, {mainWindow}, false)) << "the keys closed the analyser";
    // The analyser writes its settings file in its own time: wait for it.
    EXPECT_TRUE(WaitFor([&] { return Settings().find("FFTLine=") != std::string::npos; }));
    EXPECT_NE(Settings().find("FFTLine=2048"), std::string::npos) << "a key took an entry:\n" << Settings();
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
    // An Esc that took the entry highlighted would make the wave after it.
    Xdotool({"key", "Down"});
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

// The file dialogs are the toolkit's own, and their lists keep their keys as
// the program's do. In 開く and 名前を付けて保存, each of the type and folder
// lists, dropped by a click or by Alt+Down, with its highlight moved: Esc
// closes the list alone and takes nothing, so that Esc, Esc closes the dialog
// and the analyser runs on; Ctrl+Tab stays with the list; Return takes the
// entry, and nothing is opened or written. On a bare server and under a
// window manager, which frames the dialog and hands the keyboard on its own.
// The name typed makes a Return that reached the dialog open or write a file;
// the open dialog's name completes to the file in a list of its own.
struct FileDialog {
    const char* title;
    const char* key;
    const char* typed;
    bool completes;
};
constexpr FileDialog kOpenDialog{"開く", "ctrl+o", "a.wav", true};
constexpr FileDialog kSaveDialog{"名前を付けて保存", "ctrl+s", "zz", false};

enum class Dialog { Open, Save };
enum class ListOf { Types, Folders };
using FileDialogRow = std::tuple<Manager, Dialog, ListOf>;
void PrintTo(Dialog d, std::ostream* os) { *os << (d == Dialog::Open ? "open" : "save"); }
void PrintTo(ListOf l, std::ostream* os) { *os << (l == ListOf::Types ? "types" : "folders"); }

class FileDialogsList : public DesktopListKeys, public ::testing::WithParamInterface<FileDialogRow> {
protected:
    void SetUp() override
    {
        DesktopListKeys::SetUp();
        StartUnder(std::get<0>(GetParam()));
    }
};

TEST_P(FileDialogsList, KeepsItsKeys)
{
    const auto [under, which, listOf] = GetParam();
    const FileDialog& d = which == Dialog::Open ? kOpenDialog : kSaveDialog;
    const FileDialogList& list = listOf == ListOf::Types ? kTypeList : kFolderList;
    auto p = StartOnData();
    ASSERT_TRUE(p);
    enum class Taken { No, Yes };
    const struct {
        const char* what;
        bool click; // else Alt+Down
        std::vector<std::string> keys;
        bool dialogStays;
        Taken taken;
    } rows[] = {
        {"Esc after a click", true, {"Down", "Escape"}, true, Taken::No},
        {"Ctrl+Tab, Ctrl+Shift+Tab, Esc", false, {"Down", "ctrl+Tab", "ctrl+shift+Tab", "Escape"}, true, Taken::No},
        {"Return", false, {"Down", "Return"}, true, Taken::Yes},
        {"Esc, Esc", false, {"Escape", "Escape"}, false, Taken::Yes},
    };
    PressOnMainWindow(d.key);
    const std::string dialog = ShownWindow(*p, d.title);
    ASSERT_FALSE(dialog.empty()) << "no dialog " << d.title;
    ASSERT_TRUE(HasKeyboard(dialog));
    Xdotool({"type", d.typed});
    if (d.completes) {
        ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, true)) << "no completion:" << Titles(*p);
        Xdotool({"key", "Escape"});
        ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, false)) << "the completion stayed:" << Titles(*p);
    }
    // The list given the keyboard, its box as it shows the entry chosen. The
    // pointer leaves the dropped list, so that the box, closed, shows no hover.
    Click(dialog, list.click);
    ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, true)) << "the click dropped no list:" << Titles(*p);
    PointerAway();
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, false)) << "Esc left the list open, or closed the dialog";
    const std::string chosen = Settled(dialog, list.text);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.click)
            Click(dialog, list.click);
        else
            Xdotool({"key", "--clearmodifiers", "alt+Down"});
        ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, true)) << "no list dropped";
        PointerAway();
        for (const std::string& key : row.keys)
            Xdotool({"key", "--clearmodifiers", key});
        if (!row.dialogStays) {
            ASSERT_TRUE(Shows(*p, {mainWindow}, false)) << "the list or the dialog stayed";
            ASSERT_TRUE(HasKeyboard(mainWindow)) << "the analyser did not run on";
            continue;
        }
        ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, false)) << "the list stayed, or the dialog went";
        if (row.taken == Taken::No)
            EXPECT_EQ(Settled(dialog, list.text), chosen) << "the keys took an entry";
        else
            EXPECT_TRUE(WaitFor([&] { return Picture(dialog, list.text) != chosen; })) << "nothing was taken";
    }
    EXPECT_EQ(p->Wait(0), WAIT_TIMEOUT) << "the analyser ended" << p->Errors();
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
    NothingOpenedOrWritten(run);
}

std::string FileDialogRowName(const ::testing::TestParamInfo<FileDialogRow>& info)
{
    const auto [under, which, listOf] = info.param;
    return std::string(which == Dialog::Open ? "Open" : "Save") +
           (listOf == ListOf::Types ? "TypeList" : "FolderList") + NameOf(under);
}

INSTANTIATE_TEST_SUITE_P(BothDialogsBothLists, FileDialogsList,
                         ::testing::Combine(::testing::Values(Manager::None, Manager::Openbox),
                                            ::testing::Values(Dialog::Open, Dialog::Save),
                                            ::testing::Values(ListOf::Types, ListOf::Folders)),
                         FileDialogRowName);

// A key held down as a person holds one, well past the X server's repeat
// delay (660 ms), so that the server repeats it some twenty times: each
// repeat a release and a press. The hold is the input itself, not a wait.
constexpr std::chrono::milliseconds kHold{1500};
constexpr int kHoldPairs = 10;

// Whether the X server repeats the key of that code while it is held down;
// without that a row of held keys would try nothing.
bool ServerRepeats(unsigned keycode)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool on = false;
    if (!xcb_connection_has_error(c)) {
        xcb_get_keyboard_control_reply_t* r = xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr);
        on = r && r->global_auto_repeat == XCB_AUTO_REPEAT_MODE_ON &&
             (r->auto_repeats[keycode / 8] & (1u << (keycode % 8))) != 0;
        std::free(r);
    }
    xcb_disconnect(c);
    return on;
}

// A list of the program and the window that holds it: the main window's own
// (no key opens it) or one a key on the main window shows. The list is
// dropped by a click, or by Alt+Down once a label's mnemonic gave it the
// keyboard.
struct ListPlace {
    const char* name;
    const char* settings;
    const char* opens; // the key that shows the window; none: the main window
    const char* title;
    const char* typed; // into the window before the list drops: a name Return would save under
    const char* focuses;
    std::optional<Point> click;
};
const ListPlace kOpenDialogsTypeList{"OpenDialogsTypeList", "", "ctrl+o", "開く", nullptr, nullptr, kTypeList.click};
const ListPlace kSaveDialogsTypeList{"SaveDialogsTypeList", "", "ctrl+s", "名前を付けて保存", "zz", nullptr,
                                     kTypeList.click};
const ListPlace kSettingsBarsFftList{"SettingsBarsFftList", "", nullptr, nullptr, nullptr, nullptr, kFftList};
const ListPlace kTestSignalsTypeList{"TestSignalsTypeList",
                                     "[Accelerator]\nToolSineWave=Ctrl+Shift+S\n",
                                     "ctrl+shift+s",
                                     "録音データ作成",
                                     nullptr,
                                     "alt+t",
                                     std::nullopt};
const ListPlace kOptionSheetsChannelList{
    "OptionSheetsChannelList", "[Accelerator]\nViewOption=F4\n", "F4", "オプション", nullptr, "alt+n", std::nullopt};

// A key held in a list: its name for xdotool, and its code on the server.
struct HeldKey {
    const char* name;
    unsigned code;
};
constexpr HeldKey kEscape{"Escape", 9}, kReturn{"Return", 36};

struct HeldRow {
    const ListPlace* place;
    HeldKey key;
};
void PrintTo(const HeldRow& r, std::ostream* os) { *os << r.key.name << " in " << r.place->name; }

// Esc where the window under the list would close; Return where it would
// open a file, write one or make a signal.
const HeldRow kHeldRows[] = {
    {&kOpenDialogsTypeList, kEscape}, {&kSaveDialogsTypeList, kReturn}, {&kSettingsBarsFftList, kEscape},
    {&kTestSignalsTypeList, kEscape}, {&kTestSignalsTypeList, kReturn}, {&kOptionSheetsChannelList, kEscape},
};

class KeyHeldInAList : public DesktopListKeys, public ::testing::WithParamInterface<std::tuple<Manager, HeldRow>> {
protected:
    void SetUp() override
    {
        DesktopListKeys::SetUp();
        StartUnder(std::get<0>(GetParam()));
    }
    // Waits until the program shows the windows with the list dropped (or
    // closed), or one of them went, or the program: a repeat that reached the
    // window under the list closes it, and there is no waiting for it to come
    // back. (xdotool lists nothing when a window goes while it looks.)
    static testing::AssertionResult Shows(platform::Process& p, const std::vector<std::string>& windows, bool listToo)
    {
        std::vector<std::string> now;
        const auto allThere = [&] {
            return std::all_of(windows.begin(), windows.end(),
                               [&](const std::string& w) { return std::find(now.begin(), now.end(), w) != now.end(); });
        };
        WaitFor([&] {
            now = Windows(p);
            if (now.empty())
                return p.Wait(0) == WAIT_OBJECT_0;
            return !allThere() || now.size() == windows.size() + (listToo ? 1 : 0);
        });
        if (allThere() && now.size() == windows.size() + (listToo ? 1 : 0))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << (allThere() ? "the list did not " : "a window went, the list did not ")
                                           << (listToo ? "drop" : "close") << ":" << Titles(p) << p.Errors();
    }
    static void Hold(const HeldKey& key)
    {
        Xdotool({"keydown", key.name});
        std::this_thread::sleep_for(kHold);
        Xdotool({"keyup", key.name});
    }
};

// Each of ten holds drops the list and closes it, and its repeats change
// nothing: the window stays, nothing is opened, made or written, the
// analyser runs on. Then the list, dropped once more, shows that the window
// read every repeat and is there; one Esc closes the list and one more the
// window: a key pressed anew is the window's again.
TEST_P(KeyHeldInAList, ClosesTheListAloneAndItsRepeatsChangeNothing)
{
    const HeldRow row = std::get<1>(GetParam());
    const ListPlace& place = *row.place;
    ASSERT_TRUE(ServerRepeats(row.key.code)) << "the X server does not repeat " << row.key.name;
    auto p = StartOnData(place.settings);
    ASSERT_TRUE(p);
    std::string window = mainWindow;
    if (place.opens) {
        PressOnMainWindow(place.opens);
        window = ShownWindow(*p, place.title);
        ASSERT_FALSE(window.empty()) << "no window " << place.title << ":" << Titles(*p);
        ASSERT_TRUE(HasKeyboard(window));
    }
    if (place.typed)
        Xdotool({"type", place.typed});
    if (place.focuses)
        Xdotool({"key", "--clearmodifiers", place.focuses});
    const std::vector<std::string> shown =
        window == mainWindow ? std::vector<std::string>{mainWindow} : std::vector<std::string>{mainWindow, window};
    const auto drop = [&] {
        if (place.click)
            Click(window, *place.click);
        else
            Xdotool({"key", "--clearmodifiers", "alt+Down"});
        return Shows(*p, shown, true);
    };
    for (int hold = 1; hold <= kHoldPairs; ++hold) {
        SCOPED_TRACE("hold " + std::to_string(hold));
        ASSERT_TRUE(drop()) << "before the hold";
        Hold(row.key);
        ASSERT_TRUE(Shows(*p, shown, false)) << "after the hold";
    }
    ASSERT_TRUE(drop()) << "after the last hold";
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(Shows(*p, shown, false)) << "after an Esc in the list";
    Xdotool({"key", "Escape"});
    korvex_test::ProgramRun run;
    if (window == mainWindow) {
        run = korvex_test::FinishProgram(p.get()); // the analyser's window closed: it ends
    } else {
        ASSERT_TRUE(Shows(*p, {mainWindow}, false)) << "one more Esc left the window:" << Titles(*p);
        ASSERT_TRUE(HasKeyboard(mainWindow)) << "the analyser did not run on";
        EXPECT_EQ(p->Wait(0), WAIT_TIMEOUT) << "the analyser ended" << p->Errors();
        run = Close(p.get());
    }
    EXPECT_EQ(run.code, 0) << run.err;
    NothingOpenedOrWritten(run);
}

std::string HeldRowName(const ::testing::TestParamInfo<std::tuple<Manager, HeldRow>>& info)
{
    const auto [under, row] = info.param;
    return std::string(row.key.name) + "In" + row.place->name + NameOf(under);
}

INSTANTIATE_TEST_SUITE_P(EscAndReturnInTheLists, KeyHeldInAList,
                         ::testing::Combine(::testing::Values(Manager::None, Manager::Openbox),
                                            ::testing::ValuesIn(kHeldRows)),
                         HeldRowName);

// The save dialog's own question whether to replace a file takes Esc alone
// and gives the keyboard back to the dialog, whose Esc closes it with the
// analyser running on (on a bare server, the pointer off the windows).
TEST_F(DesktopListKeys, EscClosesTheReplaceQuestionAloneAndThenTheSaveDialog)
{
    const std::string wav = Folder().string() + "/a.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 800));
    auto p = Start({wav});
    ASSERT_TRUE(p);
    ASSERT_TRUE(WaitForOutput(*p, "tab 2 a")) << p->Errors();
    PointerAway();
    PressOnMainWindow("ctrl+s");
    const std::string dialog = ShownWindow(*p, "名前を付けて保存");
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    ASSERT_TRUE(HasKeyboard(dialog));
    // The name proposed is the file's own.
    Xdotool({"key", "Return"});
    const std::string question = NewWindow(*p, {mainWindow, dialog});
    ASSERT_FALSE(question.empty()) << "no replace question";
    ASSERT_TRUE(HasKeyboard(question));
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(Shows(*p, {mainWindow, dialog}, false))
        << "Esc closed the save dialog with the question:" << Titles(*p);
    ASSERT_TRUE(HasKeyboard(dialog));
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(Shows(*p, {mainWindow}, false)) << "the save dialog stayed";
    ASSERT_TRUE(HasKeyboard(mainWindow)) << "the analyser did not run on";
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
}

// F4 and Esc sent at once: the option sheet F4 shows takes the Esc and goes
// again; the analyser behind it stays, with a window manager or none.
class OptionSheetsKey : public DesktopListKeys, public ::testing::WithParamInterface<Manager> {
protected:
    void SetUp() override
    {
        DesktopListKeys::SetUp();
        StartUnder(GetParam());
    }
};

TEST_P(OptionSheetsKey, AKeyTypedWithItIsTheSheets)
{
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

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, OptionSheetsKey,
                         ::testing::Values(Manager::None, Manager::Openbox),
                         [](const ::testing::TestParamInfo<Manager>& info) { return NameOf(info.param); });

} // namespace
