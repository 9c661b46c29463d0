/*
 * Builds top-level frames from a host widget that holds a menu bar and, below it, a painted client
 * widget. CreateWidget makes all three and returns the client, while the host goes into the
 * record's outer. SetMenu copies the menu, hooks its change callback to DrawMenuBar and keeps the
 * frame's rectangle; DrawMenuBar rebuilds the Qt bar from the copy, and LayOutFrame divides the
 * height between bar and client. Opening a popup sends WM_INITMENUPOPUP to the frame, and a chosen
 * item comes back as a posted WM_COMMAND.
 */
#include "platform/ui/Frame.h"

#include "platform/ui/MenuBarWidget.h"
#include "platform/ui/WindowRecord.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>

using namespace platform::ui;

namespace {

// The frame's top-level widget: closing it is WM_CLOSE to the frame.
class FrameHost : public QWidget {
public:
    explicit FrameHost(HWND h) : handle(h) {}
    HWND handle;
    QMenuBar* bar = nullptr;
    QWidget* client = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Qt would hide the widget on an accepted close, so the event is refused and the frame's
        // handling of WM_CLOSE decides.
        e->ignore();
        if (Lookup(handle) && AcceptsInput(handle))
            Send(handle, WM_CLOSE);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (WindowRecord* r = Lookup(handle))
            LayOutFrame(*r);
    }
    void moveEvent(QMoveEvent* e) override { ReportMove(handle, this, e->oldPos(), e->pos()); }
};

class FrameWindowClass : public PaintedWindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget*) const override
    {
        auto* outer = new FrameHost(rec.handle);
        outer->bar = new MenuBarWidget(outer, &rec);
        outer->bar->hide();
        rec.outer = outer;
        RegisterWidget(outer, rec.handle);
        QWidget* client = PaintedWindowClass::CreateWidget(rec, outer);
        outer->client = client;
        client->show();
        return client;
    }
};

const WindowClass& FrameClass()
{
    static const FrameWindowClass cls;
    return cls;
}

void Fill(QMenu* target, CMenu* source, HWND frame);

// While the frame updates a popup that is opening, changes to its menu are
// shown by refilling that popup, not by rebuilding the bar (which holds it).
bool g_inInitMenu = false;

// A Qt menu that is filled from its menu each time it opens, after the frame
// had WM_INITMENUPOPUP to update the items.
void Connect(QMenu* qmenu, CMenu* source, HWND frame, int pos)
{
    // The handler gets the menu as wParam and the popup's index in its parent as lParam. Without
    // clear() each opening would append the whole list again.
    QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, source, frame, pos] {
        g_inInitMenu = true;
        Send(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(source), pos);
        g_inInitMenu = false;
        qmenu->clear();
        Fill(qmenu, source, frame);
    });
}

void Fill(QMenu* target, CMenu* source, HWND frame)
{
    for (int i = 0; i < source->GetMenuItemCount(); ++i) {
        const CMenu::Item& it = source->GetItems()[static_cast<std::size_t>(i)];
        if (it.flags & MF_SEPARATOR) {
            target->addSeparator();
            continue;
        }
        // Text after a tab is the key shown at the right.
        const QString text = QString::fromStdWString(it.text).replace(QLatin1Char('\t'), QStringLiteral("\t"));
        if (it.sub) {
            QMenu* sub = target->addMenu(text);
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            Connect(sub, it.sub.get(), frame, i);
            Fill(sub, it.sub.get(), frame);
            continue;
        }
        QAction* a = target->addAction(text);
        // setChecked has no effect on an action that is not checkable, so this comes first. A
        // click toggles the Qt tick by itself, and the refill at the next opening sets it back to
        // the menu's flag.
        a->setCheckable((it.flags & MF_CHECKED) != 0);
        a->setChecked((it.flags & MF_CHECKED) != 0);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        // The id is copied into the lambda because the item may have been changed or removed by
        // the time of the click.
        const UINT id = it.id;
        // The command comes after the menu has closed, as a posted message.
        QObject::connect(a, &QAction::triggered, a, [frame, id] { PostMessageTo(frame, WM_COMMAND, id, 0); });
    }
}

// Runs after SetMenu has made its copy, since the callback must sit on the frame's own menu. It
// covers that menu and its direct submenus, and holds the frame by pointer.
void WatchChanges(CMenu& menu, CFrameWnd* frame)
{
    auto redraw = [frame] {
        if (!g_inInitMenu)
            frame->DrawMenuBar();
    };
    menu.onChange = redraw;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (CMenu* sub = menu.GetSubMenu(i))
            sub->onChange = redraw;
}

} // namespace

namespace platform::ui {

void LayOutFrame(WindowRecord& rec)
{
    auto* outer = dynamic_cast<FrameHost*>(rec.outer);
    if (!outer)
        return;
    // isHidden reports an explicit hide, so the bar counts even before the frame is first shown,
    // when isVisible would still be false. With a bar 22 high and a host 300 high, the client gets
    // y 22 and height 278.
    const int barHeight = outer->bar->isHidden() ? 0 : outer->bar->sizeHint().height();
    outer->bar->setGeometry(0, 0, outer->width(), barHeight);
    outer->client->setGeometry(0, barHeight, outer->width(), std::max(0, outer->height() - barHeight));
}

} // namespace platform::ui

bool CFrameWnd::Create(const std::wstring& title, const RECT& rect, UINT menuId, DWORD style)
{
    if (!CreateOfClass(FrameClass(), nullptr, rect, 0, title, style))
        return false;
    if (menuId) {
        CMenu m;
        if (!m.LoadMenu(menuId) || !SetMenu(&m))
            return false;
    }
    return true;
}

bool CFrameWnd::SetMenu(const CMenu* m)
{
    WindowRecord* rec = Lookup(GetSafeHwnd());
    if (!rec)
        return false;
    // A null menu leaves an empty copy and hasMenu false, which makes GetMenu return null and
    // DrawMenuBar hide the bar.
    hasMenu = m != nullptr;
    menu = m ? *m : CMenu{};
    WatchChanges(menu, this);
    // The client keeps the frame's size: adding the bar takes its height from the client.
    RECT r;
    GetWindowRect(&r);
    DrawMenuBar();
    MoveWindow(r, true);
    return true;
}

void CFrameWnd::DrawMenuBar()
{
    WindowRecord* rec = Lookup(GetSafeHwnd());
    auto* outer = rec ? dynamic_cast<FrameHost*>(rec->outer) : nullptr;
    if (!outer)
        return;
    outer->bar->clear();
    outer->bar->setVisible(hasMenu);
    if (!hasMenu)
        return;
    const HWND h = m_hWnd;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CMenu::Item& it = menu.GetItems()[static_cast<std::size_t>(i)];
        const QString text = QString::fromStdWString(it.text);
        if (it.sub) {
            QMenu* sub = outer->bar->addMenu(text);
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            Connect(sub, it.sub.get(), h, i);
            Fill(sub, it.sub.get(), h);
        } else if (!(it.flags & MF_SEPARATOR)) {
            // An item without a submenu acts as a button on the bar and posts its command
            // directly; separators are left out here.
            QAction* a = outer->bar->addAction(text);
            a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            const UINT id = it.id;
            QObject::connect(a, &QAction::triggered, a, [h, id] { PostMessageTo(h, WM_COMMAND, id, 0); });
        }
    }
    LayOutFrame(*rec);
}

QMenuBar* CFrameWnd::GetMenuBarWidget() const
{
    WindowRecord* rec = Lookup(GetSafeHwnd());
    auto* outer = rec ? dynamic_cast<FrameHost*>(rec->outer) : nullptr;
    return outer ? outer->bar : nullptr;
}
