/*
 * Decides from processor load samples whether a display should update more slowly or faster.
 * Sample reads the source and passes the load to Evaluate, which classifies it, counts the current
 * run of low loads and compares that run with a required length that adapts itself. The caller's
 * weight is changed in place, while a boost change is only reported for the caller to carry out.
 * State and both counts carry over from sample to sample until ResetCounters.
 */
#include "MainWindow/LiveSound/CpuMonitor.h"

#include "Settings/SystemProfile.h"
#include "platform/core/Numbers.h"

#include <algorithm>
#include <cstdio>

namespace Dialog {

namespace {

constexpr int kOverload = 96, kUnderload = 74;
// The run count may go beyond the largest required length, so a long enough run can always pass
// the test count > required.
constexpr unsigned kMaxUnderloadCount = 9, kMaxRequiredCount = 7;

char StateChar(LoadState s) { return s == LoadState::Overload ? '^' : s == LoadState::Underload ? 'v' : '-'; }

bool DebugConsole() { return CSystemProfile::GetCurrent().System.EnableDebugConsole; }

} // namespace

CpuMonitor::CpuMonitor() : source(std::make_unique<SystemLoadSource>()) {}

void CpuMonitor::Open()
{
    if (source)
        source->Open();
    ResetCounters();
}

void CpuMonitor::ResetCounters()
{
    state = LoadState::Normal;
    underloadCount = 0;
    requiredCount = 0;
}

CpuMonitor::Change CpuMonitor::Sample(double& weight, bool boostPermitted, bool boostActive)
{
    return Evaluate(source ? source->GetLoad() : -1, weight, boostPermitted, boostActive);
}

CpuMonitor::Change CpuMonitor::Evaluate(int load, double& weight, bool boostPermitted, bool boostActive)
{
    // An unavailable load leaves the state and the counts as they were, so it does not break a
    // run.
    if (load < 0)
        return Change::None;
    const LoadState oldState = state;
    const unsigned oldCount = underloadCount, oldRequired = requiredCount;

    LoadState newState = LoadState::Normal;
    unsigned count = 0;
    // Loads from 75 to 95 are normal: they end a low run, as count stays 0, and leave the weight
    // alone.
    if (load >= kOverload) {
        newState = LoadState::Overload;
    } else if (load <= kUnderload) {
        newState = LoadState::Underload;
        count = std::min(oldCount + 1, kMaxUnderloadCount);
    }

    // A run of idle samples long enough to act on adapts how long the next
    // run must be: longer when it ended in overload, shorter otherwise.
    unsigned required = oldRequired;
    if (oldState == LoadState::Underload && oldCount > oldRequired) {
        if (newState == LoadState::Overload)
            required = std::min(required + 1, kMaxRequiredCount);
        else if (required > 0)
            --required;
    }

    if (DebugConsole())
        std::fputs(platform::FormatC("cpu:%d(%c), underload:%u(%u), boost:%d, update:%f --> ", load,
                                     StateChar(newState), count, required, boostActive ? 1 : 0, weight)
                       .c_str(),
                   stdout);

    Change change = Change::None;
    if (newState == LoadState::Overload) {
        if (boostPermitted && boostActive) {
            change = Change::BoostOff;
        } else if (weight < kMaxWeight) {
            // The first overload sample adds 0.1, each one directly after another overload 0.2, up
            // to kMaxWeight.
            weight = std::min(weight + (oldState == LoadState::Overload ? 0.2 : 0.1), kMaxWeight);
            change = Change::Weight;
        }
    } else if (newState == LoadState::Underload && count > required) {
        if (weight > kMinWeight) {
            // The first two steps of a run are small. With required at 3, the run acts at count 4
            // by 0.1; the next sample lowers required to 2 and still takes 0.1, since oldCount is
            // oldRequired + 1; the one after takes 0.2.
            const bool fast = oldState == LoadState::Underload && count != required + 1 && oldCount != oldRequired + 1;
            weight = std::max(weight - (fast ? 0.2 : 0.1), kMinWeight);
            change = Change::Weight;
        } else if (boostPermitted && !boostActive) {
            change = Change::BoostOn;
        }
    }
    weight = std::clamp(weight, 0.0, 100.0);

    state = newState;
    underloadCount = count;
    requiredCount = required;
    if (DebugConsole()) {
        const bool boost = change == Change::BoostOn || (boostActive && change != Change::BoostOff);
        std::fputs(platform::FormatC("boost:%d, update:%f\n", boost ? 1 : 0, weight).c_str(), stdout);
        std::fflush(stdout);
    }
    return change;
}

} // namespace Dialog
