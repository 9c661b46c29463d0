// The dialog bar: made from a template, laid out with the tool bar and the
// status bar, its controls' commands passed on to the parent.
#include "TestSupport.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DialogBar.h"
#include "platform/ui/Resource.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

using testing_support::EnsureApp;
using testing_support::RectText;
using namespace platform::ui;

namespace {

// The ids have to match the templates loaded in SetUp. The expected log lines below spell 1396,
// 1068 and 1069 out as text, so a changed id has to be changed there as well.
constexpr UINT IDD_SETTINGS_BAR = 143, IDC_FFT_LINES = 1396, IDC_OVERLAP = 1068, IDC_OVERLAP_SPIN = 1069;

// Logs what reaches a window (commands, scroll messages), then lets the base handle it.
template <class Base>
struct Log : Base {
    std::vector<std::string> log;
    // An entry holds the control's id (low word) and the notification code (high word). It is
    // written before the base runs, and the base's answer is dropped: the command counts as
    // handled whatever the base returns.
    bool OnCommand(WPARAM w, LPARAM l) override
    {
        log.push_back("cmd " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
        Base::OnCommand(w, l);
        return true;
    }
    // Unlike a command, a scroll ends here and is not handed to the base. The entry reads id,
    // scroll code, position, with id 0 where no control sent it.
    void OnVScroll(UINT code, UINT pos, CWnd* bar) override
    {
        log.push_back("vscroll " + std::to_string(bar ? bar->GetDlgCtrlID() : 0) + " " + std::to_string(code) + " " +
                      std::to_string(pos));
    }
};

// The place of a window within its parent, with right and bottom just past the last pixel as RECT
// has them. QRect::right() would be one less: a width of 720 from 0 gives 720 here, not 719.
RECT RectIn(CWnd& w)
{
    const QRect g = w.GetWidget()->geometry();
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

class DialogBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        std::string error;
        ASSERT_TRUE(resources.Load(":/tests/ui/res/Bars.krc", &error)) << error;
        ASSERT_TRUE(resources.Load(":/tests/ui/res/Dialogs.krc", &error)) << error;
        // Has to come before the bars are made, since LoadToolBar and the dialog bar's Create name
        // their resources by id only.
        SetResources(&resources);
        frame.Create(nullptr, RECT{0, 0, 720, 300});
        frame.ShowWindow(true);
        ASSERT_TRUE(toolBar.Create(&frame));
        ASSERT_TRUE(toolBar.LoadToolBar(128));
        ASSERT_TRUE(bar.Create(&frame, IDD_SETTINGS_BAR, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_3D, 0xE800));
        ASSERT_TRUE(statusBar.Create(&frame));
    }
    // The window goes first, while its bars and the resources still exist. The resource pointer is
    // then cleared because it points at a member that ends with the fixture.
    void TearDown() override
    {
        frame.DestroyWindow();
        SetResources(nullptr);
    }
    ResourceFile resources;
    Log<CWnd> frame;
    CToolBar toolBar;
    Log<CDialogBar> bar;
    CStatusBar statusBar;
};

TEST_F(DialogBarFixture, BarsStackUnderTheToolBarAndAboveTheStatusBarThoughTwoShareAnId)
{
    // The tool bar and the settings bar both carry 0xE800: the id finds one, the walk finds both.
    EXPECT_EQ(frame.GetDlgItem(0xE800), &toolBar);
    EXPECT_EQ(ControlBars(&frame), (std::vector<CWnd*>{&toolBar, &bar, &statusBar}));
    // Both ends of the id range count, so a range of one id finds the status bar, which was
    // created without naming an id.
    EXPECT_EQ(ControlBars(&frame, 0xE801, 0xE801), std::vector<CWnd*>{&statusBar});

    RECT rest{};
    RepositionBars(&frame, 0xE800, 0xE8FF, &rest);
    const RECT tool = RectIn(toolBar), settings = RectIn(bar), status = RectIn(statusBar);
    EXPECT_EQ(tool.top, 0);
    EXPECT_EQ(settings.top, tool.bottom);
    // Vertical dialog units are eighths of the base height: 24 * 13 / 8 = 39.
    EXPECT_EQ(settings.bottom - settings.top, 39) << "24 dialog units of 13-pixel base";
    const QSize client = frame.GetWidget()->size();
    EXPECT_EQ(settings.right, client.width());
    EXPECT_EQ(status.bottom, client.height());
    EXPECT_EQ(RectText(rest), RectText(RECT{0, settings.bottom, client.width(), status.top}));

    // A hidden bar takes no room; the parent growing takes the bars along.
    toolBar.ShowWindow(false);
    frame.MoveWindow(RECT{0, 0, 800, 400});
    // The bars are laid out again only after both changes, so this one pass has to show the hidden
    // tool bar's room given up and the new width and height taken over.
    RepositionBars(&frame, 0xE800, 0xE8FF, &rest);
    const QSize grown = frame.GetWidget()->size();
    EXPECT_GT(grown.width(), client.width());
    EXPECT_EQ(RectIn(bar).top, 0);
    EXPECT_EQ(RectIn(bar).right, grown.width());
    EXPECT_EQ(RectIn(statusBar).bottom, grown.height());
    EXPECT_EQ(rest.top, RectIn(bar).bottom);

    // The controls sit on the bar in dialog units of the template's font.
    CWnd* combo = bar.GetDlgItem(IDC_FFT_LINES);
    ASSERT_NE(combo, nullptr);
    // Horizontal units are quarters of the base width: 39 * 7 / 4 = 68.25, which rounds to 68.
    EXPECT_EQ(combo->GetWidget()->geometry().left(), 68) << "39 units of a 7-pixel base, rounded";
    EXPECT_EQ(bar.GetDlgItem(IDC_FFT_LINES)->GetParent(), &bar);
}

TEST_F(DialogBarFixture, CommandsGoOnToTheParentAndScrollsStayWithTheBar)
{
    CWnd* combo = bar.GetDlgItem(IDC_FFT_LINES);
    for (const wchar_t* item : {L"256", L"512", L"1024"})
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    combo->SendMessage(CB_SETCURSEL, 0);
    bar.GetDlgItem(IDC_OVERLAP_SPIN)->SendMessage(UDM_SETRANGE32, 0, 99);
    bar.GetDlgItem(IDC_OVERLAP_SPIN)->SendMessage(UDM_SETPOS32, 0, 50);
    // Both logs start empty after the filling above, so they hold only what the key press causes.
    frame.log.clear();
    bar.log.clear();

    QWidget* cw = combo->GetWidget();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, 116, 0, 0);
    QApplication::sendEvent(cw, &down);
    EXPECT_EQ(frame.log, bar.log) << "what the bar does not take goes on to the parent";
    EXPECT_EQ(frame.log, (std::vector<std::string>{"cmd 1396 " + std::to_string(CBN_SELCHANGE),
                                                   "cmd 1396 " + std::to_string(CBN_SELENDOK)}));

    frame.log.clear();
    bar.log.clear();
    QWidget* sw = bar.GetDlgItem(IDC_OVERLAP_SPIN)->GetWidget();
    // A point near the top of the spin control, on its upper arrow, so a press counts upwards.
    const QPointF up(2, 1);
    QMouseEvent press(QEvent::MouseButtonPress, up, sw->mapToGlobal(up), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(sw, &press);
    // The button list is empty because Qt gives the buttons still held after the event.
    QMouseEvent release(QEvent::MouseButtonRelease, up, sw->mapToGlobal(up), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(sw, &release);
    EXPECT_EQ(bar.GetDlgItemText(IDC_OVERLAP), L"51");
    // The buddy's change notifications are commands: the parent hears them, not the scrolls.
    const std::vector<std::string> buddy{"cmd 1068 " + std::to_string(EN_UPDATE),
                                         "cmd 1068 " + std::to_string(EN_CHANGE)};
    EXPECT_EQ(frame.log, buddy);
    // Code 4 is SB_THUMBPOSITION with the new position and 8 is SB_ENDSCROLL. The buddy's text
    // changes first, so its two commands stand before the scrolls.
    EXPECT_EQ(bar.log, (std::vector<std::string>{buddy[0], buddy[1], "vscroll 1069 4 51", "vscroll 1069 8 51"}));
}

} // namespace
