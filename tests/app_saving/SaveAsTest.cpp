// Save As of the current item: the proposed name, the written file, what
// the item and its tab become, and an existing file that a failed or
// cancelled save must leave as it was.
#include "SavingFixture.h"

#include "common/ui/GenericUtility/RecentFiles.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

namespace saving_test {
namespace {

namespace fs = std::filesystem;

// Reads the file byte for byte. A file that cannot be opened gives an empty string, so a lost file
// also fails a comparison with its old content.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using SaveAs = SavingFixture;

TEST_F(SaveAs, RecordingGoesToTheChosenPathAndLosesItsMark)
{
    const std::string path = Folder().string() + "/take.wav";
    choices = {Folder().string() + "/take"}; // the dialog adds the extension
    // No item has this index, so the 0 expected later can only have been written by the save.
    std::size_t index = 99;
    std::string saved;
    std::vector<unsigned char> expected;
    Run([&](CTonvistaDlg& dlg) {
        FillRecordingTarget(dlg);
        SoundData::CRecordDataCore& target = *dlg.GetRecordings().GetAt(0);
        // The bytes are copied before the save, so the file is compared with the recording as it
        // was and not with what the item holds afterwards.
        expected.assign(target.GetData(), target.GetData() + target.GetDataSize());
        // Save As works on the current item, and tab 1 makes that item 0.
        dlg.GetTabPart().SetCurSel(1, false);
        EXPECT_TRUE(dlg.SaveDataAs(&index, &saved));
        EXPECT_FALSE(IsModified(dlg, 0));
        // The text shown on the tab carries the unsaved mark while GetTabName does not, so equal
        // strings mean that the mark is gone.
        EXPECT_EQ(ItemTexts(dlg.GetTabPart())[1], dlg.GetTabPart().GetTabName(1)); // no unsaved mark
        EXPECT_EQ(GenericUtility::GetRecentFileList()[0], path);
    });
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(saved, path);
    WAVEFORMATEX format{};
    EXPECT_EQ(korvex_test::ReadWavData(path, format), expected);
    EXPECT_EQ(format.nSamplesPerSec, 8000u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SaveAs, DialogProposesTheItemsOwnFileOrItsTabName)
{
    const std::string copy = Folder().string() + "/copy.wav";
    // One entry for each of the three saves below: cancel, the new path, cancel.
    choices = {"", copy, ""};
    Run([&](CTonvistaDlg& dlg) {
        OpenItems(dlg, {"a"});
        // The tab and its item are added separately and must stay paired: tab 3 goes with index 2,
        // after the recording target and a.
        dlg.GetTabPart().AddTab(L"<x:0>", true); // an unnamed item with characters no file name takes
        dlg.GetRecordings().list.emplace_back();
        // A cancelled save has to clear the caller's string, which only shows if it held something
        // before.
        std::string path = "untouched";
        EXPECT_FALSE(dlg.SaveDataAs(nullptr, &path)); // the dialog's Cancel
        EXPECT_EQ(path, "");
        EXPECT_TRUE(dlg.SaveDataAs());
        // The item now belongs to the new file: it is proposed next time.
        EXPECT_EQ(dlg.GetRecordings().GetAt(1)->name, copy);
        dlg.GetTabPart().SetCurSel(3, false);
        EXPECT_FALSE(dlg.SaveDataAs());
    });
    ASSERT_EQ(dialogs.size(), 3u);
    for (const auto& request : dialogs) {
        EXPECT_EQ(request.kind, platform::ui::FileDialogKind::Save);
        EXPECT_TRUE(request.overwritePrompt);
        EXPECT_EQ(request.defaultExtension, "wav");
        ASSERT_EQ(request.filters.size(), 2u);
        EXPECT_EQ(request.filters[0].name, "Wave Files (*.wav)");
        EXPECT_EQ(request.filters[1].name, "All Files (*.*)");
    }
    EXPECT_EQ(fs::path(dialogs[0].fileName).filename(), "a.wav");
    // The first dialog was cancelled, so the item still belongs to a.wav and proposes it again.
    EXPECT_EQ(fs::path(dialogs[1].fileName).filename(), "a.wav");
    // Each of the characters <, : and > in the tab name becomes an underscore.
    EXPECT_EQ(dialogs[2].fileName, "_x_0_");
    EXPECT_TRUE(messages.empty()); // a cancelled dialog says nothing
}

// What makes the write fail; each leaves the file being overwritten alone.
enum class Failure { ReadOnlyFolder, FileSizeLimit, Cancelled };

class SaveOverExistingFile : public SavingFixture, public ::testing::WithParamInterface<Failure> {};

// Each case saves a large recording over an existing file and makes the write fail in its own way.
// The old content, the unsaved mark and the number of files in the folder must all be as before.
TEST_P(SaveOverExistingFile, KeepsTheOldFile)
{
    const Failure failure = GetParam();
    // Root may write whatever the permissions say, so the save would succeed and the case would
    // prove nothing.
    if (failure == Failure::ReadOnlyFolder && ::geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    const std::string target = Folder().string() + "/old.wav";
    std::ofstream(target, std::ios::binary) << "the old file";
    choices = {target};
    if (failure == Failure::Cancelled)
        CancelEveryProgressWindow();
    bool saved = true;
    Run([&](CTonvistaDlg& dlg) {
        // 200000 frames of 2 bytes make 400000 bytes, far above the 4096 byte limit set below, so
        // the write is sure to run into it.
        FillRecordingTarget(dlg, 200000);
        dlg.GetTabPart().SetCurSel(1, false);
        struct rlimit previous {};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // By default this signal ends the process when a write passes the size limit. Ignored, it
        // lets the write return an error that the save can handle.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Without write permission no file can be created or renamed in the folder, though old.wav
        // itself keeps its own permissions.
        if (failure == Failure::ReadOnlyFolder)
            fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
        if (failure == Failure::FileSizeLimit) {
            struct rlimit small = previous;
            // Only the soft limit is lowered; the hard one stays, so the process may raise the
            // soft limit again afterwards.
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        // The limit applies to the whole process, so it is put back right after this call, before
        // other code writes files.
        saved = dlg.SaveDataAs();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        // Runs in all three cases, and gives back the write permission needed to remove files from
        // the folder.
        fs::permissions(Folder(), fs::perms::owner_all);
        EXPECT_TRUE(IsModified(dlg, 0));
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(ReadAll(target) == "the old file");
    // The recording target is filled in memory, so old.wav is the only entry the folder should
    // hold.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1); // no temporary left
    // A cancel is the user's own choice and is not reported; the two real failures give one
    // message each.
    if (failure == Failure::Cancelled) {
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], Text(31));
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, SaveOverExistingFile,
                         ::testing::Values(Failure::ReadOnlyFolder, Failure::FileSizeLimit, Failure::Cancelled));

} // namespace
} // namespace saving_test
