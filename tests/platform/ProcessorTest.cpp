/*
 * Checks how processor load, processor numbers and thread affinity are read from the system. The
 * two parsers take text, so fixed samples cover offline processors and odd lines, while the live
 * readings are held only to relations true on any machine. The affinity test pins the running
 * thread and relies on a guard object to undo it, since a leftover pin would affect later tests.
 */
#include "platform/core/Processor.h"

#include <gtest/gtest.h>

#include <bit>

using platform::ProcessorIdentity;
using platform::ProcessorTimes;

TEST(ProcStat, ParsesProcessorLinesFromFixture)
{
    // Processor 1 is offline (missing); processor 2 has only four fields (an
    // old kernel); guest time is part of user time and is not added again.
    const char* fixture = "cpu  1000 20 300 5000 40 5 6 0 0 0\n"
                          "cpu0 100 10 50 800 30 2 3 5 77 9\n"
                          "cpu2 10 0 10 80\n"
                          "cpu3 garbage\n"
                          "intr 12345 0 0\n"
                          "ctxt 999\n"
                          "cpu12 1 2 3 4 5 6 7 8 9 10";
    // The summary line "cpu" and the unreadable "cpu3" give no entry, while "cpu12" counts without
    // a line end. For processor 0 the first eight fields add up to 1000, and without 800 idle and
    // 30 iowait 170 are busy.
    std::vector<ProcessorTimes> t;
    ASSERT_TRUE(platform::ParseProcStat(fixture, t));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].index, 0u);
    EXPECT_EQ(t[0].total, 100u + 10 + 50 + 800 + 30 + 2 + 3 + 5);
    EXPECT_EQ(t[0].busy, t[0].total - 800 - 30) << "idle and iowait are not busy";
    EXPECT_EQ(t[1].index, 2u);
    EXPECT_EQ(t[1].total, 100u);
    EXPECT_EQ(t[1].busy, 20u);
    EXPECT_EQ(t[2].index, 12u);
    // The fields 1 to 8 add up to 36; taking off idle 4 and iowait 5 leaves 27.
    EXPECT_EQ(t[2].total, 36u);
    EXPECT_EQ(t[2].busy, 27u);

    // A summary line alone is not enough. The vector still holds the entries from above, so
    // finding it empty shows that a failed parse clears it.
    EXPECT_FALSE(platform::ParseProcStat("cpu  1 2 3 4\nintr 5\n", t));
    EXPECT_FALSE(platform::ParseProcStat("", t));
    EXPECT_TRUE(t.empty());
}

TEST(ProcStat, LiveReadingGrows)
{
    std::vector<ProcessorTimes> a, b;
    ASSERT_TRUE(platform::ReadProcessorTimes(a));
    ASSERT_TRUE(platform::ReadProcessorTimes(b));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_LE(a[i].busy, a[i].total);
        // The second reading is later, so its totals may be equal but not smaller.
        EXPECT_GE(b[i].total, a[i].total);
    }
}

TEST(Cpuinfo, ProcessorNumbersAndKernelApicIds)
{
    // Processor 1 is offline (missing); "initial apicid" is CPUID's view and
    // must not be taken for the kernel's; a block without an apicid line (as
    // on non-x86 systems) is identified by its number.
    const char* fixture = "processor\t: 0\n"
                          "vendor_id\t: AuthenticAMD\n"
                          "apicid\t\t: 0\n"
                          "initial apicid\t: 145\n"
                          "\n"
                          "processor\t: 2\n"
                          "apicid\t\t: 300\n"
                          "initial apicid\t: 81\n"
                          "\n"
                          "processor\t: 3\n"
                          "model name\t: processor 3 apicid 9\n";
    std::vector<ProcessorIdentity> p;
    // The model name in the last block contains "apicid 9", which must not count because only the
    // key before the colon decides.
    ASSERT_TRUE(platform::ParseCpuinfo(fixture, p));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].index, 0u);
    EXPECT_EQ(p[0].apicId, 0u);
    EXPECT_EQ(p[1].index, 2u);
    EXPECT_EQ(p[1].apicId, 300u) << "ids above 255 are kept whole";
    EXPECT_EQ(p[2].index, 3u);
    EXPECT_EQ(p[2].apicId, 3u);

    // An apicid without a processor line before it belongs to no processor.
    EXPECT_FALSE(platform::ParseCpuinfo("apicid\t: 4\nflags\t: fpu\n", p));
    EXPECT_FALSE(platform::ParseCpuinfo("", p));
    EXPECT_TRUE(p.empty());

    std::vector<ProcessorIdentity> live;
    ASSERT_TRUE(platform::ReadProcessorIdentities(live));
    EXPECT_LE(live.size(), platform::GetProcessorCount());
}

TEST(Affinity, MaskAndCountAgreeAndPinningMovesOnlyForItsLife)
{
    std::uint64_t process = 0, system = 0;
    unsigned usable = 0;
    ASSERT_TRUE(platform::GetProcessAffinity(process, system, usable));
    ASSERT_NE(process, 0u);
    EXPECT_EQ(process & ~system, 0u);
    EXPECT_GE(usable, 1u);
    EXPECT_LE(usable, platform::GetProcessorCount());
    // The mask has 64 bits, so on larger machines it cannot show every usable processor and the
    // two counts may differ.
    if (usable <= 64) {
        EXPECT_EQ(static_cast<unsigned>(std::popcount(process)), usable);
    }

    // A mask of binary 1011 has 60 leading zeros, which gives processor 3. The mask must not be
    // zero, as asserted above, or the subtraction would go below zero.
    const unsigned target = static_cast<unsigned>(63 - std::countl_zero(process)); // highest usable
    {
        platform::ThreadAffinityGuard guard;
        ASSERT_TRUE(guard.PinTo(target));
        EXPECT_EQ(platform::GetCurrentProcessor(), static_cast<int>(target));
        std::uint64_t pinned = 0;
        unsigned pinnedCount = 0;
        // While the guard lives, the query reports the pinned thread's mask, a single bit.
        ASSERT_TRUE(platform::GetProcessAffinity(pinned, system, pinnedCount));
        EXPECT_EQ(pinned, std::uint64_t{1} << target);
    }
    std::uint64_t after = 0;
    unsigned afterCount = 0;
    ASSERT_TRUE(platform::GetProcessAffinity(after, system, afterCount));
    EXPECT_EQ(after, process) << "the guard puts the affinity back";
    EXPECT_EQ(afterCount, usable);
}
