/*
 * Works out the timer period of a live display and keeps the running timers in step with it.
 * Interval and weight feed UpdatePeriod, which restarts the timers only when the resulting period
 * differs. The monitor timer closes the loop: its samples change the weight or the boost flag,
 * which leads back to the timers. Separately, a tick can be timed with StartTickWork and
 * TickWorkTooLong. The clock and the timers are reached through Timers(), so a host that was set
 * replaces both.
 */
#include "MainWindow/LiveSound/DisplayControl.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "platform/core/System.h"
#include "platform/ui/ModalLoops.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace Dialog {

namespace {

// The main window's own timers and a monotonic clock.
class WindowTimerHost : public ITimerHost {
public:
    explicit WindowTimerHost(CWnd* window) : window(window) {}
    void SetTimer(UINT_PTR id, UINT ms) override
    {
        if (window)
            window->SetTimer(id, ms);
    }
    void KillTimer(UINT_PTR id) override
    {
        if (window)
            window->KillTimer(id);
    }
    std::uint64_t Now() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    std::uint64_t ModalMilliseconds() override { return platform::ui::ModalRunMilliseconds(); }

private:
    CWnd* window;
};

} // namespace

UINT DisplayControl::ComputePeriod(UINT interval, double weight)
{
    const auto weighted = static_cast<UINT>(std::llround(static_cast<double>(interval) * weight));
    // Integer division gives the largest whole multiple of the interval within 1000/60 ms:
    // interval 5 gives 1000 / 300 = 3, so 15 ms. From 17 ms on it is 0 and the weighted value
    // decides. An interval of 0 is handled apart to avoid dividing by zero.
    const UINT floor60 = interval == 0 ? 0 : 1000 / (60 * interval) * interval;
    return std::max(weighted, floor60);
}

ITimerHost& DisplayControl::Timers()
{
    if (timerHost)
        return *timerHost;
    // Without a window, timer calls do nothing, but the clock still runs.
    static WindowTimerHost none(nullptr);
    if (!dlg)
        return none;
    // One host per window part, made on first use once the back pointer is set.
    if (!windowHost)
        windowHost = std::make_unique<WindowTimerHost>(dlg);
    return *windowHost;
}

void DisplayControl::Initialize(bool on, UINT_PTR monitorId)
{
    interval = 0;
    weight = 0;
    period = 0;
    running = boostPermitted = boostActive = false;
    monitorOn = on;
    monitorTimerId = monitorId;
    if (monitorOn)
        monitor.Open();
}

void DisplayControl::SetInterval(UINT ms)
{
    interval = std::clamp<UINT>(ms, 1, 1000);
    UpdatePeriod();
}

void DisplayControl::SetWeight(double w)
{
    weight = std::clamp(w, 0.0, 100.0);
    UpdatePeriod();
}

void DisplayControl::UpdatePeriod()
{
    const UINT p = ComputePeriod(interval, weight);
    // Restarting would begin the current wait anew, so an unchanged period leaves the timers
    // alone.
    if (p == period)
        return;
    period = p;
    if (running) {
        StopTimers();
        StartTimers();
    }
}

void DisplayControl::StartTimers()
{
    StartTimer();
    if (monitorOn)
        Timers().SetTimer(monitorTimerId, CpuMonitor::kSamplePeriodMs);
}

void DisplayControl::StopTimers()
{
    StopTimer();
    if (monitorOn)
        Timers().KillTimer(monitorTimerId);
}

void DisplayControl::SetRunning(bool on)
{
    running = on;
    if (monitorOn)
        monitor.ResetCounters();
}

DisplayControl::TickStart DisplayControl::StartTickWork()
{
    ITimerHost& timers = Timers();
    return TickStart{timers.Now(), timers.ModalMilliseconds()};
}

std::uint64_t DisplayControl::TickLimitFrom(const std::string& text)
{
    // At most 9 digits keeps stoull within range, so it cannot throw here. "2000" gives 2000,
    // while "2s" or an empty text gives the default of 1500.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kTickLimitMs;
    const std::uint64_t ms = std::stoull(text);
    return ms == 0 ? std::numeric_limits<std::uint64_t>::max() : ms;
}

std::uint64_t DisplayControl::TickLimitMs()
{
    // Read once, on first use; a later change of the variable has no effect in this process.
    static const std::uint64_t limit = TickLimitFrom(platform::GetEnvironmentVariable("KORVEX_TICK_LIMIT_MS"));
    return limit;
}

bool DisplayControl::TickWorkTooLong(const TickStart& start)
{
    ITimerHost& timers = Timers();
    const std::uint64_t passed = timers.Now() - start.now;
    const std::uint64_t waited = timers.ModalMilliseconds() - start.modal;
    // The first test keeps the unsigned difference from wrapping. A tick of 5000 ms with a box
    // open for 4000 counts as 1000 ms and passes the default limit.
    return passed > waited && passed - waited > TickLimitMs();
}

void DisplayControl::SetBoost(bool on)
{
    if (!boostPermitted)
        return;
    // The timers stop before the flag changes and start after it, so StopTimer still sees the mode
    // they were started in.
    if (running)
        StopTimers();
    boostActive = on;
    if (running)
        StartTimers();
}

bool DisplayControl::OnCpuMonitorTimer(UINT_PTR id)
{
    if (id != monitorTimerId)
        return false;
    if (!monitorOn)
        return true;
    // The monitor works on a copy, which is taken over only when it reports a weight change.
    double w = weight;
    switch (monitor.Sample(w, boostPermitted, boostActive)) {
    case CpuMonitor::Change::Weight:
        weight = w;
        UpdatePeriod();
        break;
    case CpuMonitor::Change::BoostOff:
        SetBoost(false);
        break;
    case CpuMonitor::Change::BoostOn:
        SetBoost(true);
        break;
    case CpuMonitor::Change::None:
        break;
    }
    return true;
}

} // namespace Dialog
