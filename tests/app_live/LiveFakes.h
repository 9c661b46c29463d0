// Fakes for the live engine's tests: a capture thread body that only waits
// to be stopped (the test hands bytes to the listener itself) and a timer
// host with a clock the test moves, boxes held open included.
#pragma once

#include "MainWindow/LiveSound/DisplayControl.h"
#include "common/GenericUtility/Thread.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace LiveTest {

class IdleCapture : public GenericUtility::CThread::Runnable {
public:
    // exitCode: what Run returns; endAtOnce: Run returns without waiting.
    explicit IdleCapture(DWORD exitCode = 0, bool endAtOnce = false) : exitCode(exitCode), endAtOnce(endAtOnce) {}
    bool Prepare() override
    {
        stop = false;
        return true;
    }
    DWORD Run() override
    {
        while (!endAtOnce && !stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return exitCode;
    }
    bool RequestStop() override
    {
        stop = true;
        return true;
    }

private:
    DWORD exitCode;
    bool endAtOnce;
    std::atomic<bool> stop{false};
};

class FakeTimers : public Dialog::ITimerHost {
public:
    void SetTimer(UINT_PTR id, UINT ms) override { timers[id] = ms; }
    void KillTimer(UINT_PTR id) override { timers.erase(id); }
    std::uint64_t Now() override { return now; }
    std::uint64_t ModalMilliseconds() override { return modal; }
    // A box that stays up for ms: the clock moves, and the modal runs' time with it.
    void HoldBox(std::uint64_t ms)
    {
        now += ms;
        modal += ms;
    }
    std::map<UINT_PTR, UINT> timers;
    std::uint64_t now = 1000;
    std::uint64_t modal = 0;
};

} // namespace LiveTest
