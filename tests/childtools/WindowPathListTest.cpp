// The main window opening a path list with a WAV and an MP3 file: the WAV
// file opens first, the MP3 file comes in through the real Quillet.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "TestResources.h"

#include "platform/core/Process.h"
#include "tests/support/MainWindowRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavData.h"

#include <gtest/gtest.h>

namespace {

using Dialog::CTonvistaDlg;

TEST(WindowPathList, WaveFirstThenMp3AsUnsavedItem)
{
    LoadAnalyserResourcesOnce();
    // The profile is process-wide, so the test starts from default settings and puts them back at
    // the end.
    CSystemProfile::GetCurrent() = CSystemProfile();
    const korvex_test::TempFolder folder;
    const std::string wav = (folder.Path() / "a.wav").string();
    const std::string source = (folder.Path() / "src.wav").string();
    const std::string mp3 = (folder.Path() / "b.MP3").string();
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 100));
    ASSERT_TRUE(korvex_test::WriteSineWav(source, 1, 44100, 20000));
    // The MP3 file is encoded on the spot by the lame program, which has to be installed: without
    // it the test fails here instead of being skipped.
    auto lame = platform::Process::Start({"lame", "--quiet", source, mp3}, {});
    ASSERT_TRUE(lame);
    lame->Wait(INFINITE);
    ASSERT_TRUE(lame->Status().Succeeded());

    std::vector<std::wstring> titles;
    EXPECT_TRUE(korvex_test::RunMainWindow([&](CTonvistaDlg& dlg) {
        dlg.GetChildTools().Initialise(KORVEX_BIN_DIR "/", folder.Path().string() + "/");
        // The MP3 path comes first and an empty line separates the two, so the tab order below
        // cannot come from the list's order, and the empty line must not open anything.
        dlg.OpenPathList(mp3 + "\n\n" + wav + "\n");
        // Titles are copied while the dialog is running, and checked after it has ended.
        for (int i = 0; i < dlg.GetTabPart().GetTabCount(); ++i)
            titles.push_back(dlg.GetTabPart().GetTabName(i));
    }));
    CSystemProfile::GetCurrent() = CSystemProfile();
    // The two opened files take the last two of four tabs. The upper-case .MP3 is recognised too,
    // and its title stands in angle brackets.
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[2], L"a");
    EXPECT_EQ(titles[3], L"<b>");
}

} // namespace
