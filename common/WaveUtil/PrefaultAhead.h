// Prepares the fresh buffers of a long operation on worker threads while the
// calling thread fills them: the page faults of hundreds of megabytes are
// taken a few MiB at a time, in the order the buffers will be filled. Under a
// hypervisor each fault of fresh memory waits on the host, and several
// threads wait side by side, so this is worth more than one thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "common/WaveUtil/BackgroundJob.h"

namespace WaveUtil {

class CPrefaultAhead {
public:
    // A run of bytes to prepare; runs are taken in the order given.
    struct Range {
        void* begin;
        std::size_t bytes;
    };

    CPrefaultAhead() = default;
    // Stops and waits.
    ~CPrefaultAhead();
    CPrefaultAhead(const CPrefaultAhead&) = delete;
    CPrefaultAhead& operator=(const CPrefaultAhead&) = delete;

    // Starts on up to `threads` workers (fewer on fewer processors; without a
    // worker the ranges are prepared here, before Start returns). Ranges
    // whose steps interleave, like the channels of one item filled block by
    // block, are given with interleave: step k of every range comes before
    // step k + 1 of any. Only once per object.
    void Start(std::vector<Range> ranges, bool interleave, std::size_t threads);
    // Waits until every range is prepared (or the system refused a step).
    void Wait();
    // Ends the work early and waits for the workers; the buffers may then be
    // moved or freed. Safe to call more than once.
    void Stop();

private:
    bool Step(std::size_t index);

    static constexpr std::size_t StepBytes = std::size_t{4} << 20;
    static constexpr std::size_t MaxThreads = 4;

    std::vector<Range> m_ranges;
    bool m_interleave = false;
    std::size_t m_steps = 0;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<CBackgroundJob>> m_jobs; // last: they end first
};

} // namespace WaveUtil
