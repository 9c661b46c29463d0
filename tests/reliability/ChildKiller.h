// Kills a child program of this process from outside, at a chosen point of
// its run, while the analyser's runner waits for it on the test's thread.
#pragma once

#include "common/GenericUtility/Utf8.h"
#include "common/Utils/SharedMemory.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace reliability {

namespace fs = std::filesystem;

// A process's command name, parent and state from /proc/<pid>/stat.
struct ProcStat {
    std::string comm;
    pid_t parent = 0;
    char state = 0;
};

inline bool ReadStat(pid_t pid, ProcStat& out)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size())
        return false;
    out.comm = line.substr(open + 1, close - open - 1);
    out.state = line[close + 2];
    out.parent = static_cast<pid_t>(std::atol(line.c_str() + close + 4));
    return true;
}

// This process's child running `comm`, 0 when there is none.
inline pid_t FindChild(const std::string& comm)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ProcStat stat;
        const pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
        if (ReadStat(pid, stat) && stat.parent == ::getpid() && stat.comm == comm)
            return pid;
    }
    return 0;
}

// Shared-memory names of this process's analyser and children: "$Korvex$<pid>"
// and "$Korvex_MP3$<pid>" in any of the system's names.
inline std::set<std::string> OwnSharedNames()
{
    char pid[32];
    std::snprintf(pid, sizeof pid, "%lX", static_cast<unsigned long>(::getpid()));
    const std::string marks[] = {std::string("$Korvex$") + pid, std::string("$Korvex_MP3$") + pid};
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/shm", ec)) {
        const std::string name = entry.path().filename().string();
        for (const std::string& mark : marks) {
            const auto at = name.find(mark);
            // Another id that merely starts with this one is not ours.
            if (at != std::string::npos && !std::isxdigit(static_cast<unsigned char>(name[at + mark.size()])))
                names.insert(name);
        }
    }
    return names;
}

enum class KillPoint {
    AtStart,     // as soon as the program runs
    MidRun,      // while it works: its progress record shows the run under way and
                 // the watcher holds the channel's lock, so it cannot get further;
                 // or, without a channel, it is stopped while writing its output
    HoldingLock, // stopped while it holds the progress channel's lock
    WithResult,  // once it has made its result (a new shared name or file)
};

inline const char* PointName(KillPoint p)
{
    switch (p) {
    case KillPoint::AtStart:
        return "at start";
    case KillPoint::MidRun:
        return "mid-run";
    case KillPoint::HoldingLock:
        return "holding the channel lock";
    case KillPoint::WithResult:
        return "with its result made";
    }
    return "?";
}

class ChildKiller {
public:
    struct Plan {
        std::string comm;
        KillPoint point = KillPoint::AtStart;
        std::string channelName;          // HoldingLock, MidRun: the progress channel
        std::function<bool()> resultMade; // WithResult
        // MidRun with a channel: whether the record (read under the lock)
        // shows work done and the end not yet reached.
        std::function<bool(Utils::CSharedMemory&)> underWay;
        // MidRun without a channel: whether the child (stopped) is in the
        // middle of writing its output.
        std::function<bool()> writing;
        unsigned seed = 0; // HoldingLock, MidRun without a channel: the random stops
    };

    explicit ChildKiller(Plan p) : plan(std::move(p)), thread([this] { Watch(); }) {}
    ~ChildKiller()
    {
        quit = true;
        if (thread.joinable())
            thread.join();
    }
    ChildKiller(const ChildKiller&) = delete;
    ChildKiller& operator=(const ChildKiller&) = delete;

    // Joins the watcher; true when the child was killed at its point.
    bool Killed()
    {
        if (thread.joinable())
            thread.join();
        return killed;
    }

private:
    void Watch()
    {
        pid_t pid = 0;
        for (int i = 0; i < 60000 && !quit && !pid; ++i) {
            pid = FindChild(plan.comm);
            if (!pid)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!pid)
            return;
        switch (plan.point) {
        case KillPoint::AtStart:
            break;
        case KillPoint::MidRun:
            killed = plan.writing ? KillWhileWriting(pid) : KillUnderWay(pid);
            return;
        case KillPoint::HoldingLock:
            if (!StopHoldingLock(pid))
                return;
            break;
        case KillPoint::WithResult:
            while (!quit && Alive(pid) && !plan.resultMade())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            break;
        }
        killed = StopAndKill(pid);
    }

    static bool Alive(pid_t pid)
    {
        ProcStat stat;
        return ReadStat(pid, stat) && stat.state != 'Z' && stat.state != 'X';
    }

    static bool Stopped(pid_t pid)
    {
        ProcStat stat;
        while (ReadStat(pid, stat) && stat.state != 'T' && stat.state != 't' && stat.state != 'Z')
            std::this_thread::yield();
        return stat.state == 'T' || stat.state == 't';
    }

    // A child that ended by itself just before the signal would still take
    // a kill (as a zombie) without being killed: only one seen stopped
    // counts.
    static bool StopAndKill(pid_t pid)
    {
        if (::kill(pid, SIGSTOP) != 0 || !Stopped(pid))
            return false;
        return ::kill(pid, SIGKILL) == 0;
    }

    // Reads the channel's records under its lock until one shows the run
    // under way, and kills the child while still holding the lock: it cannot
    // write its next record, let alone its last, so it is mid-run for sure.
    bool KillUnderWay(pid_t pid)
    {
        Utils::CSharedMemory channel;
        if (!channel.Open(GenericUtility::Utf8ToWide(plan.channelName).c_str(), true))
            return false;
        while (!quit && Alive(pid)) {
            const DWORD wait = channel.GetMutex().Wait(INFINITE);
            if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
                return false;
            const bool underWay = plan.underWay(channel);
            const bool killed = underWay && StopAndKill(pid);
            channel.GetMutex().Release();
            if (underWay)
                return killed;
            std::this_thread::yield();
        }
        return false;
    }

    // Stops the child at random moments until one finds it writing its
    // output (stopped, it stays as it is while that is looked at) and kills
    // it there; a moment that finds it elsewhere lets it go on.
    bool KillWhileWriting(pid_t pid)
    {
        std::mt19937 random(plan.seed);
        while (!quit && Alive(pid)) {
            if (::kill(pid, SIGSTOP) != 0 || !Stopped(pid))
                return false;
            if (plan.writing())
                return ::kill(pid, SIGKILL) == 0;
            ::kill(pid, SIGCONT);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
        }
        return false;
    }

    // Stops the child at random moments until one finds it inside the
    // channel's lock (the lock cannot be had while it is stopped); it stays
    // stopped there for the kill.
    bool StopHoldingLock(pid_t pid)
    {
        Utils::CSharedMemory channel;
        for (int i = 0; i < 5000 && !channel.GetData(); ++i) {
            if (!channel.Open(GenericUtility::Utf8ToWide(plan.channelName).c_str(), true))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::mt19937 random(plan.seed);
        while (!quit && channel.GetData() && Alive(pid)) {
            if (::kill(pid, SIGSTOP) != 0 || !Stopped(pid))
                return false;
            const DWORD wait = channel.GetMutex().Wait(0);
            if (wait == WAIT_TIMEOUT)
                return true;
            if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED)
                channel.GetMutex().Release();
            ::kill(pid, SIGCONT);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20));
        }
        return false;
    }

    Plan plan;
    std::atomic<bool> quit{false};
    std::atomic<bool> killed{false};
    std::thread thread;
};

} // namespace reliability
