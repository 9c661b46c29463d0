// What the processors offer and which of them the process may use, and the
// per-processor load.
#pragma once

#include "platform/core/Processor.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <vector>

namespace GenericUtility {

// A processor's APIC id as the kernel reports it (the processor number where
// the kernel reports none).
struct ApicEntry {
    BYTE valid;
    DWORD id;
};

class CProcessorInfo {
public:
    CProcessorInfo();

    BYTE SSE2 = 0;
    // Set only when the system also saves the 256-bit register state, so
    // that AVX2 code can run.
    BYTE AVX2 = 0;
    DWORD processorCount = 0;
    // Processors 0..63 the process may use; 0 when the affinity cannot be read.
    std::uint64_t affinityMask = 0;
    // Number of processors the process may use; the processor count when
    // the affinity cannot be read.
    DWORD maskBits = 0;
    // Entry i: the APIC id of processor i, valid for the processors online
    // when the record was built.
    ApicEntry apic[64] = {};
};

// The process-wide record, built on first use.
const CProcessorInfo& GetProcessorInfo();

// The APIC id of the processor the calling thread runs on, from the
// process-wide record; not valid for a processor the record does not hold.
void GetCurrentApicId(ApicEntry& out);

// Per-processor load from the system's processor times (/proc/stat).
class CCpuLoad {
public:
    CCpuLoad() = default;
    ~CCpuLoad() { Close(); }
    CCpuLoad(const CCpuLoad&) = delete;
    CCpuLoad& operator=(const CCpuLoad&) = delete;

    // False when the processor times cannot be read. Opening again starts
    // over: the next GetLoad returns -1.
    bool Open();
    // Percent 0..100 of the processor the caller runs on, else the highest
    // load of the processors the process may use; -1 when not available,
    // and always -1 on the first call after Open (a load needs two samples).
    int GetLoad();
    // Percent of processor i between the last two samples, or -1.
    int GetProcessorLoad(DWORD index) const;
    void Close();

    // GetLoad over given samples, processor record and current processor.
    int GetLoad(const std::vector<platform::ProcessorTimes>& times, const CProcessorInfo& info,
                const ApicEntry& current);

private:
    struct Counter {
        bool sampled = false;
        std::uint64_t busy = 0;
        std::uint64_t total = 0;
        int value = -1;
    };

    bool m_open = false;
    std::vector<Counter> m_counters;
    DWORD m_processorCount = 0;
    bool m_firstRead = true;
};

} // namespace GenericUtility
