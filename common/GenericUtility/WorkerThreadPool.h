// A fixed set of worker threads running independent jobs. Jobs are grouped by
// the thread that submitted them; a submitter takes its finished jobs back in
// submission order, or waits for the whole group.
#pragma once

#include "common/GenericUtility/CriticalSection.h"
#include "common/GenericUtility/Event.h"
#include "common/GenericUtility/Thread.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace GenericUtility {

class CWorkerThread : public std::enable_shared_from_this<CWorkerThread> {
public:
    class IJob {
    public:
        IJob() : m_groupId(platform::GetCurrentThreadId()) {}
        virtual ~IJob() = default;
        virtual void Run() = 0;
        // By default the id of the thread that made the job.
        virtual DWORD GetGroupId() const { return m_groupId; }

    private:
        DWORD m_groupId;
    };

    // Called by the worker with each finished job; returns the next job to
    // run at once, or null to go idle.
    using OnDone = std::function<IJob*(const std::shared_ptr<CWorkerThread>&, IJob*)>;

    enum State : DWORD { StateNew = 0, StatePosted = 1, StateStop = 2, StateRunning = 3, StateIdle = 4 };

    class ThreadRunner : public CThread::Runnable {
    public:
        explicit ThreadRunner(CWorkerThread* worker) : m_worker(worker) {}
        bool Prepare() override { return m_worker != nullptr; }
        DWORD Run() override;
        bool RequestStop() override { return true; }

    private:
        CWorkerThread* m_worker;
    };

    explicit CWorkerThread(OnDone onDone);
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    bool Start();
    bool IsIdle();
    // Hands a job to an idle worker; false when it is not idle any more.
    bool Post(IJob* job);
    // Takes back a job posted to the worker that its thread has not started
    // yet: the worker is idle again. False when the job is not waiting there.
    bool TakeBack(IJob* job);
    // Under the pool lock, when nothing is pending: the worker goes idle.
    void SetIdle();
    // Asks the worker's thread to end: at once when idle (or evenIfBusy,
    // from on-done after its job), else after its current job through the
    // pool's on-done. Join then waits for it.
    void RequestEnd(bool evenIfBusy);
    void Join();

    bool ThreadLoop();

private:
    platform::CriticalSection m_lock;
    ThreadRunner m_runner;
    CThread m_thread;
    OnDone m_onDone;
    IJob* m_currentJob = nullptr;
    CEvent m_wakeEvent;
    DWORD m_state = StateNew;
};

// Waits (wait-all, no time-out) for every event; the wait's result.
DWORD WaitForAllEvents(const std::vector<std::shared_ptr<CEvent>>& events);

class CWorkerThreadPool {
public:
    struct JobEntry {
        CWorkerThread::IJob* job;
        std::shared_ptr<CEvent> done; // present while running or waited for; null once finished
    };
    using Queue = std::deque<JobEntry>;

    CWorkerThreadPool() = default;
    virtual ~CWorkerThreadPool();
    CWorkerThreadPool(const CWorkerThreadPool&) = delete;
    CWorkerThreadPool& operator=(const CWorkerThreadPool&) = delete;

    // max(1, offset + processors the process may use) workers; replaces the
    // workers of an earlier call. False when a thread cannot be started.
    bool Create(int countOffset = 0);
    bool AddJob(CWorkerThread::IJob* job);
    // The group's first job once it has finished (waiting for it); null when
    // the group has nothing left. False when the entry vanished meanwhile.
    bool TakeFinishedJob(DWORD groupId, CWorkerThread::IJob*& job);
    // While the group's first job has not finished, runs the group's next job
    // that no worker has started (a pending one, else one posted to a worker
    // whose thread has not woken yet) on the calling thread, instead of
    // leaving that thread asleep: under load the workers may wait long for a
    // processor. True when it ran one; TakeFinishedJob still hands jobs back
    // in submission order.
    bool RunPendingJobOfGroup(DWORD groupId);
    // Waits for every job of the group and forgets them. False without workers.
    bool WaitGroup(DWORD groupId);
    bool WaitAndDiscardGroup(DWORD groupId);

    std::size_t GetWorkerCount() const { return m_workers.size(); }

    // Worker side: called with each finished job.
    CWorkerThread::IJob* OnJobFinished(const std::shared_ptr<CWorkerThread>& worker, CWorkerThread::IJob* job);

private:
    std::shared_ptr<CWorkerThread> FindIdleWorker();
    static Queue::iterator FindFirstJobOfGroup(Queue& queue, DWORD groupId);
    static Queue::iterator FindLastJobOfGroup(Queue& queue, DWORD groupId);
    // Under the lock: takes the group's next unstarted job from the queue or
    // back from its worker (which gets the next pending job); null if none.
    CWorkerThread::IJob* TakeUnstartedJobLocked(DWORD groupId);
    // Sets the finished job's event and drops it: the job may be taken now.
    void MarkFinishedLocked(CWorkerThread::IJob* job);
    // Waits with the pool lock released (the caller holds it once).
    void WaitUnlocked(CCriticalSectionLock& held, const std::shared_ptr<CEvent>& done);

    // Stops every worker after its running job and joins it.
    void ReleaseWorkers();

    platform::CriticalSection m_lock;
    bool m_closing = false;
    std::vector<std::shared_ptr<CWorkerThread>> m_workers;
    Queue m_pending;
    Queue m_submitted;
};

} // namespace GenericUtility
