// Quillet's progress: percent records "0 %d" into the parent's channel, and
// "1 100" with a wait for the parent's acknowledgement at the end.
#pragma once

#include "common/DSP/IProgress.h"
#include "common/Utils/SharedMemory.h"
#include "platform/core/System.h"

#include <cstdint>
#include <string>

namespace Quillet {

class CProgressImpl : public DSP::IProgress {
public:
    CProgressImpl() = default;
    CProgressImpl(const CProgressImpl&) = delete;
    CProgressImpl& operator=(const CProgressImpl&) = delete;

    bool OpenChannel(const std::string& name);
    bool IsChannelOpen() const { return !channel_.GetMutex().IsNull(); }
    void SetVerbose(bool verbose) { verbose_ = verbose; }

    void Begin() override { WritePercent(0); }
    void End() override;
    // A total of 0 or less (length unknown) keeps the percent at 0 until End.
    void SetTotal(std::uint64_t n) override { total_ = static_cast<std::int64_t>(n); }
    void SetPos(std::uint64_t n) override;
    void Step(std::uint64_t n) override;

    void WritePercent(std::int64_t percent);
    // Writes "1 100" and waits for the parent's acknowledgement, ending
    // early once nobody is left to give it.
    void Finish();

private:
    void WriteCurrent();

    mutable Utils::CSharedMemory channel_;
    platform::ParentProcess parent_; // the process that started this one
    bool verbose_ = false;
    std::int64_t lastPercent_ = -1;
    std::int64_t position_ = -1;
    std::int64_t total_ = 1;
};

} // namespace Quillet
