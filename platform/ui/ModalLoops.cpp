#include "platform/ui/ModalLoops.h"

#include "platform/ui/ToolTip.h"
#include "platform/ui/WindowRecord.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

namespace {

std::vector<ModalLoopScope*> g_loops; // innermost last
// Per depth, how long the runs that ended there were up.
std::vector<std::uint64_t> g_upMilliseconds;

std::uint64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Closing {
    HWND base = nullptr;
    std::function<void()> then;
    // then() has ended the base's loop: until it returns, nothing new may
    // open over a window that is going.
    bool baseEnding = false;
};
std::optional<Closing> g_closing;

ModalLoopScope* BaseLoop()
{
    const auto base = std::find_if(g_loops.begin(), g_loops.end(), [](const ModalLoopScope* s) {
        return g_closing->base && s->Window() == g_closing->base;
    });
    return base == g_loops.end() ? nullptr : *base;
}

// One step of a close: the innermost loop above the base is asked to end;
// once it has returned (its scope gone) the next step runs from the loop
// around it. With none left, then() runs.
void Step()
{
    if (!g_closing || g_closing->baseEnding)
        return;
    if (!g_loops.empty() && g_loops.back() != BaseLoop()) {
        g_loops.back()->End();
        return;
    }
    const HWND base = g_closing->base;
    const std::function<void()> then = std::move(g_closing->then);
    // The window's own close path may ask its questions.
    g_closing.reset();
    if (then)
        then();
    // Another close asked for while then() ran (a signal under the question
    // it asked) goes on: its step is on its way.
    if (g_closing)
        return;
    g_closing = Closing{base, {}, true};
    if (ModalLoopScope* loop = BaseLoop(); !loop || !loop->Ending())
        g_closing.reset(); // the close was refused: the window goes on as before
}

void PostStep()
{
    EnsureApplication();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { Step(); }, Qt::QueuedConnection);
}

} // namespace

void EndModalLoopsAbove(HWND window, std::function<void()> then)
{
    if (g_closing && g_closing->baseEnding)
        return;
    g_closing = Closing{window, std::move(then)};
    Step();
}

bool ModalLoopsClosing() { return g_closing.has_value(); }

namespace {

// The innermost run that holds a window (a popup menu's holds none).
ModalLoopScope* InnermostRun()
{
    for (auto it = g_loops.rbegin(); it != g_loops.rend(); ++it)
        if ((*it)->Kind() == ModalRun::Window)
            return *it;
    return nullptr;
}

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

// The keys typed ahead for a box, handed on once the box has the keyboard
// (its controls are set up and one of them has the focus by then), in the
// order typed.
class TypedAheadKeys : public QObject {
public:
    explicit TypedAheadKeys(QWidget* window) : QObject(window), window(window) { window->installEventFilter(this); }

    bool Waiting() const { return !keys.empty(); }
    // `reached`: the key reached the window itself, so it has the keyboard
    // whatever Qt takes for the active window.
    void Keep(const QKeyEvent& key, bool reached = false)
    {
        keys.push_back(CopyOf(key));
        if (reached || window->isActiveWindow())
            QMetaObject::invokeMethod(
                this, [this] { HandOn(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate && Waiting())
            QMetaObject::invokeMethod(
                this, [this] { HandOn(); }, Qt::QueuedConnection);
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
    }

    QWidget* window;
    std::vector<std::unique_ptr<QKeyEvent>> keys;
};

} // namespace

void ActivateInnermostModalWindow()
{
    QWidget* window = InnermostModalWindow();
    if (!window || !window->isVisible())
        return;
    BringToFront(window);
}

bool ForwardKeyToModalWindow(const QWidget* receiver, const QKeyEvent& key)
{
    ModalLoopScope* run = InnermostRun();
    QWidget* modal = run ? run->Shown() : nullptr;
    if (modal && (modal == receiver || modal->isAncestorOf(receiver))) {
        // Straight to the box once it has the keyboard, but after the keys
        // typed before it had it.
        if (!run->KeepsTypedAhead())
            return false;
        run->KeepTypedAhead(key, true);
        return true;
    }
    if (!IsHeld(receiver))
        return false;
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

HWND ModalOwnerOf(const CWnd* parent)
{
    if (parent)
        return TopLevelOf(parent->GetSafeHwnd());
    for (auto it = g_loops.rbegin(); it != g_loops.rend(); ++it)
        if (Lookup((*it)->Window()))
            return (*it)->Window();
    return nullptr;
}

std::uint64_t ModalRunMilliseconds()
{
    const std::size_t depth = g_loops.size();
    return depth < g_upMilliseconds.size() ? g_upMilliseconds[depth] : 0;
}

ModalLoopScope::ModalLoopScope(HWND w, HWND owner, std::function<void()> e, std::function<bool()> ending, ModalRun kind)
    : window(w), owner(owner), kind(kind), depth(g_loops.size()), started(SteadyMilliseconds()), end(std::move(e)),
      ending(std::move(ending))
{
    g_loops.push_back(this);
    PopToolTips(); // what a tip said of the window beneath must not stand beside the question
    CWnd* top = CWnd::FromHandle(owner);
    if (top && top->IsWindowEnabled()) {
        held = top->GetSafeHwnd();
        top->EnableWindow(false);
    }
}

ModalLoopScope::~ModalLoopScope()
{
    std::erase(g_loops, this);
    if (g_upMilliseconds.size() <= depth)
        g_upMilliseconds.resize(depth + 1, 0);
    g_upMilliseconds[depth] += SteadyMilliseconds() - started;
    // The owner takes the keyboard again before its box goes, so that a
    // window manager that moves the keyboard on as the box goes may give it
    // to the owner; the box goes before the owner asks for the keyboard,
    // since a manager hands that of a window with a modal box to the box.
    if (CWnd* top = CWnd::FromHandle(held))
        top->EnableWindow(true);
    if (QWidget* box = Shown(); box && box->isVisible())
        box->hide();
    GiveKeyboardBack();
    if (!g_closing)
        return;
    if (!g_closing->baseEnding)
        PostStep();
    else if (window && window == g_closing->base)
        g_closing.reset();
}

QWidget* ModalLoopScope::Shown() const { return static_cast<QWidget*>(shown.data()); }

QWidget* ModalLoopScope::TopLevel() const
{
    if (QWidget* w = Shown())
        return w;
    const WindowRecord* r = Lookup(window);
    return r ? Outer(r)->window() : nullptr;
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
