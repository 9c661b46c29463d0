// Every window the analyser opens shows where the keyboard is: Tab by Tab
// round its stops, the control reached looks different from before.
#include "ToolWindowFixture.h"

#include "Options/OptionDlg.h"
#include "common/GenericUtility/Utf8.h"
#include "tests/support/FocusStops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace apptools_test;
using FocusSeen = ToolWindowTest;

// Walks the tab stops of one window and fails with a list of those that look the same with the
// keyboard as without it. The expectation does not end the test, so windows after a bad one are
// still walked.
void ExpectFocusSeen(CWnd& window, const std::string& name)
{
    const korvex_test::TabWalk walk = korvex_test::WalkTabStops(window);
    EXPECT_TRUE(walk.unseen.empty()) << name << ": the focus cannot be seen on" << korvex_test::UnseenList(walk);
}

} // namespace

// Each command's dialog reaches `drive` during the call that opens it, so one handler serves them
// all: it reads `name`, which the loop sets just before the call.
TEST_F(FocusSeen, OnEveryStopOfEveryToolDialog)
{
    struct Case {
        const char* name;
        void (CTonvistaDlg::*open)();
    };
    const Case cases[] = {
        {"recording list", &CTonvistaDlg::OnToolDataList},
        {"correlation partner", &CTonvistaDlg::OnToolCorrelation},
        {"test signal", &CTonvistaDlg::OnToolSineWave},
        {"WAV processing", &CTonvistaDlg::OnToolMorlap},
        {"cut-out", &CTonvistaDlg::OnToolPickUp},
        {"settings image", &CTonvistaDlg::OnEditCopySetting},
        {"About", &CTonvistaDlg::OnHelpVersion},
        {"sequential recording", &CTonvistaDlg::OnSoundRecordSequential},
    };
    std::vector<std::string> walked;
    const char* name = "";
    drive = [&](CDialog& d) {
        // The click on 1104 below opens dialog 120 while `name` still says "WAV processing", so
        // the detail dialog needs a name of its own in failures.
        const bool detail = d.GetTemplateId() == 120;
        const std::string what = detail ? std::string("WAV processing detail") : std::string(name);
        walked.push_back(what);
        ExpectFocusSeen(d, what);
        if (d.GetTemplateId() == 119)
            d.GetDlgItem(1104)->SendMessage(BM_CLICK); // opens the detail dialog
    };
    RunWindow([&](CTonvistaDlg& window) {
        AddSound(
            window, L"tone", 8000, [](double t) { return 0.5 * std::sin(2 * std::numbers::pi * 500 * t); }, 0.1);
        AddSound(
            window, L"second", 8000, [](double t) { return 0.3 * std::sin(2 * std::numbers::pi * 300 * t); }, 0.1);
        for (const Case& c : cases) {
            name = c.name;
            (window.*c.open)();
        }
    });
    // Eight commands and the detail dialog make nine walks. The focus checks sit in `drive`, so a
    // command that opened nothing would pass unnoticed without this count.
    EXPECT_EQ(walked.size(), std::size(cases) + 1) << "each dialog and the WAV processing detail were walked";
}

TEST_F(FocusSeen, OnEveryStopOfTheMainWindowAndItsToolWindows)
{
    RunWindow([&](CTonvistaDlg& window) {
        // The live graphs repaint on their own: still, only the focus changes the picture.
        window.StopCapture();
        ExpectFocusSeen(window, "main window");
        const struct {
            const char* name;
            CTonvistaDlg::ToolWindow which;
        } tools[] = {
            {"view settings", CTonvistaDlg::ToolWindow::ViewSetting},
            {"level meter", CTonvistaDlg::ToolWindow::LevelMeter},
            {"display range", CTonvistaDlg::ToolWindow::Codomain},
        };
        for (const auto& t : tools) {
            window.ShowToolWindow(t.which, true);
            // The next line dereferences the pointer, so a window that was not made has to end the
            // body here.
            ASSERT_NE(window.GetToolWindow(t.which), nullptr) << t.name;
            ExpectFocusSeen(*window.GetToolWindow(t.which), t.name);
            window.ShowToolWindow(t.which, false);
        }
    });
}

TEST_F(FocusSeen, OnEveryStopOfEachOptionPage)
{
    // Set ahead of RunWindow, so the window and its option sheet start with it on.
    CSystemProfile::GetCurrent().System.EnableHiddenProfile = true; // every page
    RunWindow([&](CTonvistaDlg& window) {
        window.StopCapture();
        window.ShowToolWindow(CTonvistaDlg::ToolWindow::Option, true);
        auto* sheet = static_cast<Dialog::COptionDlg*>(window.GetToolWindow(CTonvistaDlg::ToolWindow::Option));
        ASSERT_NE(sheet, nullptr);
        // With fewer than two entries the loop below would prove next to nothing.
        ASSERT_GE(sheet->GetPageNumbers().size(), 2u);
        for (const auto& [number, position] : sheet->GetPageNumbers()) {
            // An entry with a negative position is neither selected nor walked.
            if (position < 0)
                continue;
            sheet->SelectPage(number);
            // The walk takes the whole sheet, not the page alone, so controls of the sheet itself
            // are passed again with each page.
            ExpectFocusSeen(*sheet, "option page " + GenericUtility::WideToUtf8(sheet->GetPageCaption(number)));
        }
    });
}
