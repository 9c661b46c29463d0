/*
 * Tests a thread pool that hands jobs back per group, in the order they were added, whatever order
 * they finish in. Jobs go in through AddJob and come out through TakeFinishedJob, or are waited
 * for as a group with WaitGroup; RunPendingJobOfGroup lets the submitting thread run jobs that
 * have not started. The test jobs record their progress in atomics that the tests read from other
 * threads. Gates hold workers at a known point where the outcome would otherwise depend on timing.
 * The tests own their jobs, so each job has to stay alive until the pool has finished with it.
 */
#include "GenericUtility/WorkerThreadPool.h"
#include "GenericUtility/ProcessorInfo.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using GenericUtility::CEvent;
using GenericUtility::CWorkerThread;
using GenericUtility::CWorkerThreadPool;

namespace {

// A job that may wait for a gate, busies itself for a while and notes that
// it finished. Its group is the creating thread's, or one given.
class TestJob : public CWorkerThread::IJob {
public:
    // A null gate, a busy time of 0 and a group of 0 each switch that feature off.
    explicit TestJob(int n, int busyMs = 0, platform::Handle gate = nullptr, DWORD group = 0)
        : number(n), m_busyMs(busyMs), m_gate(gate), m_group(group)
    {
    }
    void Run() override
    {
        // Set before the gate, so a test can tell a job that is blocked inside Run from one still
        // waiting for a worker.
        started = true;
        if (m_gate)
            platform::WaitForSingleObject(m_gate, INFINITE);
        if (m_busyMs)
            platform::Sleep(static_cast<DWORD>(m_busyMs));
        ranOn = platform::GetCurrentThreadId();
        ++runs;
        // Set last: whoever sees it true also sees the thread id and the run count stored before
        // it.
        finished = true;
    }
    DWORD GetGroupId() const override { return m_group ? m_group : IJob::GetGroupId(); }

    const int number;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<DWORD> ranOn{0};
    // Shows a job that was run twice, which the finished flag alone would hide.
    std::atomic<int> runs{0};

private:
    int m_busyMs;
    platform::Handle m_gate;
    DWORD m_group;
};

// A job that fails with an exception.
class ThrowingJob : public CWorkerThread::IJob {
public:
    explicit ThrowingJob(DWORD group) : m_group(group) {}
    void Run() override { throw std::runtime_error("job failed"); }
    DWORD GetGroupId() const override { return m_group; }

private:
    DWORD m_group;
};

// The worker count expected for an offset given to Create. With maskBits at 8, an offset of -1
// gives 7 and -1000 gives 1. The sum is signed, so a large negative offset cannot wrap round to a
// huge count.
std::size_t Workers(int offset)
{
    return static_cast<std::size_t>(
        std::max<long>(1, offset + static_cast<long>(GenericUtility::GetProcessorInfo().maskBits)));
}

// The process's threads by their task ids.
std::set<std::string> Threads()
{
    // Linux lists each thread of the process as a numbered entry here; the test on the first
    // character skips "." and "..". The set stays empty if the folder cannot be opened.
    std::set<std::string> ids;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                ids.insert(e->d_name);
        ::closedir(d);
    }
    return ids;
}

// Takes back every job of the caller's group; numbers in the order returned.
std::vector<int> TakeAll(CWorkerThreadPool& pool, DWORD group, bool& allFinished)
{
    // TakeFinishedJob blocks until the group's oldest job has run and gives null once the group
    // has no entry left, which ends the loop.
    std::vector<int> order;
    allFinished = true;
    for (;;) {
        CWorkerThread::IJob* job = nullptr;
        EXPECT_TRUE(pool.TakeFinishedJob(group, job));
        if (!job)
            break;
        // Valid only while the group holds nothing but TestJobs; a ThrowingJob has to be taken by
        // hand before this is called.
        auto* t = static_cast<TestJob*>(job);
        // Read the moment the job comes back, so a job returned too early turns the result false
        // for good.
        allFinished = allFinished && t->finished;
        order.push_back(t->number);
    }
    return order;
}

std::vector<int> Iota(int n)
{
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = i;
    return v;
}

} // namespace

TEST(WorkerThreadPool, WorkerCountFollowsUsableProcessors)
{
    CWorkerThreadPool pool;
    ASSERT_TRUE(pool.Create(-1));
    EXPECT_EQ(pool.GetWorkerCount(), Workers(-1));
    ASSERT_TRUE(pool.Create(-1000)) << "a second call replaces the workers";
    EXPECT_EQ(pool.GetWorkerCount(), 1u) << "never fewer than one worker";
    ASSERT_TRUE(pool.Create());
    EXPECT_EQ(pool.GetWorkerCount(), Workers(0));

    // The workers were replaced twice by now; one job through the pool shows that the last set
    // does work.
    TestJob job(7);
    ASSERT_TRUE(pool.AddJob(&job));
    bool finished = false;
    EXPECT_EQ(TakeAll(pool, platform::GetCurrentThreadId(), finished), std::vector<int>{7});
    EXPECT_TRUE(finished);
}

TEST(WorkerThreadPool, JobsComeBackInSubmissionOrderWhateverOrderTheyFinish)
{
    CWorkerThreadPool pool;
    ASSERT_TRUE(pool.Create(-1));
    // With 7 workers this makes 31 jobs, far more than can run at once.
    const int n = static_cast<int>(pool.GetWorkerCount()) * 4 + 3; // some wait in pending
    std::vector<std::unique_ptr<TestJob>> jobs;
    for (int i = 0; i < n; ++i) {
        // With 31 jobs, job 4 is busy for 27 % 7 = 6 ms and job 10 for 0 ms, so job 10 can
        // overtake it.
        jobs.push_back(std::make_unique<TestJob>(i, (n - i) % 7)); // later jobs tend to finish first
        ASSERT_TRUE(pool.AddJob(jobs.back().get()));
    }
    bool finished = false;
    EXPECT_EQ(TakeAll(pool, platform::GetCurrentThreadId(), finished), Iota(n));
    EXPECT_TRUE(finished) << "a job is handed back only after it has run";
}

TEST(WorkerThreadPool, SubmittersGetOnlyTheirOwnGroupsInOrder)
{
    CWorkerThreadPool pool;
    ASSERT_TRUE(pool.Create(-1));
    constexpr int kThreads = 3, kJobs = 25;
    std::vector<std::vector<int>> got(kThreads);
    // Holds int, not bool: a vector<bool> packs its elements into shared words, and submitters
    // writing neighbouring elements would race.
    std::vector<int> allFinished(kThreads, 0);
    std::vector<std::thread> submitters;
    for (int s = 0; s < kThreads; ++s) {
        submitters.emplace_back([&, s] {
            std::vector<std::unique_ptr<TestJob>> jobs;
            for (int i = 0; i < kJobs; ++i) {
                // The number tells whose job it is: job 4 of submitter 2 is 2004, so a job from a
                // foreign group would show up in the comparison. Created on the submitter's thread
                // without a group, the job belongs to that thread.
                jobs.push_back(std::make_unique<TestJob>(s * 1000 + i, (i * 3 + s) % 4));
                pool.AddJob(jobs.back().get());
            }
            bool finished = false;
            got[s] = TakeAll(pool, platform::GetCurrentThreadId(), finished);
            allFinished[s] = finished;
        });
    }
    for (auto& t : submitters)
        t.join();
    for (int s = 0; s < kThreads; ++s) {
        std::vector<int> expected = Iota(kJobs);
        for (int& v : expected)
            v += s * 1000;
        EXPECT_EQ(got[s], expected) << "submitter " << s;
        EXPECT_TRUE(allFinished[s]);
    }
}

TEST(WorkerThreadPool, TakingAPendingFirstJobWaitsUntilItHasRun)
{
    CWorkerThreadPool pool;
    ASSERT_TRUE(pool.Create(-1));
    CEvent gate;
    constexpr DWORD kBlockers = 0xB10C, kMine = 0x5E1F;
    std::vector<std::unique_ptr<TestJob>> blockers;
    // One gated job per worker, so that no worker is left for the jobs added next.
    for (std::size_t i = 0; i < pool.GetWorkerCount(); ++i) {
        blockers.push_back(std::make_unique<TestJob>(static_cast<int>(i), 0, gate.GetHandle(), kBlockers));
        pool.AddJob(blockers.back().get());
    }
    TestJob mine0(0, 0, nullptr, kMine), mine1(1, 0, nullptr, kMine);
    pool.AddJob(&mine0); // no idle worker: both pending
    pool.AddJob(&mine1);

    // Atomic because it is read while the taker may still be running. The plain pointer below is
    // read only after the join.
    std::atomic<bool> returned{false};
    CWorkerThread::IJob* taken = nullptr;
    std::thread taker([&] {
        pool.TakeFinishedJob(kMine, taken);
        returned = true;
    });
    // Gives the taker time to return wrongly. A taker that is slow to start cannot make the test
    // fail, since the flag then simply stays false.
    platform::Sleep(50);
    EXPECT_FALSE(returned.load()) << "every worker is blocked, so the pending job cannot have run";
    EXPECT_FALSE(mine0.finished.load());
    // One call has to release every blocker, so the gate must stay signalled after the first
    // waiter has passed.
    platform::SetEvent(gate);
    taker.join();
    ASSERT_EQ(taken, &mine0);
    EXPECT_TRUE(mine0.finished.load());

    bool finished = false;
    EXPECT_EQ(TakeAll(pool, kMine, finished), std::vector<int>{1});
    EXPECT_TRUE(finished);
    // Also keeps the blockers alive until the last of them has left Run.
    EXPECT_TRUE(pool.WaitGroup(kBlockers));
}

TEST(WorkerThreadPool, SubmitterRunsItsUnstartedJobsWhileItsFirstRunsAndTakesThemInOrder)
{
    CWorkerThreadPool pool;
    ASSERT_TRUE(pool.Create(-1));
    CEvent gate;
    constexpr DWORD kBlockers = 0xB10C, kMine = 0x5E1F, kOther = 0x07E4;
    // Every worker busy: the others with blockers, the last with my first job.
    std::vector<std::unique_ptr<TestJob>> blockers;
    // Starts at 1 to leave exactly one worker for the submitter's first job. With a single worker
    // there are no blockers at all.
    for (std::size_t i = 1; i < pool.GetWorkerCount(); ++i) {
        blockers.push_back(std::make_unique<TestJob>(static_cast<int>(i), 0, gate.GetHandle(), kBlockers));
        pool.AddJob(blockers.back().get());
    }
    TestJob mine0(0, 0, gate.GetHandle(), kMine), mine1(1, 0, nullptr, kMine), mine2(2, 0, nullptr, kMine);
    TestJob other(9, 0, nullptr, kOther);
    // The foreign job is queued ahead of the submitter's second and third, so helping has to skip
    // over it to find them.
    for (TestJob* job : {&mine0, &other, &mine1, &mine2})
        pool.AddJob(job);
    // Jobs posted to a worker that has not woken yet would be taken back too:
    // the gated ones must be running before the submitter helps.
    auto running = [&] {
        return mine0.started &&
               std::all_of(blockers.begin(), blockers.end(), [](auto& b) { return b->started.load(); });
    };
    // Polls until every worker is held at the gate; from here on no worker is free to pick up a
    // pending job.
    while (!running())
        platform::Sleep(1);

    const DWORD self = platform::GetCurrentThreadId();
    // The first job is already running on a worker, so the call runs the second one, here on this
    // thread. The next call runs the third.
    EXPECT_TRUE(pool.RunPendingJobOfGroup(kMine));
    EXPECT_TRUE(mine1.finished.load());
    EXPECT_TRUE(pool.RunPendingJobOfGroup(kMine));
    EXPECT_FALSE(pool.RunPendingJobOfGroup(kMine)) << "nothing of mine is left unstarted";
    EXPECT_EQ(mine1.ranOn.load(), self);
    EXPECT_EQ(mine2.ranOn.load(), self);
    EXPECT_FALSE(mine0.finished.load());
    EXPECT_FALSE(other.finished.load()) << "another group's job is not the submitter's to run";
    EXPECT_FALSE(pool.RunPendingJobOfGroup(kBlockers)) << "all of them are running";

    // A finished first job is to be taken before anything later runs.
    constexpr DWORD kLater = 0x1A7E;
    TestJob laterA(0, 0, nullptr, kLater), laterB(1, 0, nullptr, kLater);
    pool.AddJob(&laterA);
    pool.AddJob(&laterB);
    // Runs laterA, as no worker is free. The next call refuses laterB because laterA is finished
    // but not yet taken; once it has been taken, laterB may run.
    EXPECT_TRUE(pool.RunPendingJobOfGroup(kLater));
    EXPECT_FALSE(pool.RunPendingJobOfGroup(kLater));
    EXPECT_FALSE(laterB.finished.load());
    CWorkerThread::IJob* taken = nullptr;
    ASSERT_TRUE(pool.TakeFinishedJob(kLater, taken));
    EXPECT_EQ(taken, &laterA);
    EXPECT_TRUE(pool.RunPendingJobOfGroup(kLater));
    ASSERT_TRUE(pool.TakeFinishedJob(kLater, taken));
    EXPECT_EQ(taken, &laterB);

    // A job failing on the submitter's thread counts as finished: taking it
    // does not wait for ever.
    ThrowingJob failing(kLater);
    pool.AddJob(&failing);
    // The exception reaches the caller, yet the job's entry is marked finished before it leaves
    // the pool.
    EXPECT_THROW(pool.RunPendingJobOfGroup(kLater), std::runtime_error);
    ASSERT_TRUE(pool.TakeFinishedJob(kLater, taken));
    EXPECT_EQ(taken, &failing);

    platform::SetEvent(gate);
    bool finished = false;
    // The first job finishes last of the three, but still comes back first.
    EXPECT_EQ(TakeAll(pool, kMine, finished), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(finished);
    // The first job ran on a worker, unlike the two the submitter ran itself.
    EXPECT_NE(mine0.ranOn.load(), self);

    EXPECT_TRUE(pool.WaitGroup(kBlockers));
    // The foreign job was never taken, so the group is waited for before the job goes out of
    // scope.
    EXPECT_TRUE(pool.WaitGroup(kOther));
}

TEST(WorkerThreadPool, WaitGroupWaitsForPendingAndRunningJobsAndForgetsThem)
{
    CWorkerThreadPool pool;
    ASSERT_TRUE(pool.Create(-1));
    constexpr DWORD kMine = 0xA, kOther = 0xB;
    TestJob other(99, 0, nullptr, kOther);
    pool.AddJob(&other);
    // With 7 workers this makes 22 jobs, so some are running and some still pending when the wait
    // begins.
    const int n = static_cast<int>(pool.GetWorkerCount()) * 3 + 1;
    std::vector<std::unique_ptr<TestJob>> jobs;
    for (int i = 0; i < n; ++i) {
        jobs.push_back(std::make_unique<TestJob>(i, 2, nullptr, kMine));
        pool.AddJob(jobs.back().get());
    }
    EXPECT_TRUE(pool.WaitGroup(kMine));
    for (const auto& j : jobs)
        EXPECT_TRUE(j->finished.load()) << "job " << j->number;
    // A non-null start value that is never dereferenced: a null afterwards can only have been
    // written by the call.
    CWorkerThread::IJob* job = reinterpret_cast<CWorkerThread::IJob*>(1);
    EXPECT_TRUE(pool.TakeFinishedJob(kMine, job));
    EXPECT_EQ(job, nullptr) << "no entry of the group remains";
    bool finished = false;
    EXPECT_EQ(TakeAll(pool, kOther, finished), std::vector<int>{99}) << "other groups are kept";

    EXPECT_TRUE(pool.WaitGroup(kMine)) << "an empty group returns at once";
    // A group the pool has never seen is no error: the call succeeds with a null job.
    EXPECT_TRUE(pool.TakeFinishedJob(0x12345, job));
    EXPECT_EQ(job, nullptr);
}

namespace {

// 3000 rounds of tiny jobs added and taken back in order, on a thread of
// their own; with submitterHelps the submitter also runs its unstarted jobs.
// A job lost leaves its taker waiting for ever, so the test gives up after a
// generous time.
void RunRoundsOfTinyJobs(int jobsPerWorker, bool submitterHelps)
{
    // The pool, the event and the flag are shared with the runner by value. If the runner is left
    // behind, it goes on using them after this function has returned, when references to locals
    // would dangle.
    auto pool = std::make_shared<CWorkerThreadPool>();
    ASSERT_TRUE(pool->Create(-1));
    auto done = std::make_shared<CEvent>();
    auto ok = std::make_shared<std::atomic<bool>>(true);
    std::thread runner([pool, done, ok, jobsPerWorker, submitterHelps] {
        const DWORD self = platform::GetCurrentThreadId();
        // One job more than the workers can hold evenly: with 7 workers, 1 per worker gives 8 jobs
        // and 2 per worker give 15.
        const int perBatch = static_cast<int>(pool->GetWorkerCount()) * jobsPerWorker + 1;
        for (int round = 0; round < 3000 && *ok; ++round) {
            std::vector<std::unique_ptr<TestJob>> jobs;
            for (int i = 0; i < perBatch; ++i) {
                jobs.push_back(std::make_unique<TestJob>(i));
                pool->AddJob(jobs.back().get());
            }
            // The call does the work itself; the loop ends when nothing of this thread's group may
            // be run by it any more.
            while (submitterHelps && pool->RunPendingJobOfGroup(self)) {
            }
            bool finished = false;
            if (TakeAll(*pool, self, finished) != Iota(perBatch) || !finished)
                *ok = false;
            // Every job has been handed back by now, so its count is final. A count of 2 means a
            // worker and the submitter both ran it.
            for (const auto& j : jobs)
                if (j->runs != 1)
                    *ok = false;
        }
        platform::SetEvent(*done);
    });
    if (platform::WaitForSingleObject(*done, 120000) != WAIT_OBJECT_0) {
        // Joining would hang as well, and destroying a thread object that is neither joined nor
        // detached ends the program.
        runner.detach(); // stuck for good: leave it behind
        FAIL() << "a job was lost: its taker never returned";
    }
    runner.join();
    EXPECT_TRUE(ok->load());
}

} // namespace

TEST(WorkerThreadPool, JobsAddedWhileWorkersGoIdleAreNeverLost)
{
    // Tiny batches make additions race with workers turning idle.
    RunRoundsOfTinyJobs(1, false);
}

TEST(WorkerThreadPool, JobsTakenFromWorkersThatHaveNotWokenRunOnceAndStayInOrder)
{
    // The submitter running its unstarted jobs races with workers waking up
    // for the same jobs: each must run exactly once, in order, none lost.
    RunRoundsOfTinyJobs(2, true);
}

TEST(WorkerThreadPool, WithoutWorkersNothingRunsAndWaitGroupFails)
{
    CWorkerThreadPool pool;
    TestJob job(1);
    // A pool without workers still accepts and keeps the job. Waiting for its group has to report
    // failure, since no worker would ever run it.
    EXPECT_TRUE(pool.AddJob(&job));
    EXPECT_FALSE(pool.WaitGroup(platform::GetCurrentThreadId()));
    platform::Sleep(20);
    EXPECT_FALSE(job.finished.load());
}

TEST(WorkerThreadPool, DestructionJoinsEveryWorker)
{
    // Threads of earlier tests may still be leaving: only the pool's own count.
    const std::set<std::string> before = Threads();
    std::set<std::string> workers;
    {
        CWorkerThreadPool pool;
        ASSERT_TRUE(pool.Create());
        ASSERT_TRUE(pool.Create(-1)); // the first set must be joined as well
        std::vector<std::unique_ptr<TestJob>> jobs;
        for (int i = 0; i < 10; ++i) {
            jobs.push_back(std::make_unique<TestJob>(i, 1));
            pool.AddJob(jobs.back().get());
        }
        EXPECT_TRUE(pool.WaitGroup(platform::GetCurrentThreadId()));
        // Both sets are sorted, as set_difference requires. What remains are the threads started
        // since the pool was made, including any of the first set that had not been joined.
        std::ranges::set_difference(Threads(), before, std::inserter(workers, workers.end()));
        EXPECT_FALSE(workers.empty());
    }
    // A joined thread may take a moment to leave the task list.
    const auto left = [&] {
        const std::set<std::string> now = Threads();
        return std::ranges::none_of(workers, [&](const std::string& id) { return now.contains(id); });
    };
    // Bounds the polling, so that a leaked worker ends in a failed expectation and not in an
    // endless loop.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!left() && std::chrono::steady_clock::now() < guard)
        platform::Sleep(1);
    EXPECT_TRUE(left()) << "a worker outlived its pool";
}
