// Takes on the recording tab through the window's commands, against the
// virtual capture device: what the status bar says of each take, Clear
// while a take runs, and sequential runs one after the other with the
// dialog the window keeps.
#include "MainWindow/Bars/MainStatusBar.h"
#include "MainWindowFixture.h"
#include "Tools/SequentialNaming.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"
#include "tests/support/FileText.h"
#include "tests/support/WavData.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using mainwin_test::CTonvistaDlg;
namespace fs = std::filesystem;

// Sent to the window as WM_COMMAND; MenuEnabled and ButtonEnabled look up the same ids in the menu
// and the tool bar.
constexpr UINT kSoundStop = 33303, kSoundRecord = 33304, kSoundRecordSequential = 33305, kSoundClear = 33306;
constexpr UINT kPrefixEdit = 1363, kFolderEdit = 1364, kNumberEdit = 1366;
constexpr int kRecordingTab = 1;

// Takes over the message box for each test, so that no box waits for a person. The helpers read
// back what the window shows: the first recording, the status bar's first pane, and the enabled
// state of menu entries and buttons.
class RecordingTakes : public mainwin_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CSystemProfile::GetCurrent().Record.DiscardTimeOnStartCapturing = 0;
        // The type also carries flags for the icon and default button, so it is masked before the
        // compare. Only a Yes/No/Cancel question gets the test's answer; any other box gets OK.
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            captions.push_back(r.caption);
            return (r.type & MB_TYPEMASK) == MB_YESNOCANCEL ? answer : IDOK;
        });
    }

    static SoundData::CRecordDataCore& Target(CTonvistaDlg& dlg) { return *dlg.GetRecordings().GetAt(0); }
    static std::wstring DataPane(CTonvistaDlg& dlg) { return dlg.GetStatusBarPart().GetWindow()->GetText(0); }
    static bool MenuEnabled(CTonvistaDlg& dlg, UINT id)
    {
        CMenu* sound = dlg.GetMenuPart().GetPopup(Dialog::MainMenu::Popup::Sound);
        return sound && !(sound->GetMenuState(id) & MF_GRAYED);
    }
    static bool ButtonEnabled(CTonvistaDlg& dlg, UINT id)
    {
        // An id that no button carries gives false, the same as a disabled button, so a test
        // expecting false should also see true for that id at some point.
        for (const TBBUTTON& b : dlg.GetToolBarPart().GetFullButtons())
            if (b.idCommand == static_cast<int>(id))
                return (b.fsState & TBSTATE_ENABLED) != 0;
        return false;
    }
    // The sample count the data pane names, if it names one.
    static std::optional<unsigned long long> PaneSamples(const std::wstring& pane)
    {
        // In "x 800 samples)" end is 5, the space before it is at 1, and the three characters from
        // 2 on give 800. A pane without the marker gives an empty optional, which compares unequal
        // to any number.
        const std::size_t end = pane.rfind(L" samples)");
        if (end == std::wstring::npos)
            return std::nullopt;
        const std::size_t start = pane.rfind(L' ', end - 1);
        return std::stoull(pane.substr(start + 1, end - start - 1));
    }
    // Records on the command until the target holds at least bytes.
    static void RecordAtLeast(CTonvistaDlg& dlg, std::uint64_t bytes)
    {
        // An ASSERT that fails here leaves only this helper, and the caller's body goes on. The
        // size is a lower bound: the target may already hold more when the wait ends.
        dlg.SendMessage(WM_COMMAND, kSoundRecord);
        ASSERT_TRUE(dlg.GetCaptureControl().IsRecording());
        ASSERT_TRUE(korvex_test::PumpUntil([&] { return Target(dlg).GetDataSize() >= bytes; }));
    }

    // The reply to Yes/No/Cancel questions. The Clear test relies on No, so a test that needs
    // another reply has to set it before the command.
    int answer = IDNO;
};

TEST_F(RecordingTakes, DataPaneShowsEachTakesLengthDuringAndAfterIt)
{
    Run([&](CTonvistaDlg& dlg) {
        dlg.GetTabPart().SetCurSel(kRecordingTab, true);
        const WAVEFORMATEX format = dlg.GetCaptureControl().GetFormat();
        // Empty on the first turn, so the inequality at the loop's end only bites on the second.
        std::optional<unsigned long long> firstTake;
        // The second take is the longer one, so that a pane left at the
        // first take's figure cannot pass for it.
        for (const std::uint64_t seconds : {1u, 2u}) {
            SCOPED_TRACE(seconds);
            // Half the byte rate for each count: at 88200 bytes per second the takes run to at
            // least 44100 and then 88200 bytes, half a second and one second of sound.
            RecordAtLeast(dlg, seconds * format.nAvgBytesPerSec / 2);
            // Size and pane are read with no messages pumped between them, so both should describe
            // the same moment of the growing take.
            const std::uint64_t during = Target(dlg).GetDataSize();
            EXPECT_EQ(DataPane(dlg), Dialog::FormatWaveFormatText(format, during)) << "during the take";
            // Waits for growth past the first reading, so a pane written once at the start of the
            // take fails the next check. Samples are bytes over the block size: 88200 bytes in
            // blocks of 2 make 44100.
            ASSERT_TRUE(korvex_test::PumpUntil([&] { return Target(dlg).GetDataSize() > during; }));
            EXPECT_EQ(PaneSamples(DataPane(dlg)), Target(dlg).GetDataSize() / format.nBlockAlign) << "as it grows";

            dlg.SendMessage(WM_COMMAND, kSoundStop);
            ASSERT_FALSE(dlg.GetCaptureControl().IsRecording());
            const std::string path = (Folder() / ("take" + std::to_string(seconds) + ".wav")).string();
            // The saved file gives a measure of the take that does not come from the window's own
            // count.
            ASSERT_TRUE(dlg.GetRecordings().SaveCurrent(path, false, nullptr));
            WAVEFORMATEX saved{};
            const std::vector<unsigned char> samples = korvex_test::ReadWavData(path, saved);
            // Guards the divisions below, should the header not have been read.
            ASSERT_GT(saved.nBlockAlign, 0);
            const std::optional<unsigned long long> shown = PaneSamples(DataPane(dlg));
            EXPECT_EQ(shown, samples.size() / saved.nBlockAlign) << "after Stop, as the file holds it";
            EXPECT_EQ(DataPane(dlg), Dialog::FormatWaveFormatText(saved, samples.size()));
            EXPECT_NE(shown, firstTake);
            firstTake = shown;
        }
    });
    // Checked once Run has returned, so it covers boxes raised at any point of the run, the start
    // of the second take included.
    EXPECT_EQ(messages.size(), 0u);
}

TEST_F(RecordingTakes, ClearIsGreyedWhileATakeRunsAndEmptiesTheTargetAfterIt)
{
    Run([&](CTonvistaDlg& dlg) {
        dlg.GetTabPart().SetCurSel(kRecordingTab, true);
        const WAVEFORMATEX format = dlg.GetCaptureControl().GetFormat();
        // Shows that the entry and the button exist and start enabled. Without this, the false
        // results during the take could mean a missing popup or button.
        EXPECT_TRUE(MenuEnabled(dlg, kSoundClear));
        EXPECT_TRUE(ButtonEnabled(dlg, kSoundClear));
        RecordAtLeast(dlg, format.nAvgBytesPerSec / 4);
        EXPECT_FALSE(MenuEnabled(dlg, kSoundClear)) << "the menu greys it while the take runs";
        EXPECT_FALSE(ButtonEnabled(dlg, kSoundClear)) << "and so does the tool bar";

        // An accelerator still sends the command: the take goes on untouched.
        const std::uint64_t before = Target(dlg).GetDataSize();
        // Sent straight to the window, so the greyed menu and button do not stand in its way and
        // the handler itself has to refuse.
        dlg.SendMessage(WM_COMMAND, kSoundClear);
        EXPECT_TRUE(messages.empty()) << "no question about a take that grows under it";
        EXPECT_TRUE(dlg.GetCaptureControl().IsRecording());
        // Recording could still be reported with no data arriving, so the target has to grow as
        // well.
        ASSERT_TRUE(korvex_test::PumpUntil([&] { return Target(dlg).GetDataSize() > before; }));

        dlg.SendMessage(WM_COMMAND, kSoundStop);
        // No messages are pumped after Stop, so the command has to be enabled again by the time it
        // returns.
        EXPECT_TRUE(MenuEnabled(dlg, kSoundClear));
        EXPECT_TRUE(ButtonEnabled(dlg, kSoundClear));
        // Stopped, Clear asks about the unsaved take; No empties the target.
        dlg.SendMessage(WM_COMMAND, kSoundClear);
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_FALSE(Target(dlg).HasData());
        // The pane has to drop to the text for zero bytes, not keep the cleared take's length.
        EXPECT_EQ(DataPane(dlg), Dialog::FormatWaveFormatText(format, 0));
    });
}

// Sequential runs one after the other in one run of the window, the dialog
// answered as a person would: through its edits and buttons.
TEST_F(RecordingTakes, SequentialRunsContinueThePrefixFolderAndNumber)
{
    const fs::path folder = Folder() / "takes";
    // Must exist and start empty: the check at the end needs a folder it can open, and any file in
    // it would mean the cancelled values were used.
    const fs::path cancelledFolder = Folder() / "other";
    fs::create_directories(folder);
    fs::create_directories(cancelledFolder);
    const std::wstring folderText = fs::path(folder.string() + "/").wstring();
    struct Shown {
        std::wstring prefix, folder, number;
    };
    // One entry for each opening of the dialog, so its size also counts the openings.
    std::vector<Shown> shown;
    // Each opening: what to type, what to press.
    std::function<void(CDialog&)> act;
    const auto type = [](CDialog& d, UINT id, const std::wstring& text) {
        d.GetDlgItem(id)->SetWindowText(text);
        // Leaving the edit reads the dialog's data.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(id)->GetSafeHwnd()));
    };
    // Holds act by reference, so assigning act before a command decides what the next opening
    // does. Dialogs made from other templates are left alone.
    const auto other = [&](CDialog& d) {
        if (d.GetTemplateId() != 139)
            return;
        // Read before act types anything, so these are the values the dialog opened with.
        shown.push_back({d.GetDlgItem(kPrefixEdit)->GetWindowText(), d.GetDlgItem(kFolderEdit)->GetWindowText(),
                         d.GetDlgItem(kNumberEdit)->GetWindowText()});
        act(d);
    };
    const auto oneTake = [&](CTonvistaDlg& dlg) {
        ASSERT_TRUE(dlg.GetCaptureControl().IsRecording());
        // Stop has to find some data, or there would be no take to save.
        ASSERT_TRUE(korvex_test::PumpUntil([&] { return Target(dlg).HasData(); }));
        dlg.SendMessage(WM_COMMAND, kSoundStop);
    };
    // Called directly because the third argument handles the dialogs that the commands open.
    EXPECT_TRUE(korvex_test::RunMainWindow(
        [&](CTonvistaDlg& dlg) {
            act = [&](CDialog& d) {
                type(d, kPrefixEdit, L"take");
                type(d, kFolderEdit, folderText);
                type(d, kNumberEdit, L"5");
                d.SendMessage(WM_COMMAND, IDOK);
            };
            // Returns with the dialog closed and the take started, which is why oneTake can assert
            // recording at once.
            dlg.SendMessage(WM_COMMAND, kSoundRecordSequential);
            oneTake(dlg);
            // Each typed over and read, then cancelled: nothing changes.
            act = [&](CDialog& d) {
                // All three values differ from the first run's, so one that survives Cancel shows
                // up in the third opening, in the file names or in the other folder.
                type(d, kPrefixEdit, L"other");
                type(d, kFolderEdit, fs::path(cancelledFolder.string() + "/").wstring());
                type(d, kNumberEdit, L"40");
                d.SendMessage(WM_COMMAND, IDCANCEL);
            };
            dlg.SendMessage(WM_COMMAND, kSoundRecordSequential);
            EXPECT_FALSE(dlg.GetCaptureControl().IsRecording());
            // Types nothing, so the second run works only with what the dialog kept.
            act = [&](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); };
            dlg.SendMessage(WM_COMMAND, kSoundRecordSequential);
            oneTake(dlg);
        },
        {}, other));
    // Fatal, because the entries 0 to 2 are indexed below.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].prefix, L"録音データ");
    EXPECT_EQ(shown[0].number, L"0");
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(shown[i].prefix, L"take") << i;
        EXPECT_EQ(shown[i].folder, folderText) << i;
        // The first run saved its take as 5, so 6 comes next. The cancelled 40 leaves that alone,
        // and the third opening still shows 6 and uses it.
        EXPECT_EQ(shown[i].number, L"6") << i << ": the number after the last take";
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the compare.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"take_0005.wav", "take_0006.wav"}));
    EXPECT_TRUE(fs::is_empty(cancelledFolder)) << "the cancelled folder was used";
    // Two runs made a take; the cancelled opening must not raise a box.
    ASSERT_EQ(messages.size(), 2u) << "one summary for each run";
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"Korvex", L"Korvex"})) << "the program's title on each summary";
}

// A take that cannot be saved under its name is not written, and the box
// says why and names the file: a name the system refuses as too long, or a
// file already there for which no backup name is free (it stays as it was).
TEST_F(RecordingTakes, ATakeThatCannotHaveItsNameIsNotSavedAndTheBoxNamesTheFile)
{
    const fs::path folder = Folder() / "takes";
    fs::create_directories(folder);
    const std::string folderText = folder.string() + "/";
    // Each case gives the start of the expected message; the file's path is appended when it is
    // compared.
    const struct {
        const char* what;
        std::string prefix;
        bool taken; // a file at the name, and every backup name
        std::string text;
    } cases[] = {
        {"a prefix too long for a file name", std::string(250, 'Q'), false,
         "ファイル名が長すぎるため、ファイルを作成できません。\nファイル名またはフォルダ名を短くしてください。\n\n"},
        {"no backup name free", "take", true,
         "既存ファイルのバックアップを作成できないため、録音データを保存しませんでした。\n\n既存ファイル : "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the fixture's list, and each expects exactly one message of its own.
        messages.clear();
        // The number is not typed, so a fresh window starts at 0 and the name ends in _0000.
        const std::string take = folderText + c.prefix + "_0000.wav";
        if (c.taken) {
            std::ofstream(take) << "old";
            // Runs up to and including the highest backup number, since one free name would let
            // the backup succeed.
            for (int i = 1; i <= Dialog::kMaxBackupNumber; ++i)
                std::ofstream(Dialog::BackupFileName(take, i)).put('b');
        }
        const auto entries = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator{}); };
        // Counted after the case has laid down its own files, so only what the window adds can
        // change it.
        const auto before = entries();
        const auto start = [&](CDialog& d) {
            if (d.GetTemplateId() != 139)
                return;
            d.GetDlgItem(kPrefixEdit)->SetWindowText(GenericUtility::Utf8ToWide(c.prefix));
            d.GetDlgItem(kFolderEdit)->SetWindowText(GenericUtility::Utf8ToWide(folderText));
            d.SendMessage(WM_COMMAND, IDOK);
        };
        EXPECT_TRUE(korvex_test::RunMainWindow(
            [&](CTonvistaDlg& dlg) {
                dlg.SendMessage(WM_COMMAND, kSoundRecordSequential);
                ASSERT_TRUE(dlg.GetCaptureControl().IsRecording());
                ASSERT_TRUE(korvex_test::PumpUntil([&] { return Target(dlg).HasData(); }));
                dlg.SendMessage(WM_COMMAND, kSoundStop);
                EXPECT_FALSE(dlg.GetSequentialState().IsActive()) << "the run ends at the take it could not save";
                EXPECT_TRUE(Target(dlg).HasData()) << "the take stays in the recording target";
            },
            {}, start));
        ASSERT_EQ(messages.size(), 1u);
        // Searching backwards from position 0 can only match at the start, so this tests a prefix;
        // text after the path is not compared.
        EXPECT_EQ(GenericUtility::WideToUtf8(messages[0]).rfind(c.text + take + "\n\n", 0), 0u)
            << GenericUtility::WideToUtf8(messages[0]);
        EXPECT_EQ(entries(), before) << "a file was written";
        if (c.taken) {
            // The count would not notice an overwritten file, so the content is checked too.
            EXPECT_EQ(korvex_test::ReadFileText(take), "old");
        }
    }
}

} // namespace
