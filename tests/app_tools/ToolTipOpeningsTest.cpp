// The tool dialogs the main window keeps between openings, under a pointer a
// person moves on an X server of the test's own: every opening is a new
// window, and its controls show their tips each time.
#include "ToolWindowFixture.h"

#include "tests/support/PointerDisplay.h"
#include "ui/Dialog/WindowSettings.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace apptools_test;
using korvex_test::PointerDisplay;

QPoint CentreOf(CWnd& control)
{
    RECT r;
    control.GetClientRect(&r);
    return control.GetWidget()->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// A point of a list below its few rows, where no cell shows a tip of its own.
QPoint BelowTheRows(CWnd& list)
{
    RECT r;
    list.GetClientRect(&r);
    return list.GetWidget()->mapToGlobal(QPoint((r.left + r.right) / 2, r.bottom - 24));
}

class ToolTipOpenings : public korvex_test::PointerDisplayTest<ToolWindowTest> {
protected:
    static void SetUpTestSuite()
    {
        // The server first: the application object takes the display it finds.
        PointerDisplayTest::SetUpTestSuite();
        ToolWindowTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        if (!display)
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ToolWindowTest::SetUp();
        Dialog::BindWindowSettings({[] { return true; }, [] { return true; }});
    }
    void TearDown() override
    {
        if (!display)
            return;
        Dialog::BindWindowSettings({});
        ToolWindowTest::TearDown();
    }
};

TEST_F(ToolTipOpenings, EveryKeptToolDialogShowsItsTipsAtEachOpening)
{
    constexpr int kOpenings = 3;
    const struct {
        const char* dialog;
        void (CTonvistaDlg::*open)();
        UINT control;
        QPoint (*at)(CWnd&);
        UINT tip;
    } cases[] = {
        {"recording list", &CTonvistaDlg::OnToolDataList, 1216, CentreOf, 1216},
        {"recording list choosing the correlation partner", &CTonvistaDlg::OnToolCorrelation, 1215, BelowTheRows, 1241},
        {"test signal", &CTonvistaDlg::OnToolSineWave, 1188, CentreOf, 1188},
        {"WAV processing", &CTonvistaDlg::OnToolMorlap, 1088, CentreOf, 1088},
        {"cut-out", &CTonvistaDlg::OnToolPickUp, 1350, CentreOf, 1350},
    };
    RunWindow([&](CTonvistaDlg& window) {
        AddSound(
            window, L"tone", 8000, [](double t) { return 0.5 * std::sin(2 * std::numbers::pi * 500 * t); }, 0.1);
        for (const auto& c : cases) {
            std::wstring tip;
            ASSERT_TRUE(Dialog::LoadControlHelpText(c.tip, tip)) << c.dialog;
            int opening = 0;
            drive = [&](CDialog& d) {
                const std::string where = std::string(c.dialog) + ", opening " + std::to_string(opening);
                CWnd* control = d.GetDlgItem(c.control);
                ASSERT_NE(control, nullptr) << where;
                ASSERT_TRUE(PointerDisplay::WaitFor([&] { return control->GetWidget()->isVisible(); })) << where;
                // From the dialog's corner to the control, a pixel beside the
                // last opening's spot, as a person comes to it again (Qt takes
                // no move to where it saw the pointer last).
                ASSERT_TRUE(PointerDisplay::MoveTo(d.GetWidget()->mapToGlobal(QPoint(3, 3)))) << where;
                Expect(c.at(*control) + QPoint(opening, 0), {tip}, where);
            };
            for (opening = 1; opening <= kOpenings; ++opening)
                (window.*c.open)();
        }
    });
}

} // namespace
