// The main window's life cycle: what it prepares when it opens, the
// notifications of its own controls, and Enter.
#include "MainWindowFixture.h"
#include "platform/ui/FileDialog.h"

#include "MainWindow/Bars/DialogBarEx.h"
#include "platform/ui/DialogBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolTip.h"

#include <algorithm>

namespace {

using namespace mainwin_test;
using MainWindowFrame = MainWindowFixture;

// The two limit switches and the time are folded into one signed number when the window opens: 0
// for no limit, a positive length for a ring that overwrites its oldest sound, and a negative one
// for a take that stops when full. With MaxTime 3000 the ring gives 3000 and the stopping take
// -3000.
TEST_F(MainWindowFrame, TheRecordingTargetIsShapedByTheRecordLimit)
{
    struct Case {
        const char* name;
        bool limit, stop;
        double expected;
    };
    const Case cases[] = {
        {"no limit", false, true, 0},
        {"overwriting ring", true, false, 3000},
        {"stopping ring", true, true, -3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are changed before Run because the window reads them while it opens.
        auto& record = CSystemProfile::GetCurrent().Record;
        record.LimitTime = c.limit;
        record.StopOnOverTimeLimit = c.stop;
        record.MaxTime = 3000;
        Run([&](CTonvistaDlg& dlg) {
            SoundData::CRecordDataEx& recordings = dlg.GetRecordings();
            EXPECT_EQ(recordings.recordLength, c.expected);
            // A fresh window already holds one recording, the empty target of the recording tab,
            // and its format must be that of the capture settings.
            ASSERT_EQ(recordings.GetCount(), 1u);
            EXPECT_EQ(recordings.GetCurrentIndex(), 0u);
            const WAVEFORMATEX& expected = CSystemProfile::GetCurrent().Capture.Format;
            EXPECT_EQ(recordings.GetCurrent().GetFormat().nSamplesPerSec, expected.nSamplesPerSec);
            EXPECT_EQ(recordings.GetCurrent().GetFormat().nChannels, expected.nChannels);
        });
    }
}

// The window answers the tool tip's request by treating idFrom as a command id and looking its
// text up. That is valid only while the flags say that idFrom is an id and not a window handle.
TEST_F(MainWindowFrame, ToolTipsOfToolsGivenByIdComeFromTheStringTable)
{
    Run([&](CTonvistaDlg& dlg) {
        NMTTDISPINFOW info;
        info.hdr.code = TTN_GETDISPINFOW;
        info.hdr.idFrom = 57601;
        EXPECT_EQ(dlg.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), 1);
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_EQ(std::wstring(info.lpszText), L"開く");

        NMTTDISPINFOW byWindow;
        byWindow.hdr.code = TTN_GETDISPINFOW;
        byWindow.hdr.idFrom = 57601;
        // With this flag idFrom stands for a window handle. The same number must then not be
        // looked up, and the text pointer stays null.
        byWindow.uFlags = TTF_IDISHWND;
        dlg.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&byWindow));
        EXPECT_EQ(byWindow.lpszText, nullptr);
    });
}

TEST_F(MainWindowFrame, EnterAndMenuCommandsNeverCloseTheWindow)
{
    // Open asks for files: the question is cancelled.
    platform::ui::SetFileDialogChooser(
        [](const platform::ui::FileDialogRequest&) { return std::optional<std::vector<std::string>>(); });
    Run([&](CTonvistaDlg& dlg) {
        // IDOK is what Enter sends in a dialog, whose default answer is to end it. It goes first,
        // so the other commands also show that the window still works afterwards.
        for (UINT id : {static_cast<UINT>(IDOK), 57601u, 33301u, 33404u}) {
            dlg.SendMessage(WM_COMMAND, id);
            EXPECT_TRUE(dlg.IsWindowVisible()) << id;
        }
    });
    // The fixture's TearDown does not reset this chooser, so the test has to, or later tests would
    // get its cancelled answer.
    platform::ui::SetFileDialogChooser({});
}

TEST_F(MainWindowFrame, ToolBarAndSettingsBarShareTheirIdButAreToldApart)
{
    Run([&](CTonvistaDlg& dlg) {
        CWnd* toolBar = dlg.GetToolBarPart().GetWindow();
        CWnd* settingsBar = dlg.GetSettingsBar().GetBarWindow();
        ASSERT_TRUE(toolBar && settingsBar);
        // Equal ids are the premise of the test: a lookup by id alone could return either bar, so
        // the code has to go by window or sender.
        ASSERT_EQ(toolBar->GetDlgCtrlID(), settingsBar->GetDlgCtrlID());
        // Both are laid out, the settings bar under the tool bar.
        const std::vector<CWnd*> bars = ControlBars(&dlg);
        EXPECT_NE(std::find(bars.begin(), bars.end(), toolBar), bars.end());
        EXPECT_NE(std::find(bars.begin(), bars.end(), settingsBar), bars.end());
        RECT t{}, s{};
        toolBar->GetWindowRect(&t);
        settingsBar->GetWindowRect(&s);
        EXPECT_GE(s.top, t.bottom);
        // A hot-item change is the tool bar's only when the tool bar sent it.
        NMTBHOTITEM hot{};
        // The first notification carries the shared id but the settings bar's handle, so the
        // status bar must not switch to its simple mode, the one that shows a single text. The
        // second differs in the sender alone and must switch it.
        hot.hdr = {settingsBar->GetSafeHwnd(), Dialog::MainToolBar::kBarId, TBN_HOTITEMCHANGE};
        hot.idNew = 57601;
        dlg.SendMessage(WM_NOTIFY, Dialog::MainToolBar::kBarId, reinterpret_cast<LPARAM>(&hot));
        EXPECT_FALSE(dlg.GetStatusBarPart().GetWindow()->IsSimple());
        hot.hdr.hwndFrom = toolBar->GetSafeHwnd();
        dlg.SendMessage(WM_NOTIFY, Dialog::MainToolBar::kBarId, reinterpret_cast<LPARAM>(&hot));
        EXPECT_TRUE(dlg.GetStatusBarPart().GetWindow()->IsSimple());
    });
}

} // namespace
