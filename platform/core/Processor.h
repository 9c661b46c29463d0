// Processor features, the processors as the kernel numbers them, the ones the
// process may use, and per-processor busy time from /proc/stat.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// CPUID of the given leaf and sub-leaf into {eax, ebx, ecx, edx}. False on
// processors without CPUID (and on non-x86 builds).
bool Cpuid(std::uint32_t leaf, std::uint32_t subLeaf, std::uint32_t regs[4]);
// The register state the system saves on task switches (XCR0); 0 when the
// processor or the system does not offer XGETBV.
std::uint64_t GetEnabledRegisterState();

// Processors of the system (configured, numbered from 0).
unsigned GetProcessorCount();

// The process's processors as a mask of processors 0..63, the system's
// processors as such a mask, and the number of processors the process may use
// (which may exceed 64). False when the affinity cannot be read.
bool GetProcessAffinity(std::uint64_t& processMask, std::uint64_t& systemMask, unsigned& usable);

// Moves the calling thread to one processor while it lives, then puts the
// thread's affinity back.
class ThreadAffinityGuard {
public:
    ThreadAffinityGuard();
    ~ThreadAffinityGuard();
    ThreadAffinityGuard(const ThreadAffinityGuard&) = delete;
    ThreadAffinityGuard& operator=(const ThreadAffinityGuard&) = delete;
    bool PinTo(unsigned processor);

private:
    std::vector<unsigned long> m_saved;
    bool m_valid = false;
};

// The kernel's identity of an online processor: its number and its APIC id
// as the kernel reports it. Under a hypervisor CPUID's APIC field is not a
// processor identity, so this is the one to use. Where the kernel reports no
// APIC ids (non-x86), the id is the processor number.
struct ProcessorIdentity {
    unsigned index;
    std::uint32_t apicId;
};

// The "processor" and "apicid" lines of /proc/cpuinfo text, in file order.
// False when no processor line can be read.
bool ParseCpuinfo(std::string_view text, std::vector<ProcessorIdentity>& out);
bool ReadProcessorIdentities(std::vector<ProcessorIdentity>& out);

// The processor the calling thread runs on at this moment, or -1.
int GetCurrentProcessor();

// Busy and total time of one processor, in clock ticks since boot.
struct ProcessorTimes {
    unsigned index;
    std::uint64_t busy;
    std::uint64_t total;
};

// The "cpuN" lines of /proc/stat text (the summary line "cpu" is skipped).
// Idle time is idle + iowait; guest time is already part of user time.
// False when no processor line can be read.
bool ParseProcStat(std::string_view text, std::vector<ProcessorTimes>& out);
bool ReadProcessorTimes(std::vector<ProcessorTimes>& out);

} // namespace platform
