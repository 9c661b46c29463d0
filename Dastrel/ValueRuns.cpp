#include "Dastrel/ValueRuns.h"

#include "common/GenericUtility/ProcessorInfo.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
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

namespace {

// Runs are read by worker threads and by the calling thread, each taking the
// next run not yet taken, into a ring of buffers; the calling thread hands
// them on in order. No thread waits for a slower one unless the ring is full
// or the run it must hand on next is still being read.
class RunPipeline {
public:
    RunPipeline(const IValueSource& source, std::size_t run, std::size_t slots)
        : source_(source), count_(source.Count()), run_(run), runs_((count_ + run - 1) / run), slots_(slots),
          buffers_(slots * run), states_(slots, State::Free)
    {
    }

    ~RunPipeline() { Stop(); }

    RunPipeline(const RunPipeline&) = delete;
    RunPipeline& operator=(const RunPipeline&) = delete;

    std::size_t Runs() const { return runs_; }
    std::size_t First(std::size_t index) const { return index * run_; }
    std::size_t Length(std::size_t index) const { return std::min(run_, count_ - index * run_); }

    void StartWorkers(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                workers_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break; // the calling thread reads what no worker does
            }
        }
    }

    // The values of the run, once read; nullptr when they could not be.
    const double* Take(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        while (states_[index % slots_] == State::Free || states_[index % slots_] == State::Reading) {
            if (!ReadNext(lock))
                changed_.wait(lock);
        }
        return states_[index % slots_] == State::Read ? Buffer(index) : nullptr;
    }

    // The run was handed on: its buffer takes a later one.
    void Done(std::size_t index)
    {
        {
            const std::lock_guard lock(mutex_);
            states_[index % slots_] = State::Free;
            handedOn_ = index + 1;
        }
        changed_.notify_all();
    }

    void Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (auto& worker : workers_)
            worker.join();
        workers_.clear();
    }

private:
    enum class State : std::uint8_t { Free, Reading, Read, Fault };

    double* Buffer(std::size_t index) { return buffers_.data() + (index % slots_) * run_; }

    bool CanTake() const { return !stop_ && next_ < runs_ && next_ < handedOn_ + slots_; }

    // Reads the next run not yet taken, with the lock released meanwhile;
    // false when there is none to take now.
    bool ReadNext(std::unique_lock<std::mutex>& lock)
    {
        if (!CanTake())
            return false;
        const std::size_t index = next_++;
        states_[index % slots_] = State::Reading;
        lock.unlock();
        const bool ok = source_.Read(First(index), Length(index), Buffer(index));
        lock.lock();
        states_[index % slots_] = ok ? State::Read : State::Fault;
        changed_.notify_all();
        return true;
    }

    void Work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || next_ >= runs_ || CanTake(); });
            if (stop_ || next_ >= runs_)
                return;
            ReadNext(lock);
        }
    }

    const IValueSource& source_;
    const std::size_t count_;
    const std::size_t run_;
    const std::size_t runs_;
    const std::size_t slots_;
    std::vector<double> buffers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> states_;
    std::size_t next_ = 0;     // the first run nobody has taken
    std::size_t handedOn_ = 0; // runs handed on
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

} // namespace

RunsEnd ForEachRun(const IValueSource& source, const std::function<bool(const double*, std::size_t)>& consume,
                   AfterRun after)
{
    const std::size_t grain = std::max<std::size_t>(source.Grain(), 1);
    // A short dataset gets buffers of its own size: a stream of many costs
    // no run's worth of memory each.
    const std::size_t run =
        std::clamp<std::size_t>((source.Count() + grain - 1) / grain, 1, std::max<std::size_t>(kRunValues / grain, 1)) *
        grain;
    const std::size_t processors = GenericUtility::GetProcessorInfo().maskBits;
    const std::size_t threads = std::clamp<std::size_t>(processors, 1, kMaxThreads);
    const std::size_t runs = (source.Count() + run - 1) / run;
    RunPipeline pipeline(source, run, std::clamp<std::size_t>(runs, 1, 2 * threads));
    // The calling thread reads too, between handing runs on.
    pipeline.StartWorkers(std::min(threads, pipeline.Runs()) - std::min<std::size_t>(1, pipeline.Runs()));
    std::size_t released = 0;
    auto release = [&](std::size_t upTo) {
        if (after == AfterRun::Release && upTo > released) {
            source.Release(released, upTo - released);
            released = upTo;
        }
    };
    for (std::size_t index = 0; index < pipeline.Runs(); ++index) {
        const double* values = pipeline.Take(index);
        if (!values)
            return RunsEnd::SourceFault;
        const std::size_t first = pipeline.First(index);
        const std::size_t n = pipeline.Length(index);
        if (!consume(values, n))
            return RunsEnd::ConsumerFault;
        pipeline.Done(index);
        if (first + n - released >= kReleaseValues)
            release(first + n);
    }
    release(source.Count());
    return RunsEnd::Done;
}

bool AllValuesRead(const IValueSource& source)
{
    return ForEachRun(source, [](const double*, std::size_t) { return true; }) == RunsEnd::Done;
}

} // namespace Dastrel
