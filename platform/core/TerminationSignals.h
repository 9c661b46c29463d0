// SIGTERM, SIGINT and SIGHUP, the signals that end a program from outside (a
// kill, Ctrl+C in the terminal, the end of the desktop session), caught so
// that the program can close in order. A handler can do almost nothing
// safely, so each caught signal only leaves a byte in a pipe; the program's
// loop watches the pipe's descriptor and takes them.
#pragma once

#include <string>

namespace platform {

// What the signals taken together ask for.
enum class CaughtSignal {
    None,
    // SIGINT: Ctrl+C in the terminal the program was started from; the
    // person who pressed it is there to answer.
    Interrupt,
    // SIGTERM or SIGHUP: a kill, or the end of the desktop session, which
    // waits for no answer. Wins over an interrupt taken with it.
    End,
};

class CTerminationSignals {
public:
    // Catches the signals from now on. Where no pipe can be made they keep
    // their default action (the program ends at once). SIGPIPE is ignored:
    // a reader of the program's messages gone is no reason to end it.
    CTerminationSignals();
    // The signals take their default action again, once the temporary
    // files still marked (MarkTemporaryFile) are removed.
    ~CTerminationSignals();
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    // Readable while a caught signal has not been taken; -1 when the signals
    // are not caught.
    int Descriptor() const;
    // Takes the signals caught so far.
    CaughtSignal Take();
};

// For a console program, which has no loop to watch the signals: from now on
// SIGTERM, SIGINT, SIGHUP and SIGPIPE (its output stream lost) remove the
// temporary files still marked and then end the program by the signal's
// default action, so that its parent sees the signal's usual status. A
// signal the program was started ignoring stays ignored.
void EndOnTerminationSignals();

// Marks a file that is to go when EndOnTerminationSignals ends the program:
// a temporary that would otherwise stay behind its target. Any number may be
// held. -1 when the path is too long or no memory is left for the mark (the
// file then stays in that case).
int MarkTemporaryFile(const std::string& path);
// Marks a shared-memory object this process made (its POSIX name, as
// shm_open takes it), whose name would otherwise outlive the program ended by
// a signal: it goes as a marked temporary file goes. -1 as MarkTemporaryFile.
int MarkSharedObject(const std::string& posixName);
// The file has been removed or renamed to its target, or the shared object
// closed; the mark may be -1.
void UnmarkTemporaryFile(int mark);

} // namespace platform
