/*
 * Records what the processors support and which of them the process may use, and turns successive
 * processor-time samples into load percentages. GetLoad takes a new sample, looks up the caller's
 * APIC id in the shared record and hands both to its overload, which updates the counters and
 * chooses the figure to return. Open must succeed first, and a percentage needs two samples.
 */
#include "common/GenericUtility/ProcessorInfo.h"

namespace GenericUtility {

CProcessorInfo::CProcessorInfo()
{
    std::uint32_t r[4];
    if (platform::Cpuid(0, 0, r) && r[0] != 0) {
        // Kept apart because the next Cpuid call overwrites r; leaf 7 is asked for only when the
        // processor reports it.
        const std::uint32_t highest = r[0];
        if (platform::Cpuid(1, 0, r))
            SSE2 = (r[3] >> 26) & 1;
        // AVX2 code needs the system to save the YMM state too (XCR0 bits 1
        // and 2); without it the first AVX2 instruction faults.
        const bool ymmSaved = (platform::GetEnabledRegisterState() & 0x6) == 0x6;
        if (highest > 6 && ymmSaved && platform::Cpuid(7, 0, r))
            AVX2 = (r[1] >> 5) & 1;
    }

    processorCount = platform::GetProcessorCount();

    // The kernel's numbering, not CPUID's APIC field: under a hypervisor
    // that field repeats and changes between processors, and visiting each
    // processor to read it would move the caller around for nothing.
    std::vector<platform::ProcessorIdentity> processors;
    platform::ReadProcessorIdentities(processors);
    for (const auto& p : processors) {
        if (p.index < 64 && p.index < processorCount)
            apic[p.index] = ApicEntry{1, p.apicId};
    }

    std::uint64_t systemMask = 0;
    unsigned usable = 0;
    if (!platform::GetProcessAffinity(affinityMask, systemMask, usable)) {
        // A zero mask marks the affinity as unknown, and GetLoad then skips its search for the
        // highest load.
        affinityMask = 0;
        maskBits = processorCount;
        return;
    }
    maskBits = usable;
}

const CProcessorInfo& GetProcessorInfo()
{
    static const CProcessorInfo info;
    return info;
}

void GetCurrentApicId(ApicEntry& out)
{
    const int processor = platform::GetCurrentProcessor();
    out = processor >= 0 && processor < 64 ? GetProcessorInfo().apic[processor] : ApicEntry{0, 0};
}

bool CCpuLoad::Open()
{
    Close();
    // This sample only proves that the times can be read; it is not kept as a base for the first
    // load.
    std::vector<platform::ProcessorTimes> times;
    if (!platform::ReadProcessorTimes(times))
        return false;
    m_open = true;
    return true;
}

void CCpuLoad::Close()
{
    m_open = false;
    m_firstRead = true;
    m_counters.clear();
}

int CCpuLoad::GetProcessorLoad(DWORD index) const { return index < m_counters.size() ? m_counters[index].value : -1; }

int CCpuLoad::GetLoad()
{
    if (!m_open)
        return -1;
    std::vector<platform::ProcessorTimes> times;
    if (!platform::ReadProcessorTimes(times))
        return -1;
    ApicEntry current{};
    GetCurrentApicId(current);
    return GetLoad(times, GetProcessorInfo(), current);
}

int CCpuLoad::GetLoad(const std::vector<platform::ProcessorTimes>& times, const CProcessorInfo& info,
                      const ApicEntry& current)
{
    if (!m_open || times.empty())
        return -1;
    // A changed processor count drops the old samples, so each processor needs two new ones before
    // it has a value.
    if (m_counters.size() != info.processorCount) {
        m_processorCount = info.processorCount;
        m_counters.assign(m_processorCount, Counter{});
    }

    // Collect: each counter's value is the busy share between its last two
    // samples; a processor missing from this sample has no value.
    for (auto& c : m_counters)
        c.value = -1;
    for (const auto& t : times) {
        if (t.index >= m_counters.size())
            continue;
        Counter& c = m_counters[t.index];
        // Both differences are unsigned, so a counter that went backwards would wrap to a huge
        // number; a total that stood still would divide by zero.
        if (c.sampled && t.total > c.total && t.busy >= c.busy) {
            const std::uint64_t dTotal = t.total - c.total;
            const std::uint64_t dBusy = t.busy - c.busy;
            // Adding half the divisor rounds to the nearest percent: 2 busy of 3 gives (200 + 1) /
            // 3 = 67.
            const std::uint64_t pct = (dBusy * 100 + dTotal / 2) / dTotal;
            c.value = static_cast<int>(pct > 100 ? 100 : pct);
        }
        c.sampled = true;
        c.busy = t.busy;
        c.total = t.total;
    }

    int index = -1;
    if (m_processorCount == 1) {
        index = 0;
    } else if (current.valid) {
        // Turns the APIC id back into a processor number, which is what the counters are indexed
        // by.
        for (DWORD i = 0; i < m_processorCount && i < 64; ++i) {
            if (info.apic[i].valid && info.apic[i].id == current.id) {
                index = static_cast<int>(i);
                break;
            }
        }
    }

    int result = -1;
    if (index >= 0 && GetProcessorLoad(static_cast<DWORD>(index)) >= 0) {
        result = GetProcessorLoad(static_cast<DWORD>(index));
    } else if (info.affinityMask != 0) {
        result = 0;
        // Ends once the bit exceeds the mask: for mask 6, processors 1 and 2 are read and i = 3
        // stops the loop, as 8 > 6.
        for (DWORD i = 0; i < m_processorCount && i < 64 && (std::uint64_t{1} << i) <= info.affinityMask; ++i) {
            if (info.affinityMask >> i & 1) {
                const int load = GetProcessorLoad(i);
                if (load > result)
                    result = load;
            }
        }
    }

    // Tested last, so that the first call still stores its sample as the base for the second.
    if (m_firstRead) {
        m_firstRead = false;
        return -1;
    }
    return result;
}

} // namespace GenericUtility
