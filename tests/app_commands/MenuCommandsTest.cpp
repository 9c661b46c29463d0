// The main window's menu commands on the real window made from the program's
// resources: every item of the menu is taken, and the commands that act here
// (files, the frequency export, display ranges, modes, sound tools, help)
// do what they say. Programs the commands would start are only recorded.
#include "tests/mainwin/MainWindowFixture.h"

#include "MainWindow/Graphs/DisplayRangeText.h"
#include "Tools/AboutDlg.h"
#include "Tools/SequentialRecordingDlg.h"
#include "common/GenericUtility/Utf8.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "platform/core/Numbers.h"
#include "platform/core/Resource.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menu.h"
#include "tests/support/MainWindowRun.h"
#include "tests/support/SineWav.h"
#include "ui/WindowUtility/ClipboardText.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace {

using namespace mainwin_test;
using Argv = std::vector<std::string>;

// Fixture for the tests below. While it is set up, each file dialog takes its reply from a queue
// instead of appearing, and programs are noted rather than run once a test has called FakePrograms
// on its window. Tests fill `answers` and `installed` beforehand, send commands, then compare
// `requests` and `started` with what they expected.
class MenuCommands : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The base goes up first here and comes down last in TearDown, so the hooks below exist
        // only while the base fixture does.
        MainWindowFixture::SetUp();
        setenv("KORVEX_VIRTUAL_SOUND_OUT", (Folder() / "played.wav").c_str(), 1);
        // Replies are used up from the front, one for each dialog. An empty queue gives no value,
        // which the commands take as a cancelled dialog, so a test that expects no file choice can
        // leave `answers` alone.
        platform::ui::SetFileDialogChooser([this](const platform::ui::FileDialogRequest& r) {
            requests.push_back(r);
            std::optional<std::vector<std::string>> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.erase(answers.begin());
            }
            return answer;
        });
    }
    void TearDown() override
    {
        // The chooser captured `this`, and the fixture object goes away after its test. Left
        // installed, it would write into a dead object at the next file dialog.
        platform::ui::SetFileDialogChooser({});
        unsetenv("KORVEX_VIRTUAL_SOUND_OUT");
        MainWindowFixture::TearDown();
    }

    // Programs are recorded; only those named in `installed` start.
    void FakePrograms(CTonvistaDlg& dlg)
    {
        // The attempt is noted before the result is decided, so `started` also holds programs that
        // failed to start and its size counts tries. The hook belongs to one window, hence each
        // new window needs its own call.
        dlg.GetCommandsPart().startProgram = [this](const Argv& argv) {
            started.push_back(argv);
            return installed.count(argv[0]) > 0;
        };
    }

    // Every command of a menu template, submenus included.
    static void MenuIds(const std::vector<platform::ui::MenuItemTemplate>& items, std::set<UINT>& ids)
    {
        // An item with children adds only what is below it, never its own id, and an item with id
        // 0 is no command. The set merges an id that appears in several places, so its size counts
        // distinct commands.
        for (const platform::ui::MenuItemTemplate& item : items) {
            MenuIds(item.children, ids);
            if (item.id != 0 && item.children.empty())
                ids.insert(item.id);
        }
    }

    // Runs the window's events until done() holds; a guard against hangs,
    // not a time limit on the result.
    static bool PumpUntil(const std::function<bool()>& done) { return korvex_test::PumpUntil(done); }

    std::string LoadMessage(UINT id) const
    {
        // The resource text is UTF-8 while `messages` holds wide strings, so callers convert with
        // Utf8ToWide before comparing.
        std::string text;
        platform::LoadString(id, text);
        return text;
    }

    // One entry for each coming dialog: the chosen paths, or nullopt for a dialog that is
    // cancelled although later ones get an answer.
    std::vector<std::optional<std::vector<std::string>>> answers;
    std::vector<platform::ui::FileDialogRequest> requests;
    std::vector<Argv> started;
    // Names as they stand in argv[0]; a program not listed here fails to start.
    std::set<std::string> installed;
};

// One frequency bin of the export: the first two columns of a line, the only ones the tests use.
struct Row {
    double frequency, amplitude;
};

// The export's rows after its header line, as numbers.
std::vector<Row> ReadExport(const std::string& path)
{
    // getline splits at '\n' alone, so a line written with CRLF keeps its '\r', which the trimming
    // below removes from the last field.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line); // header
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        // Five fields are parsed although two are kept, so an unreadable number in the other
        // columns fails the test too.
        double values[5] = {};
        std::istringstream fields(line);
        std::string field;
        for (double& v : values) {
            std::getline(fields, field, ',');
            while (!field.empty() && (field.back() == '\r' || field.back() == ' '))
                field.pop_back();
            // A field of nothing but blanks gives npos. The test for it must come before substr,
            // which would throw for that position.
            const std::size_t at = field.find_first_not_of(' ');
            EXPECT_TRUE(at != std::string::npos && platform::ParseDoubleC(field.substr(at), v)) << line;
        }
        rows.push_back({values[0], values[1]});
    }
    return rows;
}

// The bins of a transform are evenly spaced, so the first two rows are enough. With fewer than two
// rows the result is 0, and callers that divide by it check the row count first.
double Spacing(const std::vector<Row>& rows) { return rows.size() > 1 ? rows[1].frequency - rows[0].frequency : 0; }

// Needs at least one row, since front() of an empty vector is undefined; the tests assert the size
// before calling. Of equal amplitudes the lowest frequency wins, because only a larger one
// replaces the peak.
double PeakFrequency(const std::vector<Row>& rows)
{
    const Row* peak = &rows.front();
    for (const Row& r : rows)
        if (r.amplitude > peak->amplitude)
            peak = &r;
    return peak->frequency;
}

TEST_F(MenuCommands, EveryItemOfTheMenuIsTakenAndCancelledDialogsChangeNothing)
{
    // The tool dialogs the commands open are cancelled at once.
    const auto cancel = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    // The arguments are the body run on the open window, the startup file list and the handler for
    // dialogs opened meanwhile. The result is kept and checked afterwards, because a body that
    // never ran would otherwise pass without testing anything.
    const bool ran = korvex_test::RunMainWindow(
        [&](CTonvistaDlg& dlg) {
            FakePrograms(dlg);
            // A page that does not exist makes both help commands fail, which the message counts
            // at the end rely on.
            dlg.GetCommandsPart().helpFile = Folder().string() + "/no-help.html";
            const platform::ui::MenuTemplate* menu = platform::ui::GetResources()->FindMenu(102);
            ASSERT_NE(menu, nullptr);
            std::set<UINT> ids;
            MenuIds(menu->items, ids);
            // 41 commands less the dialog's cancel (no item), the exit item, ten recent files.
            ASSERT_EQ(ids.size(), 40u + 1 + 10);
            // Taken before the menu commands: the sound commands, the modes, the
            // option sheet, the imports, exit.
            const std::set<UINT> earlier{33003, 33004, 33105, 33106, 33107, 33201, 33301,
                                         33302, 33303, 33304, 33305, 33306, 57665};
            // Checked against the menu itself, so that a wrong id in this list shows up as a
            // failure instead of silently excusing nothing.
            for (UINT id : earlier)
                EXPECT_TRUE(ids.count(id)) << id;
            // The set is ordered, so the commands run by ascending id, all on the same window;
            // each must leave it fit for the next.
            for (UINT id : ids) {
                if (!earlier.count(id)) {
                    EXPECT_TRUE(dlg.OnMenuCommand(id)) << id;
                }
            }
            // An id that no command has must be reported as not taken, otherwise the loop above
            // would prove nothing.
            EXPECT_FALSE(dlg.OnMenuCommand(33999));
            // Open, Save As, Save-and-open and the export asked for a file,
            // got none and did nothing.
            EXPECT_EQ(requests.size(), 4u);
            EXPECT_EQ(dlg.GetTabPart().GetTabCount(), 2);
        },
        {}, cancel);
    EXPECT_TRUE(ran);
    // The sound tools found nothing to start, and neither help could open:
    // each said so once.
    const auto count = [&](UINT id) {
        return std::count(messages.begin(), messages.end(), GenericUtility::Utf8ToWide(LoadMessage(id)));
    };
    // Nothing is in `installed`, so each of the three sound tools (33405 to 33407) runs out of
    // candidates and gives message 27 once. Messages 18 and 19 come from the two help commands.
    EXPECT_EQ(count(27), 3);
    EXPECT_EQ(count(18), 1);
    EXPECT_EQ(count(19), 1);
}

// The ids 33105 to 33107 stand for modes 2 to 4, and mode 0 means none is on. Pressing the current
// mode's item again returns to 0; pressing another item switches straight over.
TEST_F(MenuCommands, OperationModesToggleAndOnlyTheCurrentOneIsChecked)
{
    struct Case {
        std::vector<UINT> presses;
        int mode;
    };
    // The last case passes through modes 4, 3 and 0: 33107 turns on 4, the first 33106 replaces it
    // with 3, and the second 33106 turns that off.
    const Case cases[] = {
        {{33105}, 2}, {{33105, 33105}, 0}, {{33105, 33106}, 3}, {{33107}, 4}, {{33107, 33106, 33106}, 0},
    };
    Run([&](CTonvistaDlg& dlg) {
        EXPECT_EQ(dlg.GetOperationMode(), 0);
        CMenu& menu = dlg.GetMenuPart().GetMenu();
        for (const Case& c : cases) {
            // All cases share one window, so the mode left by the previous one is switched off by
            // pressing its own item: mode 3 gives 3 - 2 + 33105 = 33106.
            while (dlg.GetOperationMode() != 0)
                dlg.SendMessage(WM_COMMAND, static_cast<WPARAM>(dlg.GetOperationMode() - 2 + 33105));
            for (UINT id : c.presses)
                dlg.SendMessage(WM_COMMAND, id);
            EXPECT_EQ(dlg.GetOperationMode(), c.mode) << c.presses.size();
            // The same mapping backwards: 33106 must be checked only in mode 3. In mode 0 no id
            // matches, since the smallest result is 2, so all three must be unchecked.
            for (UINT id : {33105u, 33106u, 33107u})
                EXPECT_EQ((menu.GetMenuState(id) & MF_CHECKED) != 0, c.mode == static_cast<int>(id - 33105 + 2)) << id;
        }
    });
}

TEST_F(MenuCommands, SoundToolsStartTheFirstProgramThatExistsOrSayOnceThatNoneDid)
{
    struct Case {
        const char* what;
        UINT id;
        std::set<std::string> installed;
        std::size_t tries;
        bool message;
    };
    // `tries` shows the order of candidates. The settings program is the third choice for 33407
    // but the first for 33405, where it wins even with pavucontrol installed. With nothing
    // installed all three candidates are tried before the message.
    const Case cases[] = {
        {"mixer there", 33406, {"pavucontrol"}, 1, false},
        {"only the desktop's settings", 33407, {"gnome-control-center"}, 3, false},
        {"desktop's settings first", 33405, {"gnome-control-center", "pavucontrol"}, 1, false},
        {"nothing", 33406, {}, 3, true},
    };
    for (const Case& c : cases) {
        // The lists belong to the fixture and would carry over from the previous case, upsetting
        // the counts.
        messages.clear();
        started.clear();
        installed = c.installed;
        Run([&](CTonvistaDlg& dlg) {
            FakePrograms(dlg);
            dlg.SendMessage(WM_COMMAND, c.id);
        });
        EXPECT_EQ(started.size(), c.tries) << c.what;
        // The search ends at the first success, so the last entry must be the installed program
        // and any before it are failed tries.
        if (!started.empty() && !c.message) {
            EXPECT_TRUE(c.installed.count(started.back()[0])) << c.what;
        }
        EXPECT_EQ(messages.size(), c.message ? 1u : 0u) << c.what;
    }
}

// Help, the latest help page and the About box's link all open the help that
// ships beside the program: no other help exists.
TEST_F(MenuCommands, HelpCommandsAndTheAboutBoxOpenTheShippedPageInTheDesktopsBrowser)
{
    const std::string page = Folder().string() + "/index.html";
    // The temporary stream is closed at the end of the statement, so the page is on disk before
    // any window looks for it.
    std::ofstream(page) << "<html></html>";
    constexpr UINT kAboutLink = 1; // stands for the About command, whose box's link is clicked
    struct Case {
        const char* what;
        UINT id;
        std::string helpFile;
        bool browser;
        std::size_t starts;
        UINT message; // 0: none
    };
    // The start counts show the order of the checks: a missing page is noticed before any program
    // is tried (0 starts), while a missing browser is noticed only by trying it (1 start). Message
    // 18 belongs to help and the About link, 19 to the latest page.
    const Case cases[] = {
        {"help", 57670, page, true, 1, 0},
        {"help, page missing", 57670, page + ".gone", true, 0, 18},
        {"help, no browser", 57670, page, false, 1, 18},
        {"latest page", 33500, page, true, 1, 0},
        {"latest page missing", 33500, page + ".gone", true, 0, 19},
        {"latest page, no browser", 33500, page, false, 1, 19},
        {"About box link", kAboutLink, page, true, 1, 0},
        {"About box link, page missing", kAboutLink, page + ".gone", true, 0, 18},
    };
    for (const Case& c : cases) {
        messages.clear();
        started.clear();
        installed = c.browser ? std::set<std::string>{"xdg-open"} : std::set<std::string>{};
        std::wstring linkText;
        // Runs while the About box is open. The link exists only as long as the box, so its text
        // is copied out and compared after the window has closed.
        const auto clickLink = [&](CDialog& d) {
            if (d.GetTemplateId() != Dialog::CAboutDlg::kTemplateId)
                return;
            CWnd* link = d.GetDlgItem(Dialog::CAboutDlg::kLinkId);
            linkText = link->GetWindowText();
            link->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            d.EndDialog(IDOK);
        };
        EXPECT_TRUE(korvex_test::RunMainWindow(
            [&](CTonvistaDlg& dlg) {
                FakePrograms(dlg);
                dlg.GetCommandsPart().helpFile = c.helpFile;
                // The box cannot be clicked from here, as it is modal: this command opens it and
                // clickLink acts inside it.
                dlg.SendMessage(WM_COMMAND, c.id == kAboutLink ? 33501 : c.id);
            },
            {}, clickLink));
        if (c.id == kAboutLink) {
            EXPECT_EQ(linkText, L"Korvex ヘルプ");
        }
        // An assertion that stops the test, because started[0] is read next.
        ASSERT_EQ(started.size(), c.starts) << c.what;
        if (c.starts) {
            // The page is a separate argument, not part of a command string, so its path needs no
            // quoting.
            EXPECT_EQ(started[0], (Argv{"xdg-open", page})) << c.what;
        }
        EXPECT_EQ(messages.size(), c.message ? 1u : 0u) << c.what;
        if (c.message && !messages.empty()) {
            EXPECT_EQ(messages[0], GenericUtility::Utf8ToWide(LoadMessage(c.message)));
        }
    }
}

// Uses the real StartDetached without a window. A failed start has to come back as false, since
// trying the next program and telling the user both depend on that answer.
TEST(MenuCommandPrograms, StartWithoutAShellAndReportWhetherTheyStarted)
{
    EXPECT_TRUE(Dialog::MenuCommands::StartDetached({"true"}));
    EXPECT_FALSE(Dialog::MenuCommands::StartDetached({"korvex-no-such-program-anywhere"}));
    // A shell would run this; as a program name it is nothing.
    EXPECT_FALSE(Dialog::MenuCommands::StartDetached({"true; false"}));
}

// The tab count tells the story: 2 fixed tabs, 4 after two files are opened in one dialog, 5 with
// the recent file, 4 after closing one and 2 after closing all.
TEST_F(MenuCommands, OpenRecentAndCloseAllFiles)
{
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    answers = {std::vector<std::string>{a, b}};
    Run([&](CTonvistaDlg& dlg) {
        Tab& tab = dlg.GetTabPart();
        dlg.SendMessage(WM_COMMAND, 57601);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, platform::ui::FileDialogKind::Open);
        EXPECT_TRUE(requests[0].multiple);
        ASSERT_FALSE(requests[0].filters.empty());
        EXPECT_EQ(requests[0].filters[0].name, "Wave Files (*.wav)");
        EXPECT_EQ(tab.GetTabCount(), 4);

        // The recent file list's newest entry is the first recent command.
        GenericUtility::GetRecentFileList().Add(c);
        dlg.SendMessage(WM_COMMAND, GenericUtility::ID_FILE_MRU_FILE1);
        EXPECT_EQ(tab.GetTabCount(), 5);
        EXPECT_EQ(tab.GetCurSel(), 4);
        dlg.SendMessage(WM_COMMAND, GenericUtility::ID_FILE_MRU_FILE1 + 9); // an empty entry
        EXPECT_EQ(tab.GetTabCount(), 5);

        dlg.SendMessage(WM_COMMAND, 57602); // closes the shown file
        EXPECT_EQ(tab.GetTabCount(), 4);
        dlg.SendMessage(WM_COMMAND, 33000);
        EXPECT_EQ(tab.GetTabCount(), 2);
        EXPECT_EQ(tab.GetCurSel(), 0);
        // The recording that is there from the start outlives closing all files, and it becomes
        // the current one again.
        EXPECT_EQ(dlg.GetRecordings().GetCount(), 1u);
        EXPECT_EQ(dlg.GetRecordings().GetCurrentIndex(), 0u);
        dlg.SendMessage(WM_COMMAND, 57602); // tabs 0 and 1 are never closed
        EXPECT_EQ(tab.GetTabCount(), 2);
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(MenuCommands, FrequencyExportProposesACsvNameAndWritesTheBlockAtTheCursor)
{
    const std::string wav = Folder().string() + "/tone.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000)); // 1 s of 440 Hz
    const std::string whole = Folder().string() + "/whole.csv", block = Folder().string() + "/block.csv";
    // One reply for each of the four exports, in order: the whole file, the block, a folder that
    // does not exist, and a cancelled dialog.
    answers = {std::vector<std::string>{whole}, std::vector<std::string>{block},
               std::vector<std::string>{Folder().string() + "/no/such/folder/x.csv"}, std::nullopt};
    Run([&](CTonvistaDlg& dlg) {
        dlg.OpenPathList(wav + "\n");
        dlg.SendMessage(WM_COMMAND, 33002);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, platform::ui::FileDialogKind::Save);
        // The two parts are joined without a separator, so the proposed folder must end in a
        // slash. The name is the WAV file's with its extension exchanged.
        EXPECT_EQ(requests[0].folder + requests[0].fileName, Folder().string() + "/tone.csv");
        EXPECT_EQ(requests[0].defaultExtension, "csv");
        EXPECT_TRUE(requests[0].overwritePrompt);

        // With a cursor and playback running: only the block under the cursor,
        // playback stopped, and the shown range as it was.
        SoundData::CRecordDataCore& item = dlg.GetRecordings().GetCurrent();
        // The range is set to something other than the whole file, so that an export which changed
        // it and did not put it back would be noticed.
        dlg.GetRecordings().SetRange(0.25, 0.75);
        dlg.GetGraph().SetCursorTime(0.5, 31, 3, false, false);
        dlg.StartPlay();
        ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
        dlg.SendMessage(WM_COMMAND, 33002);
        EXPECT_FALSE(dlg.GetPlayControl().IsPlaying());
        EXPECT_EQ(item.rangeStart, 0.25);
        EXPECT_EQ(item.rangeEnd, 0.75);
        EXPECT_EQ(dlg.GetGraph().GetCursorTime(), 0.5);
        const double blockSeconds = dlg.GetGraph().GetBlockSeconds();
        ASSERT_GT(blockSeconds, 0);
        // The cursor stands at 0.5 s of a 1 s file, so a block shorter than 0.5 s fits completely
        // behind it.
        ASSERT_LT(blockSeconds, 0.5);

        dlg.SendMessage(WM_COMMAND, 33002); // an unwritable place: the failure is told
        dlg.SendMessage(WM_COMMAND, 33002); // cancelled: nothing
        ASSERT_EQ(requests.size(), 4u);
    });
    // Of the four exports only the one to the missing folder may speak up; the cancelled one stays
    // silent.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], GenericUtility::Utf8ToWide(LoadMessage(16)));

    const std::vector<Row> all = ReadExport(whole), part = ReadExport(block);
    ASSERT_GT(all.size(), 10u);
    ASSERT_GT(part.size(), 10u);
    for (const auto* rows : {&all, &part}) {
        // With a 512-point transform, for example, the step would be 8000 / 512 = 15.625 Hz;
        // dividing back gives 512, whose logarithm 9 is whole. Rounding that logarithm finds the
        // nearest power of two, and the tolerance below absorbs the digits lost in writing.
        const double step = Spacing(*rows);
        // Six digits are written: 19.53125 Hz reads back as 19.5312.
        const double size = std::exp2(std::round(std::log2(8000 / step)));
        EXPECT_NEAR(8000 / step, size, size * 1e-4) << "a power-of-two transform";
        // From the bin that holds 20 Hz to the one that holds 4000 Hz.
        EXPECT_LE(rows->front().frequency, 20);
        // Together with the line above, this allows exactly one bin. At a step of 15.625 Hz the
        // first row must be 15.625, as 0 is too low and 31.25 too high.
        EXPECT_GT(rows->front().frequency, 20 - step);
        EXPECT_LE(rows->back().frequency, 4000 + 1e-3);
        EXPECT_GT(rows->back().frequency, 4000 - step);
        // A tone rarely falls on a bin: at a step of 15.625 Hz the nearest to 440 is 437.5. One
        // step is therefore the finest agreement to ask for.
        EXPECT_NEAR(PeakFrequency(*rows), 440, step);
    }
    // The block has far fewer samples than the whole file, so coarser bins.
    EXPECT_GT(Spacing(part), 2 * Spacing(all));
}

TEST_F(MenuCommands, PauseResumesAtTheCursorAndClearStopsPlaybackOfTheRecordingFirst)
{
    const std::string wav = Wav("a.wav", 8000);
    Run([&](CTonvistaDlg& dlg) {
        SoundData::CRecordDataCore& target = *dlg.GetRecordings().GetAt(0);
        const std::vector<std::int16_t> data(16000, 1000); // 2 s
        dlg.ShowRecordData(0, false);
        // The size is in bytes, two for each 16-bit sample. The data is put in directly, so no
        // capture has to run.
        target.AppendBytes(dlg.GetCaptureControl().GetFormat(), data.data(), data.size() * 2);
        target.modified = true;
        dlg.ShowRecordData(0, false);
        dlg.UpdateTabModifiedMark(true);
        // GetTabName gives the title without the unsaved mark, while ItemTexts gives what the tab
        // displays. The two must differ now for the later comparison to mean anything.
        const std::wstring plainTitle = dlg.GetTabPart().GetTabName(1);
        ASSERT_NE(ItemTexts(dlg.GetTabPart())[1], plainTitle);
        dlg.GetGraph().SetCursorTime(0.5, 31, 3, false, false);
        dlg.SendMessage(WM_COMMAND, 33301);
        ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
        dlg.SendMessage(WM_COMMAND, 33302); // pause
        EXPECT_FALSE(dlg.GetPlayControl().IsPlaying());
        EXPECT_TRUE(dlg.GetGraph().HasCursor());
        dlg.SendMessage(WM_COMMAND, 33302); // and on again from the cursor
        EXPECT_TRUE(dlg.GetPlayControl().IsPlaying());

        // Clearing the shown recording while it plays from it. The flag goes
        // (so that no save question comes) while the tab still shows the mark.
        target.modified = false;
        dlg.SendMessage(WM_COMMAND, 33306);
        EXPECT_FALSE(dlg.GetPlayControl().IsPlaying());
        // Stopping is not enough: the play thread must also have let go of the data it was
        // playing, because the recording is emptied by the same command.
        EXPECT_FALSE(dlg.GetPlayControl().GetThread().HasData());
        EXPECT_FALSE(target.HasData());
        EXPECT_EQ(ItemTexts(dlg.GetTabPart())[1], plainTitle); // no unsaved mark
        EXPECT_EQ(dlg.GetTabPart().GetCurSel(), 1);

        // With a file shown, its playback and cursor are left alone.
        target.AppendBytes(dlg.GetCaptureControl().GetFormat(), data.data(), data.size() * 2);
        dlg.OpenPathList(wav + "\n");
        dlg.GetGraph().SetCursorTime(0.25, 31, 3, false, false);
        dlg.SendMessage(WM_COMMAND, 33301);
        ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
        target.modified = false;
        dlg.SendMessage(WM_COMMAND, 33306);
        EXPECT_TRUE(dlg.GetPlayControl().IsPlaying());
        EXPECT_TRUE(dlg.GetGraph().HasCursor());
        EXPECT_FALSE(target.HasData());
        // The playback was meant to survive the clearing, so the test ends it itself before the
        // window closes.
        dlg.StopPlay(false, true);
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(MenuCommands, SequentialRecordingStartsOnlyWhenItsDialogIsConfirmed)
{
    // The cancelled round comes first and must leave no file, as the count after the loop covers
    // both rounds.
    for (const int answer : {IDCANCEL, IDOK}) {
        // Without this flag the cancelled round would pass even if the command never opened its
        // dialog, since nothing is recorded either way.
        bool asked = false;
        const auto confirm = [&](CDialog& d) {
            auto* dialog = dynamic_cast<Dialog::CSequentialRecordingDlg*>(&d);
            ASSERT_NE(dialog, nullptr);
            asked = true;
            // The values go into the dialog's fields directly, as if typed, and in the cancelled
            // round too, where they must have no effect.
            dialog->folder = GenericUtility::Utf8ToWide(Folder().string() + "/");
            dialog->prefix = L"take";
            dialog->fileNumber = 7;
            d.EndDialog(answer);
        };
        const bool ran = korvex_test::RunMainWindow(
            [&](CTonvistaDlg& dlg) {
                dlg.SendMessage(WM_COMMAND, 33305);
                EXPECT_TRUE(asked);
                EXPECT_EQ(dlg.GetSequentialState().IsActive(), answer == IDOK);
                EXPECT_EQ(dlg.GetCaptureControl().IsRecording(), answer == IDOK);
                if (answer == IDOK) {
                    EXPECT_EQ(dlg.GetSequentialState().GetTakeNumber(), 7);
                    // Sound arrives while events are processed, so the test waits for the first of
                    // it; stopping earlier could leave the take with nothing to save.
                    ASSERT_TRUE(PumpUntil([&] { return dlg.GetRecordings().GetAt(0)->HasData(); }));
                    dlg.StopRecording(false);
                    EXPECT_FALSE(dlg.GetSequentialState().IsActive());
                }
            },
            {}, confirm);
        EXPECT_TRUE(ran);
    }
    // The one take went into the chosen folder under the next number.
    std::vector<std::string> written;
    // Counts each WAV file directly in the folder, so any other file with that extension there
    // would break the expected one.
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        if (entry.path().extension() == ".wav")
            written.push_back(entry.path().filename().string());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("take"), std::string::npos) << written[0];
    EXPECT_NE(written[0].find('7'), std::string::npos) << written[0];
}

TEST_F(MenuCommands, CopyAndPasteRangeEndToEndWithAFileFromTheCommandLine)
{
    const std::string wav = Folder().string() + "/tone.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000));
    const std::string csv = Folder().string() + "/tone.csv";
    answers = {std::vector<std::string>{csv}};
    // The shortcut is entered in the profile before the window is created, and the key events
    // below depend on it.
    CSystemProfile::GetCurrent().Accelerators.Set(FVIRTKEY | FCONTROL | FSHIFT, 'C', 33108);
    const bool ran = korvex_test::RunMainWindow(
        [&](CTonvistaDlg& dlg) {
            ASSERT_EQ(dlg.GetTabPart().GetTabCount(), 3);
            ASSERT_EQ(dlg.GetTabPart().GetCurSel(), 2);
            // Emptied first, so that ranges found on the clipboard later can only come from the
            // shortcut.
            WindowUtility::SetClipboardText(L"");

            // Copy Range by its shortcut.
            QWidget* w = dlg.GetWidget();
            // Qt sends a ShortcutOverride ahead of the KeyPress for a real key; both are sent here
            // in that order to take the same path.
            QKeyEvent over(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, 54, 0, 0, "");
            QApplication::sendEvent(w, &over);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, 54, 0, 0, "");
            QApplication::sendEvent(w, &press);
            const auto copied =
                Dialog::ParseDisplayRanges(GenericUtility::WideToUtf8(WindowUtility::GetClipboardText()));
            ASSERT_TRUE(copied);
            EXPECT_EQ(copied->minTime, 0);
            EXPECT_NEAR(copied->maxTime, 1, 1e-6);
            EXPECT_EQ(copied->minFrequency, 20);
            // The upper limit is half the file's rate of 8000, the highest frequency its samples
            // can hold.
            EXPECT_EQ(copied->maxFrequency, 4000);
            EXPECT_EQ(copied->timeMaxValue, dlg.GetGraph().GetTimeGraphMaxValue());

            // Paste Range through the menu command: the span is fitted to the data.
            WindowUtility::SetClipboardText(L"[TimeGraph]\r\nMinTime=0.5\r\nMaxTime=1.5\r\nMaxValue=0.5\r\n"
                                            L"[FrequencyGraph]\r\nMinFrequency=3000\r\nMaxFrequency=30000\r\n"
                                            L"MinValue=0.001\r\nMaxValue=2\r\n[Sonograph]\r\nMinValue=0.01\r\n"
                                            L"MaxValue=0.5\r\n");
            dlg.SendMessage(WM_COMMAND, 33109);
            Dialog::Graph& graph = dlg.GetGraph();
            EXPECT_EQ(graph.GetTimeGraphMaxValue(), 0.5);
            EXPECT_EQ(graph.GetFrequencyGraphMinValue(), 0.001);
            EXPECT_EQ(graph.GetFrequencyGraphMaxValue(), 2);
            EXPECT_EQ(graph.GetSonographMinValue(), 0.01);
            EXPECT_EQ(graph.GetSonographMaxValue(), 0.5);
            // The pasted 3000 to 30000 Hz is wider than the data's 4000 Hz. The result is 1 to
            // 4000 and not 3000 to 4000, so the lower end moves as well when the span is fitted.
            EXPECT_EQ(graph.frequencyMinEdit.GetWindowText(), L"1");
            EXPECT_EQ(graph.frequencyMaxEdit.GetWindowText(), L"4000");
            // Copied again, the text holds what is shown now.
            dlg.SendMessage(WM_COMMAND, 33108);
            const auto again =
                Dialog::ParseDisplayRanges(GenericUtility::WideToUtf8(WindowUtility::GetClipboardText()));
            ASSERT_TRUE(again);
            EXPECT_EQ(std::pair(again->minFrequency, again->maxFrequency), std::pair(1, 4000));
            EXPECT_EQ(again->timeMaxValue, 0.5);
            EXPECT_EQ(again->sonographMaxValue, 0.5);

            // Text that is not all nine values, or holds an infinity, changes nothing.
            for (const wchar_t* text : {L"[TimeGraph]\nMinTime=0\nMaxTime=1\nMaxValue=0.25\n",
                                        L"[TimeGraph]\nMinTime=0\nMaxTime=1\nMaxValue=0.25\n[FrequencyGraph]\n"
                                        L"MinFrequency=20\nMaxFrequency=4000\nMinValue=0.001\nMaxValue=inf\n"
                                        L"[Sonograph]\nMinValue=0.01\nMaxValue=0.5\n"}) {
                WindowUtility::SetClipboardText(text);
                dlg.SendMessage(WM_COMMAND, 33109);
                // The first text carries a valid 0.25 for this value, so a paste that applied what
                // it could read would show here. The second differs from a usable text in its
                // infinite frequency maximum.
                EXPECT_EQ(graph.GetTimeGraphMaxValue(), 0.5);
                EXPECT_EQ(graph.GetFrequencyGraphMaxValue(), 2);
            }

            // Exports after all the range changes, without a cursor; the tone's peak is then
            // looked for in the written file.
            dlg.SendMessage(WM_COMMAND, 33002);
        },
        wav + "\n");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(messages.empty());
    const std::vector<Row> rows = ReadExport(csv);
    ASSERT_GT(rows.size(), 10u);
    EXPECT_NEAR(PeakFrequency(rows), 440, Spacing(rows));
}

} // namespace
