/*
 * Answers questions about the machine's processors from three sources: the CPUID and XGETBV
 * instructions, the scheduler's affinity calls, and the text of /proc/cpuinfo and /proc/stat. The
 * two parsers take text, and ParseFile feeds them the files, so they work the same on text from
 * elsewhere. Affinity masks go through DynamicCpuSet, which is sized at run time. The one state
 * kept between calls is the mask that ThreadAffinityGuard saves on construction, needs for PinTo
 * and puts back on destruction.
 */
#include "platform/core/Processor.h"

#include <sched.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define KORVEX_X86 1
#endif

namespace platform {

bool Cpuid(std::uint32_t leaf, std::uint32_t subLeaf, std::uint32_t regs[4])
{
#ifdef KORVEX_X86
    // The helper checks the leaf against the highest one the processor supports and leaves regs
    // unwritten when it fails, so callers must test the result before reading them.
    if (!__get_cpuid_count(leaf, subLeaf, &regs[0], &regs[1], &regs[2], &regs[3]))
        return false;
    return true;
#else
    (void)leaf;
    (void)subLeaf;
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    return false;
#endif
}

std::uint64_t GetEnabledRegisterState()
{
#ifdef KORVEX_X86
    std::uint32_t r[4];
    // XGETBV faults as an invalid instruction unless the system has enabled it, which this bit
    // tells, so the test has to come first.
    if (!Cpuid(1, 0, r) || !(r[2] & (1u << 27))) // OSXSAVE
        return 0;
    std::uint32_t lo = 0, hi = 0;
    // ecx = 0 selects XCR0; its halves come back in edx (high) and eax (low).
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<std::uint64_t>(hi) << 32) | lo;
#else
    return 0;
#endif
}

unsigned GetProcessorCount()
{
    // Configured processors include those now offline. sysconf gives -1 on failure, which reads as
    // one processor.
    const long n = ::sysconf(_SC_NPROCESSORS_CONF);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

namespace {

// A cpu set big enough for the machine (CPU_SETSIZE is only 1024).
struct DynamicCpuSet {
    // The members are initialised in the order they are declared, and size and set both need
    // count. The size is rounded up to whole words: 1025 processors take 17 words of 64 bits, 136
    // bytes. CPU_ALLOC may give null and does not clear the memory, so users test set first.
    explicit DynamicCpuSet(unsigned cpus)
        : count(cpus < CPU_SETSIZE ? CPU_SETSIZE : cpus), size(CPU_ALLOC_SIZE(count)), set(CPU_ALLOC(count))
    {
        if (set)
            CPU_ZERO_S(size, set);
    }
    ~DynamicCpuSet() { CPU_FREE(set); }
    DynamicCpuSet(const DynamicCpuSet&) = delete;
    DynamicCpuSet& operator=(const DynamicCpuSet&) = delete;

    unsigned count;
    std::size_t size;
    cpu_set_t* set;
};

} // namespace

bool GetProcessAffinity(std::uint64_t& processMask, std::uint64_t& systemMask, unsigned& usable)
{
    const unsigned processors = GetProcessorCount();
    DynamicCpuSet cpus(processors);
    // Pid 0 means the calling thread, so a thread narrowed by PinTo sees its narrowed mask here.
    if (!cpus.set || ::sched_getaffinity(0, cpus.size, cpus.set) != 0)
        return false;
    processMask = 0;
    for (unsigned i = 0; i < 64 && i < cpus.count; ++i)
        if (CPU_ISSET_S(i, cpus.size, cpus.set))
            processMask |= std::uint64_t{1} << i;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case; 4 processors give
    // binary 1111.
    systemMask = processors >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << processors) - 1;
    usable = static_cast<unsigned>(CPU_COUNT_S(cpus.size, cpus.set));
    return true;
}

ThreadAffinityGuard::ThreadAffinityGuard()
{
    DynamicCpuSet cpus(GetProcessorCount());
    if (cpus.set && ::sched_getaffinity(0, cpus.size, cpus.set) == 0) {
        // The words are copied out because the set is freed when the constructor returns.
        const auto* words = reinterpret_cast<const unsigned long*>(cpus.set);
        m_saved.assign(words, words + cpus.size / sizeof(unsigned long));
        m_valid = true;
    }
}

ThreadAffinityGuard::~ThreadAffinityGuard()
{
    if (m_valid)
        ::sched_setaffinity(0, m_saved.size() * sizeof(unsigned long),
                            reinterpret_cast<const cpu_set_t*>(m_saved.data()));
}

bool ThreadAffinityGuard::PinTo(unsigned processor)
{
    DynamicCpuSet cpus(processor + 1);
    // Without a saved mask the thread could not be put back, so it is not moved at all.
    if (!m_valid || !cpus.set)
        return false;
    CPU_SET_S(processor, cpus.size, cpus.set);
    return ::sched_setaffinity(0, cpus.size, cpus.set) == 0;
}

namespace {

// The parser's result over the whole file; false and nothing when the file
// cannot be read.
template <class T>
bool ParseFile(const char* path, bool (*parse)(std::string_view, std::vector<T>&), std::vector<T>& out)
{
    std::ifstream in(path);
    if (!in) {
        out.clear();
        return false;
    }
    // Files in /proc report a size of 0, so the text is read to its end rather than by size.
    std::ostringstream all;
    all << in.rdbuf();
    return parse(all.str(), out);
}

// The value after the colon of a "name<tabs>: value" line whose name is
// exactly the given one.
bool CpuinfoField(std::string_view line, std::string_view name, std::uint32_t& value)
{
    // This only compares the start of the line. The blanks-only test before the colon then rejects
    // longer names: "processors: 3" leaves an "s" there.
    if (line.substr(0, name.size()) != name)
        return false;
    std::string_view rest = line.substr(name.size());
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos || rest.substr(0, colon).find_first_not_of(" \t") != std::string_view::npos)
        return false;
    rest.remove_prefix(colon + 1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    const auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    return ec == std::errc{} && p != rest.data();
}

} // namespace

bool ParseCpuinfo(std::string_view text, std::vector<ProcessorIdentity>& out)
{
    out.clear();
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);

        std::uint32_t value = 0;
        // The id starts as the processor number and stays so unless an apicid line follows:
        // "processor : 2" then "apicid : 4" gives {2, 4}.
        if (CpuinfoField(line, "processor", value))
            out.push_back(ProcessorIdentity{value, value});
        else if (!out.empty() && CpuinfoField(line, "apicid", value))
            out.back().apicId = value;
    }
    return !out.empty();
}

bool ReadProcessorIdentities(std::vector<ProcessorIdentity>& out)
{
    return ParseFile("/proc/cpuinfo", ParseCpuinfo, out);
}

int GetCurrentProcessor() { return ::sched_getcpu(); }

bool ParseProcStat(std::string_view text, std::vector<ProcessorTimes>& out)
{
    out.clear();
    while (!text.empty()) {
        const auto eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);

        if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9')
            continue;
        line.remove_prefix(3);
        ProcessorTimes t{0, 0, 0};
        auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), t.index);
        if (ec != std::errc{})
            continue;
        line.remove_prefix(static_cast<std::size_t>(p - line.data()));

        // user nice system idle iowait irq softirq steal guest guest_nice
        std::uint64_t field[10] = {};
        int fields = 0;
        while (fields < 10) {
            while (!line.empty() && line.front() == ' ')
                line.remove_prefix(1);
            if (line.empty())
                break;
            auto [q, ec2] = std::from_chars(line.data(), line.data() + line.size(), field[fields]);
            if (ec2 != std::errc{})
                break;
            line.remove_prefix(static_cast<std::size_t>(q - line.data()));
            ++fields;
        }
        // The first four fields reach as far as idle, without which busy time cannot be told;
        // later ones that are absent count as 0.
        if (fields < 4)
            continue;
        const std::uint64_t idle = field[3] + field[4];
        std::uint64_t total = 0;
        // Only the first eight fields are added, leaving out guest time. For "cpu0 100 0 50 800 50
        // 0 0 0 20 0" idle is 850, total 1000 and busy 150.
        for (int i = 0; i < 8 && i < fields; ++i)
            total += field[i];
        t.total = total;
        t.busy = total - idle;
        out.push_back(t);
    }
    return !out.empty();
}

bool ReadProcessorTimes(std::vector<ProcessorTimes>& out) { return ParseFile("/proc/stat", ParseProcStat, out); }

} // namespace platform
