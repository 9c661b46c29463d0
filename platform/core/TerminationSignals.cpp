#include "platform/core/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Made once and kept: a handler may still run while an object goes away.
int g_pipe[2] = {-1, -1};

void OnSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

CTerminationSignals::CTerminationSignals()
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

CTerminationSignals::~CTerminationSignals()
{
    for (const int s : kSignals)
        ::signal(s, SIG_DFL);
}

int CTerminationSignals::Descriptor() const { return g_pipe[0]; }

CaughtSignal CTerminationSignals::Take()
{
    CaughtSignal caught = CaughtSignal::None;
    if (g_pipe[0] < 0)
        return caught;
    char bytes[16];
    for (ssize_t n; (n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0;)
        for (ssize_t i = 0; i < n; ++i)
            caught = std::max(caught, bytes[i] == SIGINT ? CaughtSignal::Interrupt : CaughtSignal::End);
    return caught;
}

} // namespace platform
