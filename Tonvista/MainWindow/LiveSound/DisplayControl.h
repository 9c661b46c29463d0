// The update rate of a live display (capture or playback): a base interval,
// a weight that stretches the timer period, and an optional CPU monitor that
// adapts the weight to the processor load every three seconds.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "MainWindow/LiveSound/CpuMonitor.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Dialog {

// Window timers and the millisecond clock; tests put a fake in their place.
class ITimerHost {
public:
    virtual ~ITimerHost() = default;
    virtual void SetTimer(UINT_PTR id, UINT ms) = 0;
    virtual void KillTimer(UINT_PTR id) = 0;
    virtual std::uint64_t Now() = 0;
    // Of Now()'s milliseconds, how many the modal runs (boxes, dialogs)
    // opened from the running loop have been up, in all.
    virtual std::uint64_t ModalMilliseconds() = 0;
};

class DisplayControl : public DlgInternal {
public:
    // Nothing shorter reaches the window timer.
    static constexpr UINT kMinTimerMs = 10;
    // A tick whose own work takes longer shows that the machine cannot keep up.
    static constexpr std::uint64_t kTickLimitMs = 1500;
    // The limit in force: kTickLimitMs, unless KORVEX_TICK_LIMIT_MS gives
    // another (0: none). Scripts and tests that drive the program on a
    // machine far busier than a person's set it, so that a stall of the whole
    // machine does not stop the live display under what they drive.
    static std::uint64_t TickLimitMs();
    // The limit a value of that variable gives: whole milliseconds up to
    // 9 digits, 0 for none (the largest number); anything else kTickLimitMs.
    static std::uint64_t TickLimitFrom(const std::string& text);

    // max(round(interval × weight), ⌊1000 / (60 × interval)⌋ × interval): the
    // weighted interval, but never faster than 60 updates a second.
    static UINT ComputePeriod(UINT interval, double weight);

    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;

    // monitorId is the window timer id of the CPU monitor (3 capture, 4 play),
    // apart from every tick id.
    void Initialize(bool monitorOn, UINT_PTR monitorId);
    void SetTimerHost(ITimerHost* host) { timerHost = host; }
    ITimerHost& Timers();

    // Interval clamped to 1..1000 ms, then the period follows.
    void SetInterval(UINT ms);
    // Weight clamped to 0..100, then the period follows.
    void SetWeight(double w);
    void UpdatePeriod();
    void StartTimers();
    // The tick timer and the monitor's.
    void StopTimers();
    void SetBoost(bool on);
    // True when id is this control's monitor timer; samples the load then.
    bool OnCpuMonitorTimer(UINT_PTR id);

    UINT GetInterval() const { return interval; }
    double GetWeight() const { return weight; }
    UINT GetPeriod() const { return period; }
    // What the window timer runs at.
    UINT GetTimerPeriod() const { return period < kMinTimerMs ? kMinTimerMs : period; }
    bool IsRunning() const { return running; }
    bool IsBoostActive() const { return boostActive; }
    bool IsMonitorOn() const { return monitorOn; }
    UINT_PTR GetMonitorTimerId() const { return monitorTimerId; }
    CpuMonitor& GetMonitor() { return monitor; }

protected:
    // The running flag with the monitor's counters started over.
    void SetRunning(bool on);

    // A tick's own work, timed from its start: a box or dialog the tick
    // opened (a failed save, the level meter's automatic stop) waits for a
    // person, and that time is no slowness of the tick.
    struct TickStart {
        std::uint64_t now;
        std::uint64_t modal;
    };
    TickStart StartTickWork();
    // More than TickLimitMs() of work since start.
    bool TickWorkTooLong(const TickStart& start);

    UINT interval = 0;
    double weight = 0;
    UINT period = 0;
    bool running = false;
    // No setting grants boost mode: ticks always come from window timers.
    bool boostPermitted = false;
    bool boostActive = false;
    bool monitorOn = false;
    CpuMonitor monitor;
    UINT_PTR monitorTimerId = 0;

private:
    ITimerHost* timerHost = nullptr;
    std::unique_ptr<ITimerHost> windowHost;
};

} // namespace Dialog
