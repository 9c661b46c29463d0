/*
 * Touches the pages of fresh buffers ahead of their use. Start cuts the ranges into numbered
 * steps, and the workers draw numbers from the shared counter m_next until m_steps is reached or
 * m_stop is set. Step turns a number back into a range and an offset.
 */
#include "common/WaveUtil/PrefaultAhead.h"

#include <algorithm>
#include <utility>

#include "common/GenericUtility/ProcessorInfo.h"
#include "platform/core/Memory.h"

namespace WaveUtil {

CPrefaultAhead::~CPrefaultAhead() { Stop(); }

void CPrefaultAhead::Start(std::vector<Range> ranges, bool interleave, std::size_t threads)
{
    m_ranges = std::move(ranges);
    m_interleave = interleave;
    std::size_t longest = 0;
    m_steps = 0;
    for (const Range& r : m_ranges) {
        // Rounded up: a range of 9 MiB makes 3 steps of at most 4 MiB, the last of 1 MiB.
        const std::size_t steps = (r.bytes + StepBytes - 1) / StepBytes;
        longest = std::max(longest, steps);
        m_steps += steps;
    }
    if (interleave)
        m_steps = longest * m_ranges.size();
    // The calling thread keeps a processor of its own.
    const std::size_t usable = GenericUtility::GetProcessorInfo().maskBits;
    threads = std::clamp<std::size_t>(std::min(threads, usable > 1 ? usable - 1 : 1), 1, MaxThreads);
    for (std::size_t k = 0; k < threads; ++k) {
        m_jobs.push_back(std::make_unique<CBackgroundJob>());
        m_jobs.back()->Start([this] {
            for (std::size_t i; !m_stop.load(std::memory_order_relaxed) &&
                                (i = m_next.fetch_add(1, std::memory_order_relaxed)) < m_steps;)
                if (!Step(i))
                    m_stop = true; // the system cannot do it: the filling takes its own faults
        });
    }
}

bool CPrefaultAhead::Step(std::size_t index)
{
    std::size_t range = 0;
    std::size_t step = index;
    if (m_interleave) {
        // With two ranges, index 5 is step 2 of range 1.
        range = index % m_ranges.size();
        step = index / m_ranges.size();
    } else {
        // With ranges of 3 and 2 steps, index 4 passes the first and becomes step 1 of range 1.
        while ((m_ranges[range].bytes + StepBytes - 1) / StepBytes <= step) {
            step -= (m_ranges[range].bytes + StepBytes - 1) / StepBytes;
            ++range;
        }
    }
    const Range& r = m_ranges[range];
    const std::size_t at = step * StepBytes;
    if (at >= r.bytes)
        return true; // a shorter range of an interleaved set
    return platform::PrefaultPages(static_cast<unsigned char*>(r.begin) + at, std::min(StepBytes, r.bytes - at));
}

void CPrefaultAhead::Wait()
{
    for (const auto& job : m_jobs)
        job->Wait();
}

void CPrefaultAhead::Stop()
{
    m_stop = true;
    Wait();
}

} // namespace WaveUtil
