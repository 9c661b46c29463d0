// Cancelling in the progress window while WAV files are read: the file
// being read is not added, nothing after it is opened, and no failure is
// reported.
#include "SavingFixture.h"

#include "MainWindow/Frame/WindowToolData.h"

namespace saving_test {
namespace {

using CancelRead = SavingFixture;

TEST_F(CancelRead, PathListStopsAtTheCancelledFileAndImportsNoMp3)
{
    // Several blocks each, so that the read reports progress.
    const std::string first = Wav("first.wav", 8000);
    const std::string second = Wav("second.wav", 8000);
    const std::string mp3 = Folder().string() + "/song.mp3";
    for (const bool cancel : {true, false}) {
        messages.clear();
        if (cancel)
            CancelEveryProgressWindow();
        else
            Dialog::CProgressDlg::SetStartHook({});
        std::size_t count = 0;
        Run([&](CTonvistaDlg& dlg) {
            dlg.OpenPathList(mp3 + "\n" + first + "\n" + second + "\n");
            count = dlg.GetRecordings().GetCount();
            EXPECT_EQ(dlg.GetTabPart().GetTabCount(), static_cast<int>(count) + 1);
        });
        if (cancel) {
            EXPECT_EQ(count, 1u);
            EXPECT_TRUE(messages.empty()); // no failed list, and no MP3 import was tried
        } else {
            EXPECT_EQ(count, 3u);
            EXPECT_FALSE(messages.empty()); // the MP3 import ran and could not import
        }
    }
}

TEST_F(CancelRead, OpenWaveFilesTellsTheCaller)
{
    const std::string path = Wav("a.wav", 8000);
    CancelEveryProgressWindow();
    bool cancelled = false;
    Run([&](CTonvistaDlg& dlg) { dlg.OpenWaveFiles({path}, &cancelled); });
    EXPECT_TRUE(cancelled);
}

TEST_F(CancelRead, ToolResultReadCancelledAddsNoItem)
{
    const std::string path = Wav("result.wav", 8000);
    struct Stop : GenericUtility::CProgressListener {
        void BeginStep(std::int64_t) override {}
        bool Progress(std::int64_t) override { return false; }
        void EndStep() override {}
    } stop;
    Run([&](CTonvistaDlg& dlg) {
        Dialog::CWindowToolData data(dlg);
        EXPECT_EQ(data.LoadWaveWithProgress(path, "<r>", true, nullptr, &stop), 0u);
        EXPECT_EQ(dlg.GetRecordings().GetCount(), 1u);
        EXPECT_EQ(dlg.GetTabPart().GetTabCount(), 2);
        EXPECT_EQ(data.LoadWaveWithProgress(path, "<r>", true, nullptr, nullptr), 1u);
        EXPECT_EQ(dlg.GetTabPart().GetTabName(2), L"<r>");
    });
}

} // namespace
} // namespace saving_test
