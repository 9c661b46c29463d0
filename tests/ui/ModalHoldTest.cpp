// A modal run holds the whole window it runs over: its menu bar strip and
// its pre-translation take nothing until the run ends, nested
// runs give each window back as it was, and a run given no owner holds the
// window a person answers now.
#include "TestSupport.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuBarStrip.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalLoops.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using testing_support::Click;
using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

constexpr UINT kOpenCommand = 100;

// A main window with a menu bar strip and a control that was disabled
// before any run; it notes the commands and the presses its pre-translation sees.
class MainWindow : public CWnd {
public:
    MainWindow()
    {
        Create(nullptr, RECT{0, 0, 400, 300}, 0, L"main");
        CMenu file;
        file.CreatePopupMenu();
        file.AppendMenu(MF_STRING, kOpenCommand, L"開く");
        menu.CreateMenu();
        menu.AppendMenu(MF_POPUP, file, L"ファイル");
        strip.Create(this, &menu);
        strip.Place(400);
        control.Create(this, RECT{10, 100, 60, 130}, 1);
        control.EnableWindow(false);
        DragAcceptFiles(this, true);
        ShowWindow(true);
    }
    QPoint TitleCentre() const
    {
        QMenuBar* bar = strip.GetWidget();
        return bar->actionGeometry(bar->actions().front()).center();
    }
    void ClickTitle() { Click(strip.GetWidget(), TitleCentre()); }
    std::vector<UINT> commands;
    std::vector<HWND> pressesSeen;
    int drops = 0;
    CWnd control;

protected:
    bool PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_LBUTTONDOWN)
            pressesSeen.push_back(msg->hwnd);
        return CWnd::PreTranslateMessage(msg);
    }
    bool OnCommand(WPARAM w, LPARAM) override
    {
        commands.push_back(LOWORD(w));
        return true;
    }
    void OnDropFiles(HDROP drop) override
    {
        ++drops;
        DragFinish(drop);
    }

private:
    CMenu menu;
    CMenuBarStrip strip;
};

bool MenuOpen() { return QApplication::activePopupWidget() != nullptr; }

void CloseMenu()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

class ModalHold : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
    void TearDown() override
    {
        SetDialogDriver({});
        CloseMenu();
    }
};

TEST_F(ModalHold, NestedRunsHoldTheirWindowsWholeAndGiveThemBackAsTheyWere)
{
    MainWindow main;
    // What each run saw, outermost first.
    struct Seen {
        bool mainEnabled, outerEnabled, menuOpened;
    };
    std::vector<Seen> seen;
    HWND outer = nullptr;
    SetDialogDriver([&](CDialog& d) {
        if (!outer) {
            outer = d.GetSafeHwnd();
            main.ClickTitle();
            seen.push_back({main.IsWindowEnabled(), d.IsWindowEnabled(), MenuOpen()});
            CloseMenu();
            // A box given no owner, as the About box opens: it holds the
            // box a person answers now, and the main window stays held.
            MessageBox(nullptr, L"inner", L"t", MB_OK);
            main.ClickTitle();
            seen.push_back({main.IsWindowEnabled(), d.IsWindowEnabled(), MenuOpen()});
            CloseMenu();
        } else {
            main.ClickTitle();
            seen.push_back({main.IsWindowEnabled(), CWnd::FromHandle(outer)->IsWindowEnabled(), MenuOpen()});
            CloseMenu();
        }
        d.EndDialog(IDOK);
    });
    MessageBox(&main, L"outer", L"t", MB_OK);
    ASSERT_EQ(seen.size(), 3u);
    const char* const when[] = {"under the outer box", "under the inner box", "under the outer box again"};
    const bool outerEnabled[] = {true, false, true};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(when[i]);
        EXPECT_FALSE(seen[i].mainEnabled);
        EXPECT_EQ(seen[i].outerEnabled, outerEnabled[i]);
        EXPECT_FALSE(seen[i].menuOpened) << "the menu bar took a click";
    }
    PumpEvents();
    EXPECT_TRUE(main.commands.empty());
    // Given back as it was: the window takes clicks again, the control that
    // was disabled before stays so.
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_FALSE(main.control.IsWindowEnabled());
    main.ClickTitle();
    EXPECT_TRUE(MenuOpen());
}

TEST_F(ModalHold, AFileDroppedOnAHeldWindowIsRefused)
{
    // A file that arrived under a box would be opened under its question.
    MainWindow main;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.wav")});
    const auto drop = [&] {
        QDragEnterEvent enter(QPoint(10, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.GetWidget(), &enter);
        QDropEvent dropped(QPointF(10, 200), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.GetWidget(), &dropped);
        return enter.isAccepted() || dropped.isAccepted();
    };
    bool acceptedInside = true;
    SetDialogDriver([&](CDialog& d) {
        acceptedInside = drop();
        d.EndDialog(IDOK);
    });
    MessageBox(&main, L"box", L"t", MB_OK);
    EXPECT_FALSE(acceptedInside);
    EXPECT_EQ(main.drops, 0);
    EXPECT_TRUE(drop());
    EXPECT_EQ(main.drops, 1);
}

TEST_F(ModalHold, AHeldOwnerSeesNothingOfTheWindowsOverIt)
{
    // A window it owns that runs no loop (a tool window) goes on passing
    // its messages through the owner's pre-translation; a box over it does not.
    const struct {
        const char* name;
        bool modal;
        bool seenByOwner;
    } cases[] = {{"a modeless window", false, true}, {"a modal box", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow main;
        HWND pressed = nullptr;
        const auto press = [&](CWnd& w) {
            pressed = w.GetSafeHwnd();
            Click(w.GetWidget(), QPoint(5, 5));
        };
        if (c.modal) {
            SetDialogDriver([&](CDialog& d) {
                press(d);
                d.EndDialog(IDOK);
            });
            MessageBox(&main, L"box", L"t", MB_OK);
        } else {
            CWnd tool;
            tool.Create(nullptr, RECT{0, 0, 100, 100});
            tool.SetOwner(&main);
            tool.ShowWindow(true);
            press(tool);
        }
        const bool seen =
            std::find(main.pressesSeen.begin(), main.pressesSeen.end(), pressed) != main.pressesSeen.end();
        EXPECT_EQ(seen, c.seenByOwner);
    }
}

// A person reading a box is no work of the code that opened it: the runs'
// time, read in one loop, grows while a run opened from that loop is up
// (what runs inside it counted with it, once), and at no other time.
TEST_F(ModalHold, TheRunsTimeGrowsOnlyWhileARunOpenedFromTheReadingLoopIsUp)
{
    using namespace std::chrono;
    using Clock = steady_clock;
    // The holds are what is measured: a box kept up, work done outside any box.
    const auto hold = [](milliseconds ms) { std::this_thread::sleep_until(Clock::now() + ms); };
    MainWindow main;
    const std::uint64_t start = ModalRunMilliseconds();
    hold(milliseconds(50));
    EXPECT_EQ(ModalRunMilliseconds(), start) << "work outside any run";

    std::uint64_t innerUp = 0;
    bool inOuter = false;
    SetDialogDriver([&](CDialog& d) {
        if (!inOuter) {
            inOuter = true;
            const std::uint64_t here = ModalRunMilliseconds();
            MessageBox(nullptr, L"inner", L"t", MB_OK);
            innerUp = ModalRunMilliseconds() - here;
            hold(milliseconds(40));
        } else {
            hold(milliseconds(60));
        }
        d.EndDialog(IDOK);
    });
    const Clock::time_point opened = Clock::now();
    MessageBox(&main, L"outer", L"t", MB_OK);
    const auto outerUp = static_cast<std::uint64_t>(duration_cast<milliseconds>(Clock::now() - opened).count());
    const std::uint64_t up = ModalRunMilliseconds() - start;
    EXPECT_GE(innerUp, 60u) << "the inner box, read inside the outer one";
    EXPECT_GE(up, 100u) << "the outer box with the inner one inside it";
    // Within a millisecond of rounding: the inner box is not counted twice.
    EXPECT_LE(up, outerUp + 1);
}

} // namespace
