// Morlap's progress object: reports the running command's percent into the
// parent's progress channel (an EditProgressRecord), and prints it with
// -Verbose.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/DSP/IProgress.h"
#include "platform/core/System.h"

namespace Utils {
class CSharedMemory;
}

namespace Morlap {

class CProgressImpl : public DSP::IProgress {
public:
    CProgressImpl();
    ~CProgressImpl() override;

    // Opens the named channel for writing; failure (also for a name that is
    // no block name) leaves it closed.
    bool OpenChannel(const std::string& name);
    void CloseChannel();
    bool IsChannelOpen() const;

    // Writes "%15d %15d %15d %s" at the start of the channel's data, sets the
    // write event, and starts a new command's count (percent unknown).
    void WriteRecord(int count, int index, const std::string& name);
    // Waits for the parent's read event. Ends early, answering false, once
    // the process that started this one is gone.
    bool WaitForParent(unsigned pollMs = 200);

    void Begin() override;
    void End() override;
    void SetTotal(std::uint64_t n) override;
    void SetPos(std::uint64_t n) override;
    void Step(std::uint64_t n) override;

    // The one place that writes a percent.
    void WritePercent(std::uint64_t p);

    bool verbose = false;
    int commandCount = -1;

private:
    std::unique_ptr<Utils::CSharedMemory> m_channel;
    std::int64_t m_lastPercent = -1;
    std::uint64_t m_position = ~std::uint64_t{0};
    std::uint64_t m_total = 1;
    platform::ParentProcess m_parent; // the process that started this one
};

} // namespace Morlap
