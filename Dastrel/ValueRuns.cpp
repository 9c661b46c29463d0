#include "Dastrel/ValueRuns.h"

#include "common/GenericUtility/ProcessorInfo.h"
#include "common/WaveUtil/BackgroundJob.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Dastrel {

namespace {

// Small enough that the buffers stay few and warm, large enough that
// handing a run to a thread costs little beside reading it.
constexpr std::size_t kRunValues = std::size_t{1} << 14;
constexpr std::size_t kMaxThreads = 8;
// Values released at once: each release is a call into the kernel that all
// threads of the process feel, so it comes seldom.
constexpr std::size_t kReleaseValues = std::size_t{1} << 19;

} // namespace

RunsEnd ForEachRun(const IValueSource& source, const std::function<bool(const double*, std::size_t)>& consume,
                   AfterRun after)
{
    const std::size_t count = source.Count();
    const std::size_t grain = std::max<std::size_t>(source.Grain(), 1);
    const std::size_t run = std::max<std::size_t>(kRunValues / grain, 1) * grain;
    const std::size_t runs = (count + run - 1) / run;
    const std::size_t processors = GenericUtility::GetProcessorInfo().maskBits;
    const std::size_t threads = std::clamp<std::size_t>(std::min(processors, runs), 1, kMaxThreads);
    // Two sets of a run per thread: one set is read while the other is
    // handed on.
    std::vector<double> buffers(2 * threads * run);
    std::vector<char> ok(2 * threads, 0);
    // After what they write: the jobs are waited for before it goes away.
    std::vector<std::unique_ptr<WaveUtil::CBackgroundJob>> jobs(threads);
    for (auto& job : jobs)
        job = std::make_unique<WaveUtil::CBackgroundJob>();
    const std::size_t rounds = (runs + threads - 1) / threads;
    auto start = [&](std::size_t round) {
        for (std::size_t t = 0; t < threads; ++t) {
            const std::size_t index = round * threads + t;
            if (index >= runs)
                break;
            const std::size_t slot = (round % 2) * threads + t;
            jobs[t]->Start([&, index, slot] {
                const std::size_t first = index * run;
                ok[slot] = source.Read(first, std::min(run, count - first), buffers.data() + slot * run);
            });
        }
    };
    std::size_t released = 0;
    auto release = [&](std::size_t upTo) {
        if (after == AfterRun::Release && upTo > released) {
            source.Release(released, upTo - released);
            released = upTo;
        }
    };
    if (rounds > 0)
        start(0);
    for (std::size_t round = 0; round < rounds; ++round) {
        for (auto& job : jobs)
            job->Wait();
        const std::size_t firstRun = round * threads;
        const std::size_t inRound = std::min(threads, runs - firstRun);
        for (std::size_t t = 0; t < inRound; ++t)
            if (!ok[(round % 2) * threads + t])
                return RunsEnd::SourceFault;
        if (round + 1 < rounds)
            start(round + 1);
        for (std::size_t t = 0; t < inRound; ++t) {
            const std::size_t first = (firstRun + t) * run;
            const std::size_t n = std::min(run, count - first);
            if (!consume(buffers.data() + ((round % 2) * threads + t) * run, n))
                return RunsEnd::ConsumerFault;
            if (first + n - released >= kReleaseValues)
                release(first + n);
        }
    }
    release(count);
    return RunsEnd::Done;
}

bool AllValuesRead(const IValueSource& source)
{
    return ForEachRun(source, [](const double*, std::size_t) { return true; }) == RunsEnd::Done;
}

} // namespace Dastrel
