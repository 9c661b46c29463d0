// Child processes: started from an argument vector, never through a shell,
// with no descriptor of the parent except the standard ones it asks for;
// waited for with a timeout, killed, and their end told apart as an exit
// code or the signal that ended them.
#pragma once

#include "platform/core/WinTypes.h"

#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform {

// Where a child's standard output or error goes. Standard input is always
// /dev/null, so a child never reads the parent's terminal.
enum class ChildStream {
    Inherit, // the parent's own
    Discard, // /dev/null
    Capture, // a pipe the parent reads while it waits
};

struct ProcessOptions {
    std::string workingFolder; // empty: the parent's
    ChildStream output = ChildStream::Inherit;
    ChildStream errors = ChildStream::Inherit;
};

// Exit codes are 8 bits on Linux, so a child ended by a signal is a state of
// its own: no crash or kill can read as exit code 0.
enum class ProcessState {
    Running,
    Exited,    // code is the exit code, 0-255
    Signalled, // code is the signal number
};

struct ProcessStatus {
    ProcessState state = ProcessState::Running;
    int code = 0;

    bool Succeeded() const { return state == ProcessState::Exited && code == 0; }
};

class Process {
public:
    // Starts argv[0] with the arguments argv; a name without "/" is looked up
    // in PATH. SIGPIPE starts at its default, unless this process ignores it
    // and hands the child one of its own output streams (Inherit): then the
    // child ignores it too. Null when it cannot be started (no such program, not
    // executable, no such working folder), errno telling why.
    static std::unique_ptr<Process> Start(const std::vector<std::string>& argv, const ProcessOptions& options = {});

    // A child still running is killed and reaped, so none is left behind.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // WAIT_OBJECT_0 once the child has ended, else WAIT_TIMEOUT. Captured
    // output is read meanwhile, so a child writing much never blocks on a
    // full pipe; after the end, Output and Errors hold all the child wrote.
    DWORD Wait(DWORD milliseconds);
    // Sends the signal (by default one that cannot be caught); false when
    // the child had already ended. Wait reaps it.
    bool Kill(int signal = SIGKILL);
    // Lets the child run on by itself, as programs started for the user do:
    // it is no longer killed with this object, and its end is reaped in the
    // background so that it leaves no zombie. Its end stays unknown here:
    // Status keeps Running, Wait returns at once and Kill does nothing.
    void Detach();

    ProcessStatus Status() const { return m_status; }
    pid_t Id() const { return m_pid; }
    const std::string& Output() const { return m_output; }
    const std::string& Errors() const { return m_errors; }

private:
    Process() = default;
    bool Reap();
    void ReadCaptured(int milliseconds);
    bool ReadPipe(int& fd, std::string& into);

    pid_t m_pid = -1;
    int m_pidfd = -1; // readable once the child ends; -1 where the kernel has none
    int m_outPipe = -1;
    int m_errPipe = -1;
    ProcessStatus m_status;
    std::string m_output;
    std::string m_errors;
};

// Splits a command line into arguments by the C runtime's rules, which the
// children's command lines are written for: blanks (space, tab) separate
// arguments; double quotes group, and inside quotes "" is a literal quote;
// 2n backslashes before a quote give n backslashes and the quote groups,
// 2n+1 give n backslashes and a literal quote; other backslashes are
// literal. The first argument, the program, only takes quotes for grouping:
// its backslashes are always literal.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

} // namespace platform
