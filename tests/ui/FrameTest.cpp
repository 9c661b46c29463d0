// The framed top-level window: a menu bar from a menu template above the
// client area, commands after the menu closes, WM_INITMENUPOPUP before a menu
// opens, items by position and command, and the loop that ends with the window.
#include "TestSupport.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MenuBarStrip.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <memory>

using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

constexpr UINT IDR_MAIN = 200, ID_OPEN = 32771, ID_LOUD = 32772, ID_EXIT = 32773, ID_ABOUT = 32774;

const char* kMenu = R"res(id IDR_MAIN 200
id ID_OPEN 32771
id ID_LOUD 32772
id ID_EXIT 32773
id ID_ABOUT 32774
menu IDR_MAIN
  popup "ファイル(&F)"
    item "&Open...\tCtrl+O" ID_OPEN
    item "&Loud" ID_LOUD checked
    separator
    item "E&xit" ID_EXIT grayed
  end
  popup "&Help"
    item "&About" ID_ABOUT
  end
end
)res";

class MainFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;
    int initMenus = 0;

protected:
    bool OnCommand(WPARAM w, LPARAM) override
    {
        commands.push_back(static_cast<UINT>(LOWORD(w)));
        return true;
    }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_INITMENUPOPUP) {
            ++initMenus;
            // Updated as the menu opens: the exit item becomes available.
            GetMenu()->EnableMenuItem(ID_EXIT, MF_ENABLED);
            return 0;
        }
        return CFrameWnd::WindowProc(msg, w, l);
    }
};

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        std::string error;
        ASSERT_TRUE(res.Parse(kMenu, &error)) << error;
        SetResources(&res);
    }
    void TearDown() override { SetResources(nullptr); }
    ResourceFile res;
};

} // namespace

TEST_F(FrameFixture, MenuBarFromATemplateSitsAboveTheClient)
{
    MainFrame frame;
    ASSERT_TRUE(frame.Create(L"Korvex", RECT{50, 50, 450, 350}, IDR_MAIN));
    frame.ShowWindow(true);
    QMenuBar* bar = frame.GetMenuBarWidget();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("ファイル(&F)"));
    RECT window, client;
    frame.GetWindowRect(&window);
    frame.GetClientRect(&client);
    EXPECT_EQ(client.right,
              window.right - window.left -
                  (frame.GetWidget()->window()->frameGeometry().width() - frame.GetWidget()->window()->width()));
    EXPECT_EQ(client.bottom, frame.GetWidget()->window()->height() - bar->height());
    EXPECT_GT(bar->height(), 0);

    // Items by position and by command, in submenus too.
    CMenu* menu = frame.GetMenu();
    CMenu* file = menu->GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(menu->GetMenuItemID(0), static_cast<UINT>(-1)); // a submenu has no command
    EXPECT_EQ(file->GetMenuItemID(1), ID_LOUD);
    EXPECT_EQ(file->GetMenuString(0, MF_BYPOSITION), L"&Open...\tCtrl+O");
    EXPECT_EQ(menu->GetMenuState(ID_LOUD, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(menu->CheckMenuItem(ID_LOUD, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_TRUE(file->ModifyMenu(0, MF_BYPOSITION | MF_STRING, ID_OPEN, L"&Open file"));
    EXPECT_EQ(menu->GetMenuString(ID_OPEN, MF_BYCOMMAND), L"&Open file");
    EXPECT_EQ(menu->GetMenuState(ID_EXIT, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);

    // Opening the menu asks the frame first; the item it enabled can be chosen.
    QMenu* qfile = bar->actions()[0]->menu();
    ASSERT_NE(qfile, nullptr);
    emit qfile->aboutToShow();
    EXPECT_EQ(frame.initMenus, 1);
    QAction* exit = nullptr;
    for (QAction* a : qfile->actions())
        if (a->text() == QStringLiteral("E&xit"))
            exit = a;
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isEnabled());
    exit->trigger();
    EXPECT_TRUE(frame.commands.empty()); // posted: after the menu has closed
    ASSERT_TRUE(PumpUntil([&] { return !frame.commands.empty(); }, 2000));
    EXPECT_EQ(frame.commands[0], ID_EXIT);
    frame.DestroyWindow();
}

TEST_F(FrameFixture, QtShortcutsOfTheMenuBarNeverFireAndAltOpensTheMenu)
{
    MainFrame frame;
    ASSERT_TRUE(frame.Create(L"Korvex", RECT{0, 0, 300, 200}, IDR_MAIN));
    frame.ShowWindow(true);
    QWidget* client = frame.GetWidget();
    QKeyEvent over(QEvent::ShortcutOverride, Qt::Key_H, Qt::AltModifier, 43, 0, 0, "h");
    QApplication::sendEvent(client, &over);
    EXPECT_TRUE(over.isAccepted()); // claimed by the loop
    QKeyEvent press(QEvent::KeyPress, Qt::Key_H, Qt::AltModifier, 43, 0, 0, "h");
    QApplication::sendEvent(client, &press);
    EXPECT_EQ(frame.GetMenuBarWidget()->activeAction(), frame.GetMenuBarWidget()->actions()[1]);
    frame.GetMenuBarWidget()->setActiveAction(nullptr);
    frame.DestroyWindow();
}

TEST_F(FrameFixture, ClosingTheMainWindowEndsTheLoopThatOwnsIt)
{
    MainFrame frame;
    ASSERT_TRUE(frame.Create(L"Korvex", RECT{0, 0, 300, 200}));
    frame.ShowWindow(true);
    QTimer::singleShot(0, [&] {
        QCloseEvent close;
        QApplication::sendEvent(frame.GetWidget()->window(), &close); // the close box: WM_CLOSE, then destroyed
    });
    RunMessageLoop(frame);
    EXPECT_EQ(frame.GetSafeHwnd(), nullptr);
}

// The strip a dialog shows its menu in: a state change reaches the very
// action on screen, so a menu that is open stays open and shows it; a new
// item rebuilds the bar.
TEST_F(FrameFixture, MenuBarStripShowsEveryChangeOfItsMenuAtOnce)
{
    MainFrame host;
    ASSERT_TRUE(host.Create(L"Korvex", RECT{0, 0, 300, 200}));
    host.ShowWindow(true);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MAIN));
    auto strip = std::make_unique<CMenuBarStrip>();
    ASSERT_TRUE(strip->Create(&host, &menu));
    QMenuBar* bar = strip->GetWidget();
    ASSERT_EQ(bar->actions().size(), 2);
    QMenu* file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    file->popup(QPoint(0, 0));
    QAction* exit = file->actions()[3];
    ASSERT_EQ(exit->data().toUInt(), ID_EXIT);
    EXPECT_FALSE(exit->isEnabled());

    menu.EnableMenuItem(ID_EXIT, MF_BYCOMMAND | MF_ENABLED);
    menu.GetSubMenu(0)->CheckMenuItem(ID_LOUD, MF_BYCOMMAND | MF_UNCHECKED);
    EXPECT_EQ(file->actions()[3], exit);
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_FALSE(file->actions()[1]->isChecked());
    EXPECT_TRUE(file->isVisible());
    file->hide();

    // Chosen items reach the window after the menu has closed.
    exit->trigger();
    EXPECT_TRUE(PumpUntil([&] { return !host.commands.empty(); }, 20000));
    EXPECT_EQ(host.commands, std::vector<UINT>{ID_EXIT});

    menu.GetSubMenu(1)->AppendMenu(MF_STRING, 40000, L"&New");
    ASSERT_EQ(bar->actions()[1]->menu()->actions().size(), 2);
    EXPECT_EQ(bar->actions()[1]->menu()->actions()[1]->text(), QStringLiteral("&New"));
    // Another command under the same text: the item sends the new one.
    menu.ModifyMenu(ID_ABOUT, MF_BYCOMMAND | MF_STRING, 40001, L"&About");
    host.commands.clear();
    bar->actions()[1]->menu()->actions()[0]->trigger();
    EXPECT_TRUE(PumpUntil([&] { return !host.commands.empty(); }, 20000));
    EXPECT_EQ(host.commands, std::vector<UINT>{40001});

    // The strip stops watching when it goes; the menu lives on.
    strip.reset();
    EXPECT_FALSE(menu.onChange);
    EXPECT_FALSE(menu.GetSubMenu(0)->onChange);
    host.DestroyWindow();
}
