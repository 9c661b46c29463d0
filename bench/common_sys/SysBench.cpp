// Costs of the thread primitives: the hand-over between two threads through
// auto-reset events, and a sonograph-like batch on the worker pool (one job
// per column, results taken back in order) against the same work done
// serially.
#include "GenericUtility/WorkerThreadPool.h"

#include "platform/core/Sync.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// One iteration is a full round trip, so two hand-overs: ping wakes the peer, whose pong wakes
// this thread.
void BM_EventPingPong(benchmark::State& state)
{
    platform::Handle ping = platform::CreateEvent(false, false);
    platform::Handle pong = platform::CreateEvent(false, false);
    // A plain bool is enough, as it is written before ping is set and read only after the wait on
    // ping.
    bool stop = false;
    std::thread peer([&] {
        for (;;) {
            platform::WaitForSingleObject(ping, INFINITE);
            if (stop)
                break;
            platform::SetEvent(pong);
        }
    });
    for (auto _ : state) {
        platform::SetEvent(ping);
        platform::WaitForSingleObject(pong, INFINITE);
    }
    // Set before the last ping: the other way round the peer could read false, answer and wait
    // again, and join would never return.
    stop = true;
    platform::SetEvent(ping);
    peer.join();
    platform::CloseHandle(ping);
    platform::CloseHandle(pong);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventPingPong)->UseRealTime();

// Stands for one spectrum column: a fixed amount of arithmetic.
class ColumnJob : public GenericUtility::CWorkerThread::IJob {
public:
    explicit ColumnJob(int size) : m_size(size) {}
    void Run() override
    {
        double acc = 0;
        for (int i = 0; i < m_size; ++i)
            acc += std::sin(i * 0.001) * std::cos(i * 0.002);
        result = acc;
    }
    double result = 0;

private:
    int m_size;
};

GenericUtility::CWorkerThreadPool& Pool()
{
    // Made once at the first call and shared by every argument set, so starting the workers is not
    // timed.
    static GenericUtility::CWorkerThreadPool pool;
    static const bool created = pool.Create(-1);
    (void)created;
    return pool;
}

void BM_PoolColumns(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    auto& pool = Pool();
    const DWORD group = platform::GetCurrentThreadId();
    // The pool gets bare pointers; the jobs stay owned here and are used again in every iteration.
    std::vector<std::unique_ptr<ColumnJob>> jobs;
    for (int i = 0; i < columns; ++i)
        jobs.push_back(std::make_unique<ColumnJob>(size));
    for (auto _ : state) {
        for (auto& j : jobs)
            pool.AddJob(j.get());
        GenericUtility::CWorkerThread::IJob* job = nullptr;
        // Takes the batch back before the next iteration adds the same jobs again; the loop ends
        // on false or on a null job.
        while (pool.TakeFinishedJob(group, job) && job)
            benchmark::DoNotOptimize(static_cast<ColumnJob*>(job)->result);
    }
    // Counted in columns, so that the rate compares directly with BM_SerialColumns.
    state.SetItemsProcessed(state.iterations() * columns);
    state.counters["workers"] = static_cast<double>(pool.GetWorkerCount());
}
BENCHMARK(BM_PoolColumns)->Args({64, 256})->Args({64, 4096})->Args({64, 32768})->UseRealTime();

void BM_SerialColumns(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    ColumnJob job(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        for (int i = 0; i < columns; ++i) {
            job.Run();
            // Without this use the compiler could drop the sum, as nothing else reads it.
            benchmark::DoNotOptimize(job.result);
        }
    }
    state.SetItemsProcessed(state.iterations() * columns);
}
BENCHMARK(BM_SerialColumns)->Args({64, 256})->Args({64, 4096})->Args({64, 32768})->UseRealTime();

} // namespace

BENCHMARK_MAIN();
