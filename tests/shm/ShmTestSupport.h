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

inline std::string Narrow(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}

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

// The exit code, -2 when killed by a signal, -1 when the process did not end
// in time (it is killed then).
inline int WaitExit(pid_t pid, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (r < 0)
            return -3;
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

inline void Kill(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace shmtest
