// Helpers of the shared-memory tests: unique names and child processes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace shmtest {

// A name no other test run uses.
inline std::wstring UniqueName(const char* tag)
{
    static int counter = 0;
    const std::string s =
        std::string("$KvxTest$") + tag + "$" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    return std::wstring(s.begin(), s.end());
}

inline std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Starts the peer program with the arguments; the process id, or -1.
inline pid_t SpawnPeer(const std::vector<std::string>& args)
{
    std::vector<std::string> all{SHM_PEER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, SHM_PEER, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// The child has not ended yet (it is not reaped here).
inline bool Running(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Polls `ready` while the child runs: true once it holds. No budget for a
// slow machine: only a child that hangs is killed, after `hangMs`.
template <class Ready>
bool PollWhileRunning(pid_t pid, Ready ready, int hangMs = 120000)
{
    const auto hang = std::chrono::steady_clock::now() + std::chrono::milliseconds(hangMs);
    while (!ready()) {
        if (!Running(pid))
            return ready();
        if (std::chrono::steady_clock::now() > hang)
            kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Calls `poll` every `step` until the child exits, and gives its exit code
// (-2 when a signal ended it, -3 when it cannot be waited for). No budget
// for a slow machine: only a child that hangs is killed, after `hangMs`.
template <class Poll>
int PollUntilExit(pid_t pid, std::chrono::milliseconds step, Poll poll, int hangMs = 120000)
{
    const auto hang = std::chrono::steady_clock::now() + std::chrono::milliseconds(hangMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (r < 0)
            return -3;
        if (std::chrono::steady_clock::now() > hang)
            kill(pid, SIGKILL);
        std::this_thread::sleep_for(step);
        poll();
    }
}

// The exit code of a child that runs on its own, as PollUntilExit gives it.
inline int WaitExit(pid_t pid)
{
    return PollUntilExit(pid, std::chrono::milliseconds(5), [] {});
}

inline void Kill(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace shmtest
