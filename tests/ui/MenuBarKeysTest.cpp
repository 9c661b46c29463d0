// The menu bar from the keyboard, one mechanism for a frame's own bar and a
// menu bar strip in a dialog: Alt and a title's mnemonic open its menu with
// the first item highlighted, F10 and a lone Alt move the keyboard to the
// bar, the arrows and Return run an item, and each Esc goes one step back
// (the menu, then the bar, giving the keyboard back to the control that had
// it) without the window seeing it; a dialog's own mnemonic goes before a
// title's; Right and Left go from menu to menu also after Up or Down.
#include "TestSupport.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MenuBarStrip.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <vector>

using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

constexpr UINT IDR_BAR = 300, IDD_HOST = 301, ID_OPEN = 32771, ID_SAVE = 32772, ID_RUN = 32773, ID_ABOUT = 32774,
               ID_RATE = 32775, ID_RECENT1 = 32776, IDC_TEXT = 1001, IDC_GO = 1002;

const char* kResources = R"res(id IDR_BAR 300
id IDD_HOST 301
id ID_OPEN 32771
id ID_SAVE 32772
id ID_RUN 32773
id ID_ABOUT 32774
id ID_RATE 32775
id ID_RECENT1 32776
id IDC_TEXT 1001
id IDC_GO 1002
menu IDR_BAR
  popup "ファイル(&F)"
    item "&Open" ID_OPEN
    item "&Save" ID_SAVE
    item "&Rate..." ID_RATE grayed
    separator
    popup "&Recent"
      item "one" ID_RECENT1
    end
  end
  popup "&Go"
    item "&Run" ID_RUN
  end
  popup "&Help"
    item "&About" ID_ABOUT
  end
end
dialog IDD_HOST 0 0 200 100 "host"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Edit IDC_TEXT 7 40 80 12 "" WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL
  control Button IDC_GO 100 40 50 14 "&Go" WS_TABSTOP
end
)res";

// What a window under test saw: commands and Cancel (Esc of a dialog).
struct Seen {
    std::vector<UINT> commands;
    int cancels = 0;
};

// A window with the menu above: its bar, and the control the keyboard is with.
class Host {
public:
    virtual ~Host() = default;
    virtual QMenuBar* Bar() const = 0;
    virtual QWidget* Home() const = 0;
    Seen seen;
    // The commands of the items the keyboard highlighted (a strip reports them).
    std::vector<UINT> highlighted;
};

class FrameHost : public Host {
public:
    FrameHost()
    {
        frame.seen = &seen;
        frame.Create(L"frame", RECT{0, 0, 400, 300}, IDR_BAR);
        frame.ShowWindow(true);
    }
    ~FrameHost() override { frame.DestroyWindow(); }
    QMenuBar* Bar() const override { return frame.GetMenuBarWidget(); }
    QWidget* Home() const override { return frame.GetWidget(); }

private:
    class Frame : public CFrameWnd {
    public:
        Seen* seen = nullptr;

    protected:
        bool OnCommand(WPARAM w, LPARAM) override
        {
            seen->commands.push_back(LOWORD(w));
            return true;
        }
    };
    mutable Frame frame;
};

class DialogHost : public Host {
public:
    DialogHost()
    {
        dialog.host = this;
        dialog.Create(IDD_HOST);
        dialog.ShowWindow(true);
    }
    ~DialogHost() override { dialog.DestroyWindow(); }
    QMenuBar* Bar() const override { return dialog.strip.GetWidget(); }
    QWidget* Home() const override { return dialog.GetDlgItem(IDC_TEXT)->GetWidget(); }

private:
    class Dialog : public CDialog {
    public:
        Dialog() : CDialog(IDD_HOST) {}
        Host* host = nullptr;
        CMenu menu;
        CMenuBarStrip strip;

    protected:
        bool OnInitDialog() override
        {
            CDialog::OnInitDialog();
            menu.LoadMenu(IDR_BAR);
            strip.Create(this, &menu);
            strip.Place(300);
            strip.onHighlight = [this](UINT id) { host->highlighted.push_back(id); };
            return true;
        }
        bool OnCommand(WPARAM w, LPARAM l) override
        {
            // Menu items, and the button (not Esc's Cancel, nor the edit's notifications).
            if ((l == 0 && LOWORD(w) != IDCANCEL) || (LOWORD(w) == IDC_GO && HIWORD(w) == BN_CLICKED)) {
                host->seen.commands.push_back(LOWORD(w));
                return true;
            }
            return CDialog::OnCommand(w, l);
        }
        void OnCancel() override { ++host->seen.cancels; } // the window stays
    };
    mutable Dialog dialog;
};

struct HostCase {
    const char* name;
    std::function<std::unique_ptr<Host>()> make;
    // Alt+G: the frame opens the menu 'Go', the dialog clicks its button '&Go'.
    bool goOpensMenu;
    // Esc with no menu open: a dialog's Cancel.
    int cancelsOfEsc;
    bool reportsHighlight;
};

const HostCase kHosts[] = {
    {"a frame", [] { return std::make_unique<FrameHost>(); }, true, 0, false},
    {"a dialog with a menu bar strip", [] { return std::make_unique<DialogHost>(); }, false, 1, true},
};

// A key as the window system delivers it: to the open menu, else to the
// widget of the window that has the keyboard.
void Key(const Host& host, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    for (const QEvent::Type t : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QWidget* window = host.Home()->window();
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : window->focusWidget();
        // The event of Alt itself tells the modifiers after it.
        const Qt::KeyboardModifiers after =
            key == Qt::Key_Alt ? (t == QEvent::KeyRelease ? Qt::AltModifier : Qt::NoModifier) : mods;
        QKeyEvent e(t, key, after, text);
        QApplication::sendEvent(to ? to : window, &e);
    }
}

// The widget that has the keyboard while the host's window is active.
QWidget* KeyboardOf(const Host& host) { return host.Home()->window()->focusWidget(); }

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
// Alt+F: the menu it opened, or none.
QMenu* OpenFileMenu(const Host& host)
{
    Key(host, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
    return OpenMenu();
}
QString Text(const QAction* a) { return a ? a->text() : QStringLiteral("(none)"); }

class MenuBarKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        res = testing_support::ParseResources(kResources);
        SetResources(&res);
    }
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        SetResources(nullptr);
    }
    // The host shown and active, the keyboard with its home control.
    static std::unique_ptr<Host> Show(const HostCase& c)
    {
        std::unique_ptr<Host> host = c.make();
        Activate(*host);
        host->Home()->setFocus();
        EXPECT_EQ(KeyboardOf(*host), host->Home());
        return host;
    }
    // The offscreen platform activates a menu's window after it has closed:
    // the host is made the active window again, as it is on a desktop.
    static void Activate(const Host& host)
    {
        QWidget* window = host.Home()->window();
        window->activateWindow();
        PumpUntil([&] { return QApplication::activeWindow() == window; }, 5000);
    }
    // Runs the posted commands until there are n.
    static bool CommandsRun(const Host& host, std::size_t n)
    {
        const bool done = PumpUntil([&] { return host.seen.commands.size() == n; }, 5000);
        Activate(host);
        return done;
    }
    ResourceFile res;
};

TEST_F(MenuBarKeys, AltAndAMnemonicOpenTheMenuAndEachEscGoesOneStepBack)
{
    for (const HostCase& c : kHosts) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Host> host = Show(c);
        QMenu* file = OpenFileMenu(*host);
        ASSERT_NE(file, nullptr) << "Alt+F opened no menu";
        EXPECT_EQ(file, host->Bar()->actions()[0]->menu());
        EXPECT_EQ(Text(file->activeAction()), QStringLiteral("&Open"));
        if (c.reportsHighlight) {
            EXPECT_EQ(host->highlighted, std::vector<UINT>{ID_OPEN}) << "no help for the highlighted item";
        }

        Key(*host, Qt::Key_Escape);
        EXPECT_EQ(OpenMenu(), nullptr);
        EXPECT_EQ(KeyboardOf(*host), host->Bar()) << "the first Esc left the bar";
        EXPECT_EQ(Text(host->Bar()->activeAction()), QStringLiteral("ファイル(&F)"));

        Key(*host, Qt::Key_Escape);
        EXPECT_EQ(KeyboardOf(*host), host->Home()) << "the keyboard did not go back to the control";
        EXPECT_EQ(host->seen.cancels, 0) << "an Esc meant for the menu reached the window";

        Key(*host, Qt::Key_Escape);
        EXPECT_EQ(host->seen.cancels, c.cancelsOfEsc);
        PumpEvents();
        EXPECT_TRUE(host->seen.commands.empty());

        // A dialog's own mnemonic goes before a title's.
        Key(*host, Qt::Key_G, Qt::AltModifier, QStringLiteral("g"));
        QMenu* go = OpenMenu();
        EXPECT_EQ(go != nullptr, c.goOpensMenu);
        if (go) {
            EXPECT_EQ(go, host->Bar()->actions()[1]->menu());
        }
        PumpEvents();
        EXPECT_EQ(host->seen.commands, c.goOpensMenu ? std::vector<UINT>{} : std::vector<UINT>{IDC_GO});
    }
}

TEST_F(MenuBarKeys, F10ThenTheArrowsAndReturnRunTheItemReached)
{
    for (const HostCase& c : kHosts) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Host> host = Show(c);
        Key(*host, Qt::Key_F10);
        EXPECT_EQ(KeyboardOf(*host), host->Bar()) << "F10 left the keyboard where it was";
        EXPECT_EQ(OpenMenu(), nullptr);
        Key(*host, Qt::Key_Right);
        Key(*host, Qt::Key_Right);
        EXPECT_EQ(Text(host->Bar()->activeAction()), QStringLiteral("&Help"));
        Key(*host, Qt::Key_Down);
        ASSERT_NE(OpenMenu(), nullptr);
        EXPECT_EQ(Text(OpenMenu()->activeAction()), QStringLiteral("&About"));
        Key(*host, Qt::Key_Return);
        EXPECT_TRUE(CommandsRun(*host, 1));
        EXPECT_EQ(host->seen.commands, std::vector<UINT>{ID_ABOUT});
        EXPECT_EQ(KeyboardOf(*host), host->Home()) << "the keyboard did not go back to the control";
        // An item's mnemonic runs it too.
        Key(*host, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
        Key(*host, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
        EXPECT_TRUE(CommandsRun(*host, 2));
        EXPECT_EQ(host->seen.commands.back(), ID_SAVE);
        EXPECT_EQ(host->seen.cancels, 0);
    }
}

TEST_F(MenuBarKeys, OnlyALoneAltMovesTheKeyboardToTheBarAndBack)
{
    for (const HostCase& c : kHosts) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Host> host = Show(c);
        Key(*host, Qt::Key_Alt);
        EXPECT_EQ(KeyboardOf(*host), host->Bar()) << "a lone Alt did not move to the bar";
        Key(*host, Qt::Key_Alt);
        EXPECT_EQ(KeyboardOf(*host), host->Home()) << "a lone Alt did not leave the bar";
        // Alt held for another key (no title's) is no lone Alt.
        const auto send = [&](QEvent::Type t, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
            QKeyEvent e(t, key, mods, text);
            QApplication::sendEvent(KeyboardOf(*host), &e);
        };
        send(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        send(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
        send(QEvent::KeyRelease, Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
        send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        EXPECT_EQ(KeyboardOf(*host), host->Home()) << "Alt+X moved the keyboard to the bar";
        EXPECT_EQ(OpenMenu(), nullptr);
        // Nor is Alt held for a click or a turn of the wheel.
        const QPointF at(2, 2);
        const struct {
            const char* what;
            std::function<void(QWidget*)> input;
        } pointer[] = {
            {"a click", [](QWidget* w) { testing_support::Click(w, QPoint(2, 2)); }},
            {"a wheel turn",
             [&](QWidget* w) {
                 QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::AltModifier,
                                   Qt::NoScrollPhase, false);
                 QApplication::sendEvent(w, &wheel);
             }},
        };
        for (const auto& p : pointer) {
            host->Home()->setFocus();
            send(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
            p.input(host->Home());
            send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
            EXPECT_EQ(KeyboardOf(*host), host->Home()) << "Alt held for " << p.what << " moved the keyboard to the bar";
        }
    }
}

// Once Up or Down chose an item, the menu has the keyboard; Right and Left
// still go to the next and the previous title, each time the menu opens.
TEST_F(MenuBarKeys, RightAndLeftLeaveAMenuAlsoAfterUpOrDownChoseAnItem)
{
    for (const HostCase& c : kHosts) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Host> host = Show(c);
        const auto title = [&] {
            const QList<QAction*> titles = host->Bar()->actions();
            for (QAction* t : titles)
                if (t->menu() && t->menu() == OpenMenu())
                    return t->text().toStdString();
            return std::string("no menu open");
        };
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            Key(*host, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
            ASSERT_EQ(title(), "ファイル(&F)");
            const struct {
                int key;
                const char* open;
            } keys[] = {
                {Qt::Key_Down, "ファイル(&F)"}, {Qt::Key_Right, "&Go"},
                {Qt::Key_Down, "&Go"},          {Qt::Key_Right, "&Help"},
                {Qt::Key_Up, "&Help"},          {Qt::Key_Left, "&Go"},
                {Qt::Key_Left, "ファイル(&F)"}, {Qt::Key_Escape, "no menu open"},
            };
            for (const auto& k : keys) {
                Key(*host, k.key);
                EXPECT_EQ(title(), k.open) << "after " << QKeySequence(k.key).toString().toStdString();
            }
            Key(*host, Qt::Key_Escape);
            EXPECT_EQ(KeyboardOf(*host), host->Home());
        }
        EXPECT_EQ(host->seen.cancels, 0);
        PumpEvents();
        EXPECT_TRUE(host->seen.commands.empty());
    }
}

// A letter shared by a greyed item and a submenu: each press highlights the
// next item with it, the greyed one too, runs nothing and opens nothing;
// Right then opens the submenu reached.
TEST_F(MenuBarKeys, ALetterSharedWithAGreyedItemMovesTheHighlightOnAtEachPress)
{
    for (const HostCase& c : kHosts) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Host> host = Show(c);
        QMenu* file = OpenFileMenu(*host);
        ASSERT_NE(file, nullptr) << "Alt+F opened no menu";
        for (const char* expected : {"&Rate...", "&Recent", "&Rate...", "&Recent"}) {
            Key(*host, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
            EXPECT_EQ(OpenMenu(), file) << "R left the File menu";
            EXPECT_EQ(Text(file->activeAction()).toStdString(), expected);
        }
        Key(*host, Qt::Key_Right);
        QMenu* recent = file->actions().back()->menu();
        ASSERT_NE(recent, nullptr);
        EXPECT_EQ(OpenMenu(), recent) << "Right did not open the submenu highlighted";
        Key(*host, Qt::Key_Escape);
        Key(*host, Qt::Key_Escape);
        Key(*host, Qt::Key_Escape);
        PumpEvents();
        EXPECT_TRUE(host->seen.commands.empty());
    }
}

} // namespace
