#include "platform/ui/KeyboardOwner.h"

#include "platform/ui/ModalLoops.h"
#include "platform/ui/WindowRecord.h"
#include "platform/ui/X11Desktop.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::ui {

namespace {

// The window last asked to take the keyboard: an ask for a window not on
// the screen yet is carried out once it shows, unless another was asked for
// meanwhile (Qt would carry out every ask at its window's first show, the
// oldest last).
QPointer<QWidget> g_keyboardWanted;
// Whether that wish is open: asked for and not carried out yet, or carried
// out and not yet answered by the window system with a change of focus.
// While it is, the program takes the wanted window for the active one (see
// GetActiveWindow), as a window activated on the desktop the program was
// written for is active at once: code that notes the active window and
// activates it again afterwards must not undo the wish.
bool g_wishOpen = false;
bool g_wishCarriedOut = false;

std::unique_ptr<QKeyEvent> CopyOf(const QKeyEvent& key)
{
    return std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                                       key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                                       static_cast<quint16>(key.count()));
}

// A key goes to the window's focused control, or to the window.
void DeliverKey(QWidget* window, QKeyEvent& key)
{
    QCoreApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &key);
}

// The keys typed ahead for a window (a box, or a window a command gave the
// keyboard), handed on once it has the keyboard (its controls are set up and
// one of them has the focus by then), in the order typed.
class TypedAheadKeys : public QObject {
public:
    // `once`: goes once it has handed its keys on.
    explicit TypedAheadKeys(QWidget* window, bool once = false) : QObject(window), window(window), once(once)
    {
        window->installEventFilter(this);
    }

    bool Waiting() const { return !keys.empty(); }
    // The keys another window was to have, before any kept here later.
    void TakeOver(TypedAheadKeys& from)
    {
        for (auto& key : from.keys)
            keys.push_back(std::move(key));
        from.keys.clear();
        if (Waiting() && window->isActiveWindow())
            HandOnSoon();
    }
    void HandOnSoon()
    {
        QMetaObject::invokeMethod(
            this, [this] { HandOn(); }, Qt::QueuedConnection);
    }
    // `reached`: the key reached the window itself, so it has the keyboard
    // whatever Qt takes for the active window.
    void Keep(const QKeyEvent& key, bool reached = false)
    {
        keys.push_back(CopyOf(key));
        if (reached || window->isActiveWindow())
            HandOnSoon();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate && Waiting())
            HandOnSoon();
        return false;
    }

private:
    void HandOn()
    {
        std::vector<std::unique_ptr<QKeyEvent>> now;
        now.swap(keys);
        for (const auto& key : now)
            if (window->isVisible())
                DeliverKey(window, *key);
        if (once && keys.empty())
            deleteLater();
    }

    QWidget* window;
    bool once;
    std::vector<std::unique_ptr<QKeyEvent>> keys;
};

// The window the program gave the keyboard last, while the window system
// has not moved it there yet: on the desktop the program was written for, a
// window has the keyboard once the program activates it, so keys the server
// still sends to the program's other windows are that window's, in the order
// typed. The windows asked for before it on the way (a tool window a command
// showed before it opened a box) may still be given the keyboard by a
// manager first: the keys they read meanwhile are the wanted window's too.
// A move of the keyboard the program did not ask for (the person's click,
// another program) ends the wait: what was typed before goes on.
struct KeysForWish {
    QPointer<QWidget> wanted;
    QPointer<TypedAheadKeys> keys;
    std::vector<QPointer<QWidget>> passed;
};
KeysForWish g_keysFor;

void EndKeysForWish()
{
    if (TypedAheadKeys* keys = g_keysFor.keys; keys && keys->Waiting())
        keys->HandOnSoon();
    g_keysFor = {};
}

bool IsOneOf(const QWindow* window, const std::vector<QPointer<QWidget>>& widgets)
{
    return std::any_of(widgets.begin(), widgets.end(),
                       [window](const QPointer<QWidget>& w) { return w && w->windowHandle() == window; });
}

void KeyboardMoved(QWindow* to)
{
    QWidget* wanted = g_keysFor.wanted;
    // The keyboard between windows (a box gone before its owner has it), or
    // with a popup of the program's: keys still come to it.
    if (!wanted || !to)
        return;
    if (to == wanted->windowHandle()) {
        g_keysFor = {}; // the keys kept go on as it is activated
        return;
    }
    if ((to->flags() & Qt::Popup) != Qt::Popup && !IsOneOf(to, g_keysFor.passed))
        EndKeysForWish();
}

// A press of the person's moves the keyboard where it lands.
class PressWatch : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (g_keysFor.wanted && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick))
            EndKeysForWish();
        return false;
    }
};

void WantKeysFor(QWidget* top)
{
    static const bool watching = [] {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, &KeyboardMoved);
        qApp->installEventFilter(new PressWatch);
        return true;
    }();
    (void)watching;
    if (g_keysFor.wanted == top)
        return;
    TypedAheadKeys* before = g_keysFor.keys;
    if (g_keysFor.wanted)
        g_keysFor.passed.emplace_back(g_keysFor.wanted);
    std::erase(g_keysFor.passed, top);
    g_keysFor.wanted = top;
    g_keysFor.keys = nullptr;
    if (before && before->Waiting()) {
        g_keysFor.keys = new TypedAheadKeys(top, true);
        g_keysFor.keys->TakeOver(*before);
    }
    if (before)
        before->deleteLater();
    // With the keyboard already: nothing to wait for.
    if (top->isActiveWindow())
        g_keysFor = {};
}

// A key that reached a window of the layer other than the one the program
// gave the keyboard last, while the window system has not moved it there.
bool KeepForWish(const QWidget* receiver, const QKeyEvent& key)
{
    QWidget* wanted = g_keysFor.wanted;
    if (!wanted || !wanted->isVisible()) {
        if (!g_keysFor.passed.empty() || wanted)
            EndKeysForWish();
        return false;
    }
    const WindowRecord* r = RecordOf(receiver);
    const WindowRecord* top = r ? Lookup(TopLevelOf(r->handle)) : nullptr;
    if (!top)
        return false; // not the layer's: a file dialog, a menu
    TypedAheadKeys* keys = g_keysFor.keys;
    if (Outer(top)->window() == wanted) {
        // There at last, however Qt has it: the keys kept go first.
        if (!keys || !keys->Waiting())
            return false;
        keys->Keep(key, true);
        return true;
    }
    if (ModalLoopScope* run = InnermostRun(); run && run->Shown() == wanted) {
        run->KeepTypedAhead(key);
        return true;
    }
    if (!keys)
        g_keysFor.keys = keys = new TypedAheadKeys(wanted, true);
    keys->Keep(key);
    return true;
}

void Activate(QWidget* top)
{
    g_wishCarriedOut = true;
    if (!platform::ui::GiveKeyboardOnServer(top))
        top->activateWindow();
}

QWidget* OpenWish()
{
    QWidget* wanted = g_keyboardWanted;
    return g_wishOpen && wanted && wanted->isVisible() ? wanted : nullptr;
}

class ActivateWhenShown : public QObject {
public:
    ActivateWhenShown(QWindow* native, QWidget* top) : QObject(native), top(top) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // Once: a second expose can come after the person has moved the
            // keyboard on.
            watched->removeEventFilter(this);
            deleteLater();
            if (g_keyboardWanted == top && !g_wishCarriedOut && TakesActivation(top))
                Activate(top);
        }
        return false;
    }

private:
    QPointer<QWidget> top;
};

} // namespace

bool TakesActivation(const QWidget* top)
{
    // A window held by a modal box takes no keyboard: its box keeps it.
    return top->isVisible() && !(top->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

void RequestActivation(QWidget* top, Unanswered unanswered)
{
    // Carried out once the program is back in a loop: a command that shows a
    // window and then opens a box gives the keyboard to the box alone, and
    // keys typed meanwhile do not go to the window shown on the way.
    static bool pending = false;
    // A window a box holds, or one beside the box, does not take the wish
    // from the box: the box is asked for instead, as a click on its held
    // owner brings the box.
    top = KeyboardTakerFor(top);
    if (!top)
        return;
    WantKeysFor(top);
    if (unanswered == Unanswered::Wait && top == g_keyboardWanted && g_wishOpen && g_wishCarriedOut)
        return;
    static const bool watching = [] {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [] {
            if (g_wishCarriedOut)
                g_wishOpen = false;
        });
        return true;
    }();
    (void)watching;
    g_keyboardWanted = top;
    g_wishOpen = true;
    g_wishCarriedOut = false;
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            pending = false;
            QWidget* wanted = g_keyboardWanted;
            if (!wanted || !TakesActivation(wanted)) {
                g_wishOpen = false;
                if (wanted == g_keysFor.wanted)
                    EndKeysForWish();
                return;
            }
            QWindow* native = wanted->windowHandle();
            if (native && native->isExposed())
                Activate(wanted);
            else if (native && !native->findChild<ActivateWhenShown*>(QString(), Qt::FindDirectChildrenOnly))
                native->installEventFilter(new ActivateWhenShown(native, wanted));
        },
        Qt::QueuedConnection);
}

void BringToFront(QWidget* top)
{
    // The offscreen platform has no stacking order and complains when asked.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    top->raise();
    KeepOwnedWindowsAbove(top);
    RequestActivation(top);
}

namespace {

QWidget* InnermostModalWindow()
{
    const ModalLoopScope* run = InnermostRun();
    return run ? run->TopLevel() : nullptr;
}

// Whether the widget's top-level window of the layer is held by a modal run.
bool IsHeld(const QWidget* widget)
{
    const WindowRecord* r = widget ? RecordOf(widget) : nullptr;
    const WindowRecord* top = r ? Lookup(TopLevelOf(r->handle)) : nullptr;
    return top && !top->enabled && InnermostRun();
}

} // namespace

void ActivateInnermostModalWindow()
{
    QWidget* window = InnermostModalWindow();
    if (!window || !window->isVisible())
        return;
    BringToFront(window);
}

bool HandKeyToKeyboardOwner(const QWidget* receiver, const QKeyEvent& key)
{
    ModalLoopScope* run = InnermostRun();
    QWidget* modal = run ? run->Shown() : nullptr;
    if (modal && (modal == receiver || modal->isAncestorOf(receiver))) {
        // Straight to the box once it has the keyboard, but after the keys
        // typed before it had it. (The main window runs as a box too: a
        // window a command of it showed may be on its way to the keyboard.)
        if (!run->KeepsTypedAhead())
            return KeepForWish(receiver, key);
        run->KeepTypedAhead(key, true);
        return true;
    }
    if (!IsHeld(receiver))
        return KeepForWish(receiver, key);
    // Until the box has the keyboard its controls may not take keys yet.
    if (!modal || !modal->isActiveWindow() || run->KeepsTypedAhead()) {
        run->KeepTypedAhead(key);
        return true;
    }
    DeliverKey(modal, *CopyOf(key));
    return true;
}

bool MayTakeKeyboard(const QWidget* top)
{
    const ModalLoopScope* run = InnermostRun();
    if (!run)
        return true;
    const QWidget* modal = run->TopLevel();
    if (!modal)
        return false; // its window is still being made
    if (top == modal)
        return true;
    for (const WindowRecord* r = RecordOf(top); r; r = Lookup(r->owner))
        if (Outer(r)->window() == modal)
            return true;
    return false;
}

QWidget* KeyboardTakerFor(QWidget* top)
{
    if (MayTakeKeyboard(top))
        return top;
    const ModalLoopScope* run = InnermostRun();
    QWidget* modal = run ? run->Shown() : nullptr;
    return modal && modal->isVisible() ? modal : nullptr;
}

void ModalLoopScope::TakeKeyboard(QWidget* shownWindow)
{
    shown = shownWindow;
    if (!shownWindow)
        return;
    BringToFront(shownWindow);
    auto* waiting = new TypedAheadKeys(shownWindow);
    for (const auto& key : typedAhead)
        waiting->Keep(*key);
    typedAhead.clear();
    typedAheadKeys = waiting;
}

void ModalLoopScope::KeepTypedAhead(const QKeyEvent& key, bool reachedWindow)
{
    if (auto* waiting = static_cast<TypedAheadKeys*>(typedAheadKeys.data()))
        waiting->Keep(key, reachedWindow);
    else
        typedAhead.push_back(CopyOf(key));
}

bool ModalLoopScope::KeepsTypedAhead() const
{
    const auto* waiting = static_cast<const TypedAheadKeys*>(typedAheadKeys.data());
    return waiting && waiting->Waiting();
}

void ModalLoopScope::GiveKeyboardBack() const
{
    // A run that showed no window (a popup menu's) moved no keyboard.
    if (kind == ModalRun::Menu || (shown.isNull() && !Lookup(window)))
        return;
    const WindowRecord* r = Lookup(TopLevelOf(held ? held : owner));
    QWidget* back = r ? Outer(r)->window() : nullptr;
    if (!back || IsHeld(back))
        back = InnermostModalWindow();
    // Asked even where Qt takes the window for active still: a box that went
    // before it showed may have had the keyboard from a manager meanwhile.
    // Not raised: on a server without a manager that would put the window
    // over its own tool windows.
    if (back && back->isVisible())
        RequestActivation(back);
}

} // namespace platform::ui

bool SetForegroundWindow(CWnd* wnd)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w)
        return false;
    platform::ui::BringToFront(w->window());
    return true;
}

CWnd* GetActiveWindow()
{
    QWidget* active = platform::ui::OpenWish();
    if (!active)
        active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    if (CWnd* wnd = CWnd::FromWidget(active))
        return wnd;
    // A window whose host sits in an outer widget (a frame with its menu bar).
    for (QWidget* child : active->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (platform::ui::WindowRecord* rec = platform::ui::RecordOfWidgetExactly(child);
            rec && platform::ui::Outer(rec) == active)
            return rec->Object();
    return nullptr;
}

bool SetActiveWindow(CWnd* wnd)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w)
        return false;
    // The active window asks nothing of the window system: asking again
    // would take the keyboard back from a window it gave it to meanwhile.
    if (w->window() == QApplication::activeWindow() && !platform::ui::OpenWish())
        return true;
    platform::ui::RequestActivation(w->window());
    return true;
}
