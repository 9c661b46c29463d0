// The progress window on a controlled clock: when it shows, how often it
// updates its texts and pumps messages, its bars, Cancel, and its owner.
#include "ChildTools/ProgressDlg.h"
#include "TestResources.h"

#include "platform/ui/KeyboardOwner.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>

namespace {

struct ProgressFixture : ::testing::Test {
    static void SetUpTestSuite() { LoadAnalyserResourcesOnce(); }
    void SetUp() override
    {
        ASSERT_TRUE(owner.Create(nullptr, {0, 0, 300, 200}, 0, L"owner", WS_CAPTION));
        dlg.tickCount = [this] { return now; };
        dlg.pumpMessages = [this] { ++pumps; };
    }
    int Bar(UINT id) { return static_cast<int>(dlg.SendDlgItemMessage(id, PBM_GETPOS)); }
    std::wstring Elapsed() { return dlg.GetDlgItemText(Dialog::CProgressDlg::IDC_ELAPSED); }

    std::uint64_t now = 5000;
    int pumps = 0;
    CWnd owner;
    Dialog::CProgressDlg dlg{&owner};
};

TEST_F(ProgressFixture, ShowsOnlyAfterOneSecondAndUpdatesTextsOncePerSecond)
{
    dlg.StartWithTitle("Test", 1, "first");
    EXPECT_EQ(dlg.GetWindowText(), L"Korvex - Test");
    EXPECT_EQ(dlg.GetDlgItemText(Dialog::CProgressDlg::IDC_MESSAGE), L"first");
    dlg.BeginStep(10);
    now += 1000;
    EXPECT_TRUE(dlg.Progress(3));
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(Bar(Dialog::CProgressDlg::IDC_STEP_BAR), 0); // nothing updated before it shows
    now += 1;
    EXPECT_TRUE(dlg.Progress(4));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(Bar(Dialog::CProgressDlg::IDC_STEP_BAR), 4);
    EXPECT_EQ(Elapsed(), L"経過時間: 1 (s)");
    now += 1000; // not more than a second since the last text
    EXPECT_TRUE(dlg.Progress(6));
    EXPECT_EQ(Bar(Dialog::CProgressDlg::IDC_STEP_BAR), 4);
    now += 500;
    EXPECT_TRUE(dlg.Progress(7));
    EXPECT_EQ(Bar(Dialog::CProgressDlg::IDC_STEP_BAR), 7);
    EXPECT_EQ(Elapsed(), L"経過時間: 3 (s)"); // 2501 ms rounds to 3
    // With one step the total bar is hidden and the window closes up.
    EXPECT_FALSE(dlg.GetDlgItem(Dialog::CProgressDlg::IDC_TOTAL_BAR)->IsWindowVisible());
}

TEST_F(ProgressFixture, PumpsAtMostEveryHundredMilliseconds)
{
    dlg.Start("t", 1);
    dlg.BeginStep(100);
    now += 1001;
    dlg.Progress(1);
    EXPECT_EQ(pumps, 1);
    for (int i = 0; i < 10; ++i) {
        now += 10;
        dlg.Progress(1);
    }
    EXPECT_EQ(pumps, 1); // 100 ms is not more than the period
    now += 1;
    dlg.Progress(1);
    EXPECT_EQ(pumps, 2);
}

TEST_F(ProgressFixture, TotalBarCountsFinishedStepsAndTheCurrentShare)
{
    dlg.Start("t", 4);
    dlg.BeginStep(100);
    dlg.EndStep();
    EXPECT_EQ(Bar(Dialog::CProgressDlg::IDC_TOTAL_BAR), 100);
    dlg.BeginStep(200);
    now += 1001;
    dlg.Progress(100); // step 2 half done
    EXPECT_EQ(Bar(Dialog::CProgressDlg::IDC_TOTAL_BAR), 150);
    EXPECT_EQ(Elapsed(), L"総経過時間: 1 (s) / 現在の処理の経過時間: 1 (s)");
    dlg.EndStep();
    EXPECT_EQ(Bar(Dialog::CProgressDlg::IDC_TOTAL_BAR), 200);
    EXPECT_EQ(Bar(Dialog::CProgressDlg::IDC_STEP_BAR), 200);
    EXPECT_TRUE(dlg.GetDlgItem(Dialog::CProgressDlg::IDC_TOTAL_BAR)->IsWindowVisible());
}

TEST_F(ProgressFixture, OwnerIsDisabledWhileOpen)
{
    EXPECT_TRUE(owner.IsWindowEnabled());
    dlg.Start("t", 2);
    EXPECT_FALSE(owner.IsWindowEnabled());
    dlg.Close();
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_FALSE(dlg.Progress(1)); // a closed window stops every operation
}

TEST_F(ProgressFixture, CancelButtonEscapeAndCloseBoxStopTheOperation)
{
    const std::function<void(Dialog::CProgressDlg&)> ways[] = {
        [](Dialog::CProgressDlg& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)); },
        [](Dialog::CProgressDlg& d) { d.SendMessage(WM_CLOSE); },
        [](Dialog::CProgressDlg& d) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d.GetDlgItem(IDCANCEL)->GetWidget(), &press);
        },
    };
    int way = 0;
    for (const auto& cancel : ways) {
        SCOPED_TRACE(way++);
        Dialog::CProgressDlg local(&owner);
        local.tickCount = [this] { return now; };
        local.pumpMessages = [] {};
        local.Start("t", 1);
        local.BeginStep(10);
        EXPECT_TRUE(local.Progress(1));
        cancel(local);
        EXPECT_TRUE(local.IsCancelled());
        EXPECT_FALSE(local.Progress(2));
        local.Close();
    }
}

// Closing gives the activation back to the owner when the progress window
// held it, and leaves it where it is otherwise.
TEST_F(ProgressFixture, ClosingTheActiveWindowActivatesTheOwnerAgain)
{
    const auto activeBecomes = [](CWnd* wnd) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (GetActiveWindow() != wnd && std::chrono::steady_clock::now() < end)
            platform::ui::PumpEvents();
        return GetActiveWindow() == wnd;
    };
    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, {400, 0, 600, 200}, 0, L"other", WS_CAPTION));
    other.ShowWindow(true);
    owner.ShowWindow(true);
    for (const bool progressActive : {true, false}) {
        SCOPED_TRACE(progressActive);
        Dialog::CProgressDlg local(&owner);
        local.tickCount = [this] { return now; };
        local.pumpMessages = [] {};
        local.Start("t", 1);
        local.BeginStep(10);
        now += 1001;
        ASSERT_TRUE(local.Progress(1));
        ASSERT_TRUE(local.IsWindowVisible());
        CWnd* active = progressActive ? static_cast<CWnd*>(&local) : &other;
        SetActiveWindow(active);
        ASSERT_TRUE(activeBecomes(active));
        local.Close();
        EXPECT_TRUE(activeBecomes(progressActive ? &owner : &other));
    }
    other.DestroyWindow();
}

// A quit while the operation runs stops it as a cancel: nothing is then
// reported as a failure while the program quits.
TEST_F(ProgressFixture, QuitStopsTheOperationAsACancel)
{
    dlg.Start("t", 1);
    dlg.BeginStep(10);
    dlg.RequestQuit();
    now += 2000;
    EXPECT_FALSE(dlg.Progress(1));
    EXPECT_TRUE(dlg.IsCancelled());
}

} // namespace
