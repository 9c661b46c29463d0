// A part of a test run in a forked child, so that what it changes of its
// process (rights dropped, a mount namespace of its own, a bounded address
// space) is never the test's. The body writes what it found to `out` and
// returns the child's exit code; it makes no test assertions.
#pragma once

#include "tests/support/ChildProgram.h"

#include <csignal>
#include <functional>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvex_test {

struct ForkedRun {
    bool ended = false; // by itself, within the guard; else it was killed
    int status = 0;     // as waitpid gives it
    std::string said;

    bool ExitedWith(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
    // The exit code, or -1 when the child did not exit by itself.
    int ExitCode() const { return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// Writes all of text to the descriptor; false when it could not.
inline bool SayAll(int out, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// What the child says is read while it runs, so that it never blocks on a
// full pipe; a child still running after the guard is killed.
inline ForkedRun RunForked(const std::function<int(int out)>& body, int guardMs = kChildHangGuardMs)
{
    ForkedRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (child == 0) {
        ::close(fds[0]);
        ::_exit(body(fds[1]));
    }
    ::close(fds[1]);
    constexpr int kPollMs = 20;
    bool open = true;
    for (int waited = 0; !run.ended && waited < guardMs; waited += kPollMs) {
        pollfd readable{fds[0], POLLIN, 0};
        if (open && ::poll(&readable, 1, kPollMs) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0)
                run.said.append(buffer, static_cast<std::size_t>(n));
            open = n > 0;
        } else if (!open) {
            ::poll(nullptr, 0, kPollMs);
        }
        run.ended = ::waitpid(child, &run.status, WNOHANG) == child;
    }
    if (!run.ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &run.status, 0);
    }
    char buffer[4096];
    for (ssize_t n; open && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        run.said.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return run;
}

} // namespace korvex_test
