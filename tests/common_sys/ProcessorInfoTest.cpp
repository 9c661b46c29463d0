/*
 * Compares the processor record with what the kernel reports, and feeds the load meter counters
 * made by hand. GetProcessorInfo hands out one record for the whole process, so the test with
 * restricted affinity builds a record of its own in a forked child. The load meter works on
 * differences: it must be opened, and its first reading only sets the starting point for the
 * second. The APIC ids link the two halves, since the meter finds the current processor by looking
 * its id up in the record's table.
 */
#include "GenericUtility/ProcessorInfo.h"

#include "platform/core/Processor.h"
#include "platform/core/Sync.h"

#include <gtest/gtest.h>

#include <iterator>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace GenericUtility;

namespace {

std::set<std::string> CpuinfoFlags()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // A search from the end limited to position 0 is a test for a line that starts with
        // "flags".
        if (line.rfind("flags", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            // Splits the rest of the line at white space. The first processor's line is enough;
            // without such a line the set is empty and the caller skips its test.
            return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        }
    }
    return {};
}

// Processor number -> APIC id, as the kernel lists them; the number itself
// where the kernel gives no APIC ids.
std::map<unsigned, DWORD> KernelApicIds()
{
    std::map<unsigned, DWORD> ids;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    // Kept from line to line, because the apicid line belongs to the processor line read before
    // it.
    unsigned processor = 0;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::istringstream key(line.substr(0, colon));
        // The key is read as two words so that "initial apicid" is not taken for "apicid"; other
        // keys of several words drop out the same way.
        std::string name, more;
        key >> name >> more;
        if (!more.empty())
            continue; // "initial apicid"
        const unsigned long value = std::strtoul(line.c_str() + colon + 1, nullptr, 10);
        if (name == "processor") {
            processor = static_cast<unsigned>(value);
            // The number stands in as the id at first, and is overwritten if an apicid line
            // follows.
            ids[processor] = static_cast<DWORD>(value);
        } else if (name == "apicid") {
            ids[processor] = static_cast<DWORD>(value);
        }
    }
    return ids;
}

} // namespace

TEST(ProcessorInfo, FeatureFlagsAgreeWithTheSystem)
{
    const CProcessorInfo& info = GetProcessorInfo();
    EXPECT_EQ(&info, &GetProcessorInfo()) << "one record per process";
    const auto flags = CpuinfoFlags();
    // An empty set means that the kernel gives no flags to compare with, not that the features are
    // missing.
    if (flags.empty())
        GTEST_SKIP() << "no x86 flags line in /proc/cpuinfo";
    // The kernel drops avx2 from the list when it does not save the AVX
    // state, which is exactly when the record must not offer it either.
    EXPECT_EQ(info.SSE2 != 0, flags.count("sse2") == 1);
    EXPECT_EQ(info.AVX2 != 0, flags.count("avx2") == 1);
}

TEST(ProcessorInfo, CountsMaskAndApicTable)
{
    const CProcessorInfo& info = GetProcessorInfo();
    ASSERT_GE(info.processorCount, 1u);
    ASSERT_NE(info.affinityMask, 0u);
    EXPECT_GE(info.maskBits, 1u);
    EXPECT_LE(info.maskBits, info.processorCount);
    // The mask has 64 bits, so its bit count can match maskBits only up to 64 usable processors.
    if (info.maskBits <= 64) {
        EXPECT_EQ(static_cast<DWORD>(std::popcount(info.affinityMask)), info.maskBits);
    }

    // Every processor the kernel lists has its entry, with the kernel's id.
    const auto kernel = KernelApicIds();
    ASSERT_FALSE(kernel.empty());
    std::set<DWORD> ids;
    std::size_t listed = 0;
    for (const auto& [processor, id] : kernel) {
        // The checks stop at processor 63, the last one the 64-bit mask can name.
        if (processor >= 64)
            continue;
        EXPECT_TRUE(info.apic[processor].valid) << processor;
        EXPECT_EQ(info.apic[processor].id, id) << processor;
        ids.insert(info.apic[processor].id);
        ++listed;
    }
    // The set drops duplicates, so an id shared by two processors would make it smaller than the
    // number of entries checked.
    EXPECT_EQ(ids.size(), listed) << "one id per processor";
    // A number below the system's count that the kernel does not list belongs to an offline
    // processor, which must not have a valid entry.
    for (unsigned i = 0; i < 64 && i < info.processorCount; ++i) {
        if (!kernel.count(i)) {
            EXPECT_FALSE(info.apic[i].valid) << "offline processor " << i;
        }
    }
}

TEST(ProcessorInfo, CurrentApicIdNamesTheProcessorTheThreadRunsOn)
{
    const CProcessorInfo& info = GetProcessorInfo();
    for (unsigned i = 0; i < 64; ++i) {
        // The shift binds tighter than the &, so this tests bit i of the mask; processors the
        // process may not use are passed over.
        if (!(info.affinityMask >> i & 1))
            continue;
        platform::ThreadAffinityGuard guard;
        // The thread has to be fixed to processor i first, as the scheduler could otherwise move
        // it and the id would belong to another one.
        ASSERT_TRUE(guard.PinTo(i)) << i;
        ApicEntry now{};
        GetCurrentApicId(now);
        EXPECT_TRUE(now.valid) << i;
        EXPECT_EQ(now.id, info.apic[i].id) << i;
    }
}

TEST(ProcessorInfo, RestrictedAffinityGivesOneUsableProcessor)
{
    if (GetProcessorInfo().processorCount < 2)
        GTEST_SKIP() << "one processor only";
    // Number of the highest usable processor: a mask of 0b1011 has 60 leading zeros, and 63 - 60
    // gives 3.
    const unsigned last = static_cast<unsigned>(63 - std::countl_zero(GetProcessorInfo().affinityMask));
    // In a child, so the test process keeps its processors.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so it never returns into the test runner, and
    // its exit code carries the result to the parent.
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(last, &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0)
            ::_exit(10);
        // Built directly, because the shared record dates from before the fork and would still
        // show the parent's affinity.
        const CProcessorInfo info;
        int fault = 0;
        if (info.maskBits != 1)
            fault = 1;
        else if (info.affinityMask != (std::uint64_t{1} << last))
            fault = 2;
        else if (info.processorCount < 2)
            fault = 3;
        // The table describes the system's processors, whatever the
        // process may use: it matches the parent's.
        const CProcessorInfo& parent = GetProcessorInfo(); // built before the fork
        // The loop ends at the first difference, and an earlier finding keeps its code, so the
        // exit code names the first check that failed.
        for (unsigned i = 0; i < info.processorCount && i < 64 && !fault; ++i) {
            if (parent.apic[i].valid != info.apic[i].valid || info.apic[i].id != parent.apic[i].id)
                fault = 4;
        }
        ApicEntry now{};
        GetCurrentApicId(now);
        if (!fault && (!now.valid || now.id != parent.apic[last].id))
            fault = 5;
        ::_exit(fault);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this must hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: count, 2: mask, 3: system count, 4: APIC table differs, 5: current processor not found";
}

TEST(CpuLoad, LoadOfTheCurrentProcessorElseTheBusiestUsableOne)
{
    CProcessorInfo info;
    info.processorCount = 4;
    // Bits 0, 1 and 3 are set, which makes the three usable processors counted in maskBits.
    info.affinityMask = 0b1011; // processor 2 is not ours
    info.maskBits = 3;
    // Processors 0 to 3 get the ids 10 to 13, so an id cannot be mistaken for a processor number.
    for (BYTE i = 0; i < 4; ++i)
        info.apic[i] = ApicEntry{1, static_cast<BYTE>(10 + i)};
    using T = platform::ProcessorTimes;
    // Each entry holds the processor number, its busy ticks and its total ticks. Processor 0 goes
    // from 100 to 150 busy while the total grows by 200, which is 25 %.
    const std::vector<T> first{{0, 100, 1000}, {1, 100, 1000}, {2, 100, 1000}, {3, 100, 1000}};
    // Over 200 ticks: 25 %, 50 %, 100 %, 75 % (processor 3 rounds 149.5 ticks of 200 up).
    const std::vector<T> second{{0, 150, 1200}, {1, 200, 1200}, {2, 300, 1200}, {3, 250, 1200}};
    // The busy ticks stay as in the second reading while the total grows, so the processors still
    // listed have a load of 0 %.
    const std::vector<T> third{{0, 150, 1400}, {1, 200, 1400}, {3, 250, 1400}}; // processor 2 went offline

    CCpuLoad load;
    EXPECT_EQ(load.GetLoad(first, info, ApicEntry{1, 11}), -1) << "closed";
    ASSERT_TRUE(load.Open());
    EXPECT_EQ(load.GetLoad(first, info, ApicEntry{1, 11}), -1) << "the first reading is never used";
    // Id 11 belongs to processor 1: 100 busy ticks out of 200.
    EXPECT_EQ(load.GetLoad(second, info, ApicEntry{1, 11}), 50) << "the current processor's load";
    EXPECT_EQ(load.GetProcessorLoad(0), 25);
    EXPECT_EQ(load.GetProcessorLoad(2), 100);
    EXPECT_EQ(load.GetProcessorLoad(3), 75);
    EXPECT_EQ(load.GetProcessorLoad(4), -1);
    // Id 12 leads to processor 2, which is absent from the third reading, so the busiest of the
    // usable ones counts, and those are idle.
    EXPECT_EQ(load.GetLoad(third, info, ApicEntry{1, 12}), 0) << "processor 2 has no value now";
    EXPECT_EQ(load.GetProcessorLoad(2), -1);

    // An unknown APIC id falls back to the busiest processor of the mask,
    // leaving out processor 2 which is not in it.
    CCpuLoad fallback;
    ASSERT_TRUE(fallback.Open());
    fallback.GetLoad(first, info, ApicEntry{1, 99});
    // Processor 2 is busier with 100 %, but outside the mask, so the answer is the 75 % of
    // processor 3.
    EXPECT_EQ(fallback.GetLoad(second, info, ApicEntry{1, 99}), 75);
    EXPECT_EQ(fallback.GetLoad(second, info, ApicEntry{0, 0}), 0) << "no time passed: no loads, maximum starts at 0";

    CProcessorInfo noMask = info;
    noMask.affinityMask = 0;
    CCpuLoad blind;
    ASSERT_TRUE(blind.Open());
    blind.GetLoad(first, noMask, ApicEntry{1, 99});
    // Without a match for the id and without a usable processor there is no load to give, which is
    // -1 and not 0.
    EXPECT_EQ(blind.GetLoad(second, noMask, ApicEntry{1, 99}), -1) << "nothing to fall back on";

    CProcessorInfo single = info;
    single.processorCount = 1;
    CCpuLoad one;
    ASSERT_TRUE(one.Open());
    one.GetLoad(first, single, ApicEntry{0, 0});
    EXPECT_EQ(one.GetLoad(second, single, ApicEntry{0, 0}), 25) << "one processor: always counter 0";

    // Opening again starts over.
    ASSERT_TRUE(load.Open());
    // The counters kept from before are dropped, so this reading is a first one again.
    EXPECT_EQ(load.GetLoad(third, info, ApicEntry{1, 11}), -1);
}

TEST(CpuLoad, LiveLoadsAreValidPercentages)
{
    CCpuLoad load;
    ASSERT_TRUE(load.Open());
    EXPECT_EQ(load.GetLoad(), -1);
    // Gives the system's counters time to move on between the two readings.
    platform::Sleep(30);
    const int l = load.GetLoad();
    EXPECT_GE(l, 0);
    EXPECT_LE(l, 100);
    load.Close();
    EXPECT_EQ(load.GetLoad(), -1);
}
