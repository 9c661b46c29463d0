// Preparing fresh buffers ahead on worker threads: every page of every range
// is prepared, in either order of the steps, and nothing outside the ranges is
// touched (a step outside would hit a guard page and stop the work).
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/WaveUtil/PrefaultAhead.h"
#include "platform/core/Memory.h"

namespace {

using WaveUtil::CPrefaultAhead;

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
constexpr std::size_t kMiB = std::size_t{1} << 20;

// Ranges of the given sizes laid out one after the other in one fresh mapping,
// each starting a little into a page and followed by an inaccessible page.
class GuardedRanges {
public:
    explicit GuardedRanges(const std::vector<std::size_t>& sizes)
    {
        for (std::size_t size : sizes)
            m_bytes += RoundUp(size + Offset) + kPage;
        m_base = static_cast<unsigned char*>(
            ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (m_base == MAP_FAILED) {
            m_base = nullptr;
            return;
        }
        unsigned char* at = m_base;
        for (std::size_t size : sizes) {
            ranges.push_back({at + Offset, size});
            at += RoundUp(size + Offset);
            ::mprotect(at, kPage, PROT_NONE);
            at += kPage;
        }
    }
    ~GuardedRanges()
    {
        if (m_base)
            ::munmap(m_base, m_bytes);
    }
    bool Ok() const { return m_base != nullptr; }

    // Pages of a range not yet backed by memory (the partial first page
    // excepted: it is left to the filling).
    std::size_t MissingPages(const CPrefaultAhead::Range& r) const
    {
        auto* first = static_cast<unsigned char*>(r.begin) + (kPage - Offset);
        auto* end = static_cast<unsigned char*>(r.begin) + r.bytes;
        if (end <= first)
            return 0;
        std::vector<unsigned char> resident((RoundUp(end - first)) / kPage);
        if (::mincore(first, end - first, resident.data()) != 0)
            return resident.size();
        std::size_t missing = 0;
        for (unsigned char v : resident)
            missing += (v & 1) == 0;
        return missing;
    }

    std::vector<CPrefaultAhead::Range> ranges;

private:
    static constexpr std::size_t Offset = 24;
    static std::size_t RoundUp(std::size_t n) { return (n + kPage - 1) / kPage * kPage; }
    unsigned char* m_base = nullptr;
    std::size_t m_bytes = 0;
};

TEST(PrefaultAhead, PreparesEveryPageOfEveryRangeAndNothingElse)
{
    {
        GuardedRanges probe({2 * kPage});
        ASSERT_TRUE(probe.Ok());
        if (!platform::PrefaultPages(probe.ranges[0].begin, probe.ranges[0].bytes))
            GTEST_SKIP() << "the system cannot prepare pages ahead";
    }
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;
        bool interleave;
        std::size_t threads;
    };
    const Case cases[] = {
        // Steps of 4 MiB: ranges of one step, several, and a partial last one.
        {"one after the other", {9 * kMiB + 100, 3 * kMiB, 13 * kMiB}, false, 3},
        {"interleaved, equal", {9 * kMiB + 100, 9 * kMiB + 100}, true, 2},
        {"interleaved, unequal", {3 * kMiB, 13 * kMiB + 7, 1 * kMiB}, true, 4},
        {"one thread asked for", {5 * kMiB, 5 * kMiB}, false, 1},
        {"empty and tiny ranges", {0, 100, 8 * kMiB}, false, 2},
    };
    for (const Case& c : cases) {
        GuardedRanges g(c.sizes);
        ASSERT_TRUE(g.Ok()) << c.name;
        CPrefaultAhead prefault;
        prefault.Start(g.ranges, c.interleave, c.threads);
        prefault.Wait();
        for (std::size_t r = 0; r < g.ranges.size(); ++r)
            EXPECT_EQ(g.MissingPages(g.ranges[r]), 0u) << c.name << ", range " << r;
    }
}

TEST(PrefaultAhead, KeepsTheContentsBeingWritten)
{
    // The preparation runs while the owner fills the buffer from the front.
    std::vector<double> buffer;
    buffer.reserve(4 * kMiB);
    CPrefaultAhead prefault;
    prefault.Start({{buffer.data(), 4 * kMiB * sizeof(double)}}, false, 2);
    for (std::size_t i = 0; i < 4 * kMiB; ++i)
        buffer.push_back(static_cast<double>(i));
    prefault.Stop();
    for (std::size_t i = 0; i < buffer.size(); i += 4099)
        ASSERT_EQ(buffer[i], static_cast<double>(i)) << i;
    EXPECT_EQ(buffer.back(), static_cast<double>(4 * kMiB - 1));
}

} // namespace
