// The modal loops that run now (dialogs, message boxes, file dialogs, popup
// menus), innermost last, and the way to end them when the program must close
// while one is open: a signal from the session must not wait for a person to
// answer a box.
#pragma once

#include "platform/ui/Window.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

namespace platform::ui {

// Ends every modal loop that runs above the window's own (all of them when
// the window runs none), innermost first, each once the one inside it has
// returned: as the user's Cancel or close box does, and one that refuses
// that is ended with its Cancel answer. Until control is back in the
// window's loop, a modal loop that starts ends at once with that answer. Then
// then() runs from the window's loop; when it ends the window's loop, no
// modal loop starts any more until that loop has returned.
void EndModalLoopsAbove(HWND window, std::function<void()> then);

// The desktop session's end has begun (a logout, SIGTERM): nobody is there to
// answer. From now on to the program's end every modal run that starts, from
// whatever code, ends at once with its Cancel answer, and the seams that
// answer in a person's place are not asked either. The runs open now are
// ended by EndModalLoopsAbove, as for any close.
void BeginSessionEnd();
bool SessionEnding();

// Whether a modal loop about to start must end at once with its Cancel
// answer (the program is closing, or the session ends).
bool ModalLoopsClosing();

// The top-level window a modal run over parent holds: parent's own, or for
// a run given none, the window of the innermost modal run that has one (the
// window a person answers now; the program's main window, which runs as a
// dialog, when nothing else is open), else none.
HWND ModalOwnerOf(const CWnd* parent);

// How long, in milliseconds, the modal runs opened from the loop that runs
// now (not those nested in them) have been up, in all, since the program
// started. Two readings in that same loop differ by the time the runs opened
// between them waited: a person reading a box is no work of the code that
// opened it.
std::uint64_t ModalRunMilliseconds();

// What a modal run shows: a window of its own, or a popup menu, which holds
// no window and moves no keyboard.
enum class ModalRun { Window, Menu };

// Held by each modal loop of the layer while it runs: end() makes the loop
// return with its Cancel answer; ending(), when given, tells whether the
// loop has been asked to end already. A run over an owner (a dialog, a
// message box, a file dialog; not a popup menu) holds that top-level window
// (ModalOwnerOf) disabled while it runs, so that nothing in it (menu bar, bars,
// controls, accelerators) changes what the run is asking about, and gives it
// back as it was: a window that was disabled before stays so.
// The keyboard follows the runs: the run's window takes it as it shows
// (TakeKeyboard), and when the run ends its window goes and the window it
// held (or, where that one is still held, the innermost run's window) is
// activated, its last focused control getting the keyboard back, with or
// without a window manager (the run's keyboard is KeyboardOwner.cpp's).
class ModalLoopScope {
public:
    ModalLoopScope(HWND window, HWND owner, std::function<void()> end, std::function<bool()> ending = {},
                   ModalRun kind = ModalRun::Window);
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;

    HWND Window() const { return window; }
    // The run's window of the layer, once made (a run holds its owner from
    // before its window is made).
    void SetWindow(HWND w) { window = w; }
    void End() const { end(); }
    bool Ending() const { return ending && ending(); }
    ModalRun Kind() const { return kind; }

    // The run's window, shown: it comes to the front with the keyboard, and
    // the keys typed ahead for it follow.
    void TakeKeyboard(QWidget* shownWindow);
    QWidget* Shown() const;
    // The run's top-level window: shown, or made and still hidden; none yet.
    QWidget* TopLevel() const;
    // A key typed ahead while the window is not shown yet, or while the keys
    // typed before are still on their way to it (they go in the order typed).
    // A key typed into the window itself (`reachedWindow`) while keys typed
    // before still wait shows that the window has the keyboard: all go on.
    void KeepTypedAhead(const QKeyEvent& key, bool reachedWindow = false);
    bool KeepsTypedAhead() const;

private:
    void GiveKeyboardBack() const;

    HWND window;
    HWND owner;
    ModalRun kind;
    HWND held = nullptr;                                // the owner's top-level window this run disabled
    QPointer<QObject> shown;                            // the window, gone with it
    std::vector<std::unique_ptr<QKeyEvent>> typedAhead; // before the window shows
    QPointer<QObject> typedAheadKeys;                   // then, with the window
    std::size_t depth;                                  // the number of runs around this one
    std::uint64_t started;
    std::function<void()> end;
    std::function<bool()> ending;
};

// The innermost run that holds a window (a popup menu's holds none); none
// while no such run is open.
ModalLoopScope* InnermostRun();

} // namespace platform::ui
