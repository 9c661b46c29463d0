// SIGTERM, SIGINT and SIGHUP, the signals that end a program from outside (a
// kill, Ctrl+C in the terminal, the end of the desktop session), caught so
// that the program can close as it does when the user closes it. A handler
// can do almost nothing safely, so each caught signal only leaves a byte in
// a pipe; the program's loop watches the pipe's descriptor and takes them.
#pragma once

namespace platform {

class CTerminationSignals {
public:
    // Catches the signals from now on. Where no pipe can be made they keep
    // their default action (the program ends at once).
    CTerminationSignals();
    // The signals take their default action again.
    ~CTerminationSignals();
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    // Readable while a caught signal has not been taken; -1 when the signals
    // are not caught.
    int Descriptor() const;
    // Takes the signals caught so far; true when there was any.
    bool Take();
};

} // namespace platform
