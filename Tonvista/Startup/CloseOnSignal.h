// SIGTERM and SIGHUP end the main window as the end of the desktop session
// does, without a question (a logout or a kill waits for no answer); SIGINT,
// Ctrl+C in the terminal, closes it as its close box does. Either way the
// settings are saved, and message boxes and dialogs open at the time are
// cancelled first; once the session ends, none that opens later (the box of
// a take the close stopped) waits either. A signal that comes before the
// window runs acts as soon as it does.
#pragma once

#include "platform/core/TerminationSignals.h"

#include <memory>

class CWnd;

namespace platform::ui {
class CReadNotifier;
}

namespace Startup {

class CloseOnSignal {
public:
    // Catches the signals from now on.
    CloseOnSignal();
    ~CloseOnSignal();
    CloseOnSignal(const CloseOnSignal&) = delete;
    CloseOnSignal& operator=(const CloseOnSignal&) = delete;

    // For each signal, from the message loop: ends the modal loops over the
    // window, then sends it WM_ENDSESSION (SIGTERM, SIGHUP) or WM_CLOSE (SIGINT).
    void Watch(CWnd& window);
    // Once the window has gone (before its object does): each signal ends
    // the boxes the run shows on its way out, so that it ends all the same.
    void WatchWithoutWindow();
    // Whether a signal has come to the window or, after it, to the boxes.
    bool Caught() const { return signalled; }

private:
    void OnSignal(CWnd& window);

    platform::CTerminationSignals caught;
    bool signalled = false;
    // Declared after caught, so it stops watching before the signals take
    // their default action again.
    std::unique_ptr<platform::ui::CReadNotifier> notifier;
};

} // namespace Startup
