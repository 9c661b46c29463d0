// A progress window for runs without windows: it records what the run
// showed and stops the run when told to.
#pragma once

#include "ChildTools/RunProgress.h"

#include <functional>
#include <string>
#include <vector>

struct FakeProgress : Utils::IRunProgress {
    void BeginStep(std::int64_t units) override
    {
        ++stepsBegun;
        lastUnits = units;
    }
    bool Progress(std::int64_t position) override
    {
        positions.push_back(position);
        if (onProgress)
            onProgress(*this);
        return !stop;
    }
    void EndStep() override { ++stepsEnded; }
    void SetMessage(const std::string& text) override { messages.push_back(text); }
    bool IsCancelled() const override { return cancelled; }
    void SetStepCount(std::int64_t count) override { stepCount = count; }

    // Cancel as the window's Cancel button does.
    void Cancel()
    {
        cancelled = true;
        stop = true;
    }

    int stepsBegun = 0;
    int stepsEnded = 0;
    std::int64_t lastUnits = 0;
    std::int64_t stepCount = 0;
    std::vector<std::int64_t> positions;
    std::vector<std::string> messages;
    bool stop = false;
    bool cancelled = false;
    std::function<void(FakeProgress&)> onProgress;
};
