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
bool g_sessionEnding = false;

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

void BeginSessionEnd() { g_sessionEnding = true; }

bool SessionEnding() { return g_sessionEnding; }

bool ModalLoopsClosing() { return g_closing.has_value() || g_sessionEnding; }

// The innermost run that holds a window (a popup menu's holds none).
ModalLoopScope* InnermostRun()
{
    for (auto it = g_loops.rbegin(); it != g_loops.rend(); ++it)
        if ((*it)->Kind() == ModalRun::Window)
            return *it;
    return nullptr;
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

} // namespace platform::ui
