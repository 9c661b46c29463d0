// Adapts a display control's period weight to the processor load: sampled
// every few seconds, an overloaded processor stretches the period, a run of
// idle samples shrinks it again. The load comes from a source that tests
// replace.
#pragma once

#include "common/GenericUtility/ProcessorInfo.h"

#include <cstdint>
#include <memory>

namespace Dialog {

class ILoadSource {
public:
    virtual ~ILoadSource() = default;
    // False when no load can be read; the next GetLoad then answers -1.
    virtual bool Open() = 0;
    // Percent of the processor the caller runs on; negative when not available.
    virtual int GetLoad() = 0;
};

// The system's per-processor load (/proc/stat).
class SystemLoadSource : public ILoadSource {
public:
    bool Open() override { return load.Open(); }
    int GetLoad() override { return load.GetLoad(); }

private:
    GenericUtility::CCpuLoad load;
};

enum class LoadState : int { Normal = 0, Overload = 1, Underload = 2 };

class CpuMonitor {
public:
    static constexpr unsigned kSamplePeriodMs = 3000;
    static constexpr double kMinWeight = 1.0, kMaxWeight = 4.0;

    enum class Change { None, Weight, BoostOff, BoostOn };

    CpuMonitor();

    void SetSource(std::unique_ptr<ILoadSource> source) { this->source = std::move(source); }
    void Open();
    // The state and both counts start over.
    void ResetCounters();

    // One sample: reads the load and decides what the control changes. weight
    // is updated in place for Change::Weight.
    Change Sample(double& weight, bool boostPermitted, bool boostActive);
    // The decision for a given load (negative: nothing).
    Change Evaluate(int load, double& weight, bool boostPermitted, bool boostActive);

    LoadState GetState() const { return state; }
    unsigned GetUnderloadCount() const { return underloadCount; }
    unsigned GetRequiredCount() const { return requiredCount; }

private:
    std::unique_ptr<ILoadSource> source;
    LoadState state = LoadState::Normal;
    unsigned underloadCount = 0; // 0..9
    unsigned requiredCount = 0;  // 0..7
};

} // namespace Dialog
