// The busy cursor as the program's own start-up sets it up: the analyser
// opening a long file from its command line shows the wait cursor over its
// main window while it reads, and the arrow once the file is open.
#include "ChildTools/ProgressDlg.h"
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Startup/TonvistaApp.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "tests/support/MainWindowRun.h"
#include "tests/support/SineWav.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class BusyCursor : public korvex_test::TempFolderTest {
protected:
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        const std::string runtime = Folder().string() + "/run";
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        // A private instance lock and socket, no INI of the user's.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Folder().string() + "/config").c_str(), 1);
        setenv("KORVEX_VIRTUAL_SOUND", "sine:1000", 1);
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        Dialog::CProgressDlg::SetStartHook({});
        platform::ui::SetDialogDriver({});
        platform::ui::SetMessageBoxChooser({});
        unsetenv("KORVEX_VIRTUAL_SOUND");
        korvex_test::TempFolderTest::TearDown();
    }

    std::vector<std::wstring> messages;
};

TEST_F(BusyCursor, ShownOverTheMainWindowWhileAFileFromTheCommandLineOpens)
{
    // Two minutes of stereo: the read reports progress many times.
    const std::string wav = Folder().string() + "/long.wav";
    constexpr int kFrames = 44100 * 120;
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 2, 44100, kFrames));

    // Each progress report of the open pumps messages (its clock runs a
    // pump period per reading), and each pump sees what the pointer shows
    // over the main window.
    std::vector<StandardCursor> whileOpening;
    HWND progressOwner = nullptr;
    Dialog::CProgressDlg::SetStartHook([&](Dialog::CProgressDlg& progress) {
        const HWND main = progress.GetOwner() ? progress.GetOwner()->GetSafeHwnd() : nullptr;
        progressOwner = main;
        whileOpening.push_back(platform::ui::ShownCursor(main));
        progress.tickCount = [now = progress.tickCount()]() mutable {
            return now += Dialog::CProgressDlg::kShowDelayMs + 1;
        };
        progress.pumpMessages = [&whileOpening, main, pump = progress.pumpMessages] {
            whileOpening.push_back(platform::ui::ShownCursor(main));
            pump();
        };
    });
    bool opened = false;
    StandardCursor afterwards = StandardCursor::Wait;
    platform::ui::SetDialogDriver([&](CDialog& d) {
        auto* dlg = dynamic_cast<Dialog::CTonvistaDlg*>(&d);
        if (!dlg)
            return;
        platform::ui::PumpEvents();
        // Item 0 is the recording target; the file is the next.
        SoundData::CRecordDataEx& recordings = dlg->GetRecordings();
        opened = recordings.GetCount() == 2 && recordings.GetAt(1)->GetDataSize() == kFrames * 4u;
        EXPECT_EQ(progressOwner, dlg->GetSafeHwnd()) << "the open's progress window belongs to the main window";
        afterwards = platform::ui::ShownCursor(dlg->GetSafeHwnd());
        korvex_test::CloseWithoutSaveQuestion(*dlg);
    });

    const std::string ini = Folder().string() + "/Korvex.ini";
    EXPECT_EQ(CTonvistaApp().InitInstance({"Korvex", "-I", ini, wav}), 0);
    ASSERT_TRUE(opened) << (messages.empty() ? std::string() : GenericUtility::WideToUtf8(messages[0]));
    ASSERT_GT(whileOpening.size(), 2u) << "the open reported no progress";
    EXPECT_EQ(static_cast<std::size_t>(std::count(whileOpening.begin(), whileOpening.end(), StandardCursor::Wait)),
              whileOpening.size())
        << "of the looks at the main window while the file opened, these found the wait cursor";
    EXPECT_EQ(afterwards, StandardCursor::Arrow);
}

} // namespace
