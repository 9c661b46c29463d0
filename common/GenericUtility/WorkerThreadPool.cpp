/*
 * Runs jobs on a fixed set of threads and keeps the order in which they were submitted. AddJob
 * gives a job to an idle worker or queues it in m_pending; a worker that finishes a job calls
 * OnJobFinished, which marks the entry in m_submitted and hands over the next pending job.
 * Submitters then take finished jobs from m_submitted, or wait for a whole group and drop it.
 * Where both locks are needed, the pool's is taken before the worker's, and ThreadLoop holds
 * neither when it calls back into the pool. The pool keeps plain job pointers and deletes no job.
 */
#include "common/GenericUtility/WorkerThreadPool.h"

#include "common/GenericUtility/ProcessorInfo.h"

#include <algorithm>

namespace GenericUtility {

// ---- CWorkerThread ----

CWorkerThread::CWorkerThread(OnDone onDone) : m_runner(this), m_onDone(std::move(onDone)) {}

CWorkerThread::~CWorkerThread()
{
    bool idle = false;
    {
        CCriticalSectionLock lock(m_lock);
        // StateStop counts too: such a thread is already on its way out and can be joined.
        idle = m_state == StateNew || m_state == StateIdle || m_state == StateStop;
        if (idle && m_thread.GetHandle()) {
            m_state = StateStop;
            platform::SetEvent(m_wakeEvent);
        }
    }
    // A busy worker is not joined (its thread handle just closes); the pool
    // never lets that happen (see ReleaseWorkers).
    if (idle)
        m_thread.Stop();
}

bool CWorkerThread::Start()
{
    // The event is made ready before the thread starts, because ThreadLoop gives up when the event
    // has no handle.
    m_wakeEvent.Reset();
    return m_thread.Start(&m_runner);
}

bool CWorkerThread::IsIdle()
{
    CCriticalSectionLock lock(m_lock);
    return m_state == StateNew || m_state == StateIdle;
}

bool CWorkerThread::Post(IJob* job)
{
    CCriticalSectionLock lock(m_lock);
    // A new worker accepts a job before its thread has reached the wait: the event stays signalled
    // until the thread gets there.
    if (m_state != StateNew && m_state != StateIdle)
        return false;
    m_currentJob = job;
    m_state = StatePosted;
    platform::SetEvent(m_wakeEvent);
    return true;
}

bool CWorkerThread::TakeBack(IJob* job)
{
    CCriticalSectionLock lock(m_lock);
    // The pointer is compared as well, since the worker may by now hold a different posted job.
    if (m_state != StatePosted || m_currentJob != job)
        return false;
    m_currentJob = nullptr;
    m_state = StateIdle; // the wake-up still under way finds nothing to do
    return true;
}

void CWorkerThread::SetIdle()
{
    CCriticalSectionLock lock(m_lock);
    m_state = StateIdle;
    // Clears a signal left by a Post whose job the thread picked up without waiting again.
    m_wakeEvent.Reset();
}

void CWorkerThread::RequestEnd(bool evenIfBusy)
{
    CCriticalSectionLock lock(m_lock);
    if (evenIfBusy || m_state == StateNew || m_state == StateIdle || m_state == StateStop) {
        m_state = StateStop;
        platform::SetEvent(m_wakeEvent);
    }
    // Otherwise posted or running: the pool's on-done ends it after the job.
}

void CWorkerThread::Join() { m_thread.Stop(); }

DWORD CWorkerThread::ThreadRunner::Run() { return m_worker->ThreadLoop() ? 0 : 0xFFFFFFFFu; }

bool CWorkerThread::ThreadLoop()
{
    for (;;) {
        if (!m_wakeEvent.GetHandle() || platform::WaitForSingleObject(m_wakeEvent, INFINITE) != WAIT_OBJECT_0) {
            m_wakeEvent.Reset();
            return false;
        }
        // Reset before the state is read: a Post that came earlier is seen in m_state below, and
        // one that comes later signals the event again, so no job is missed.
        m_wakeEvent.Reset();
        IJob* job = nullptr;
        {
            CCriticalSectionLock lock(m_lock);
            if (m_state == StateStop)
                return true;
            if (m_state == StateIdle)
                continue; // its job was taken back before this thread woke
            if (m_state != StatePosted) {
                m_state = StateStop;
                return false;
            }
            // From here TakeBack refuses the job, so it cannot run on two threads.
            m_state = StateRunning;
            job = m_currentJob;
        }
        // Run the job and then, without waking up again, whatever the pool
        // hands over next.
        while (job) {
            job->Run();
            if (!m_onDone)
                break;
            // The submitter may take the job back as soon as on-done has marked it finished, so
            // the job must not be touched after this call. When the pool is closing, on-done has
            // set StateStop and the event, and the next wait returns at once to end the loop.
            IJob* next = m_onDone(shared_from_this(), job);
            // Without a next job the worker is idle already, and a job may
            // have been posted to it since: leave the current job alone.
            if (next) {
                // The state stays StateRunning during the hand-over, so neither Post nor TakeBack
                // can interfere.
                CCriticalSectionLock lock(m_lock);
                m_currentJob = next;
            }
            job = next;
        }
    }
}

// ---- CWorkerThreadPool ----

CWorkerThreadPool::~CWorkerThreadPool()
{
    {
        // Queued jobs are dropped without being run. Jobs already given to a worker still run
        // before ReleaseWorkers returns, so their objects must live until then.
        CCriticalSectionLock lock(m_lock);
        m_submitted.clear();
        m_pending.clear();
    }
    ReleaseWorkers();
}

void CWorkerThreadPool::ReleaseWorkers()
{
    {
        CCriticalSectionLock lock(m_lock);
        // Set under the same lock as the requests: a worker that is busy now sees it in
        // OnJobFinished and ends there instead of fetching another job.
        m_closing = true;
        for (auto& w : m_workers)
            w->RequestEnd(false);
    }
    // Joined without the pool lock, because a worker finishing its job needs that lock in
    // OnJobFinished; holding it here would deadlock.
    for (auto& w : m_workers)
        w->Join();
    m_workers.clear();
    CCriticalSectionLock lock(m_lock);
    m_closing = false;
}

// Changes m_workers without the pool lock, so it must not run while other threads use the pool.
bool CWorkerThreadPool::Create(int countOffset)
{
    ReleaseWorkers();
    const long usable = static_cast<long>(GetProcessorInfo().maskBits);
    // With 8 usable processors an offset of -1 gives 7 workers; with 2 processors an offset of -4
    // gives -2, raised to 1.
    const long n = std::max(1L, countOffset + usable);
    for (long i = 0; i < n; ++i) {
        auto worker =
            std::make_shared<CWorkerThread>([this](const std::shared_ptr<CWorkerThread>& w, CWorkerThread::IJob* job) {
                return OnJobFinished(w, job);
            });
        // Workers started before the failure stay in the list and can still take jobs.
        if (!worker->Start())
            return false;
        m_workers.push_back(std::move(worker));
    }
    return true;
}

std::shared_ptr<CWorkerThread> CWorkerThreadPool::FindIdleWorker()
{
    // AddJob already holds this lock, so it must allow the same thread to enter again.
    CCriticalSectionLock lock(m_lock);
    for (auto& w : m_workers)
        if (w->IsIdle())
            return w;
    return {};
}

CWorkerThreadPool::Queue::iterator CWorkerThreadPool::FindFirstJobOfGroup(Queue& queue, DWORD groupId)
{
    return std::find_if(queue.begin(), queue.end(),
                        [groupId](const JobEntry& e) { return e.job->GetGroupId() == groupId; });
}

CWorkerThreadPool::Queue::iterator CWorkerThreadPool::FindLastJobOfGroup(Queue& queue, DWORD groupId)
{
    for (auto it = queue.end(); it != queue.begin();) {
        --it;
        if (it->job->GetGroupId() == groupId)
            return it;
    }
    return queue.end();
}

bool CWorkerThreadPool::AddJob(CWorkerThread::IJob* job)
{
    if (!job)
        return false;
    CCriticalSectionLock lock(m_lock);
    if (auto worker = FindIdleWorker()) {
        // The pool lock covers the search, the entry and the Post: no one else can claim the idle
        // worker in between, and even a very short job finds its entry when it finishes.
        m_submitted.push_back(JobEntry{job, std::make_shared<CEvent>()});
        worker->Post(job);
    } else {
        // A null event means "nobody waits yet" in m_pending, but "finished" in m_submitted, so
        // one has to be made whenever an entry moves across.
        m_pending.push_back(JobEntry{job, nullptr});
    }
    return true;
}

CWorkerThread::IJob* CWorkerThreadPool::OnJobFinished(const std::shared_ptr<CWorkerThread>& worker,
                                                      CWorkerThread::IJob* job)
{
    CCriticalSectionLock lock(m_lock);
    MarkFinishedLocked(job);
    if (m_closing) {
        worker->RequestEnd(true);
        return nullptr;
    }
    if (!m_pending.empty()) {
        JobEntry entry = std::move(m_pending.front());
        m_pending.pop_front();
        // An event that a waiter has already put there is kept, or that waiter would never be
        // woken.
        if (!entry.done)
            entry.done = std::make_shared<CEvent>();
        CWorkerThread::IJob* next = entry.job;
        m_submitted.push_back(std::move(entry));
        return next;
    }
    // Still under the lock that found m_pending empty; otherwise AddJob could queue a job just
    // before the worker goes idle, with nobody to fetch it.
    worker->SetIdle();
    return nullptr;
}

void CWorkerThreadPool::MarkFinishedLocked(CWorkerThread::IJob* job)
{
    for (auto& e : m_submitted) {
        if (e.job == job) {
            if (e.done) {
                platform::SetEvent(*e.done);
                e.done.reset();
            }
            return;
        }
    }
}

CWorkerThread::IJob* CWorkerThreadPool::TakeUnstartedJobLocked(DWORD groupId)
{
    // Pending jobs go first. With jobs 1 and 2 of a group, 1 posted to a sleeping worker and 2
    // pending, the first call takes 2 and the next takes 1 back; m_submitted still lists 1 before
    // 2.
    const auto pending = FindFirstJobOfGroup(m_pending, groupId);
    if (pending != m_pending.end()) {
        // Listed as submitted after the jobs started before, as a worker
        // would list it, so the order of taking stays the submission order.
        JobEntry entry = std::move(*pending);
        m_pending.erase(pending);
        if (!entry.done)
            entry.done = std::make_shared<CEvent>();
        CWorkerThread::IJob* job = entry.job;
        m_submitted.push_back(std::move(entry));
        return job;
    }
    for (const JobEntry& e : m_submitted) {
        CWorkerThread::IJob* job = e.job;
        if (!e.done || job->GetGroupId() != groupId)
            continue;
        for (const auto& w : m_workers) {
            if (!w->TakeBack(job))
                continue;
            // The worker that lost its job gets the oldest pending one, of whatever group, instead
            // of staying idle beside a queue.
            if (!m_pending.empty()) {
                JobEntry next = std::move(m_pending.front());
                m_pending.pop_front();
                if (!next.done)
                    next.done = std::make_shared<CEvent>();
                // This invalidates the iterators of the outer loop, which is harmless only because
                // the function returns without another step.
                m_submitted.push_back(std::move(next));
                w->Post(m_submitted.back().job);
            }
            return job;
        }
    }
    return nullptr;
}

bool CWorkerThreadPool::RunPendingJobOfGroup(DWORD groupId)
{
    CCriticalSectionLock lock(m_lock);
    const auto first = FindFirstJobOfGroup(m_submitted, groupId);
    if (first != m_submitted.end() && !first->done)
        return false; // finished: to be taken, not to wait for
    CWorkerThread::IJob* job = TakeUnstartedJobLocked(groupId);
    if (!job)
        return false;
    // The job runs without the lock so that workers can go on; the lock must be held exactly once
    // here, and entered again before leaving by return or throw, as the guard releases it.
    m_lock.Leave();
    try {
        job->Run();
    } catch (...) {
        // Finished all the same, so that nobody waits for it for ever.
        m_lock.Enter();
        MarkFinishedLocked(job);
        throw;
    }
    m_lock.Enter();
    MarkFinishedLocked(job);
    return true;
}

void CWorkerThreadPool::WaitUnlocked(CCriticalSectionLock&, const std::shared_ptr<CEvent>& done)
{
    std::shared_ptr<CEvent> keep = done; // the entry drops its reference when the job ends
    m_lock.Leave();
    platform::WaitForSingleObject(*keep, INFINITE);
    m_lock.Enter();
}

bool CWorkerThreadPool::TakeFinishedJob(DWORD groupId, CWorkerThread::IJob*& job)
{
    CCriticalSectionLock lock(m_lock);
    job = nullptr;
    if (m_submitted.empty())
        return true;

    auto it = FindFirstJobOfGroup(m_submitted, groupId);
    if (it == m_submitted.end()) {
        auto pending = FindFirstJobOfGroup(m_pending, groupId);
        if (pending == m_pending.end())
            return true;
        if (!pending->done)
            pending->done = std::make_shared<CEvent>();
        WaitUnlocked(lock, pending->done);
    } else if (it->done) {
        WaitUnlocked(lock, it->done);
    }

    // Iterators from before the wait are worthless, since other threads may have changed the
    // queues; another taker may even have removed the entry.
    it = FindFirstJobOfGroup(m_submitted, groupId);
    if (it == m_submitted.end())
        return false;
    job = it->job;
    m_submitted.erase(it);
    return true;
}

bool CWorkerThreadPool::WaitGroup(DWORD groupId)
{
    if (m_workers.empty())
        return false;
    bool any = false;
    {
        CCriticalSectionLock lock(m_lock);
        any = FindFirstJobOfGroup(m_pending, groupId) != m_pending.end() ||
              FindFirstJobOfGroup(m_submitted, groupId) != m_submitted.end();
    }
    // Called after the guard's block has ended: WaitUnlocked leaves the lock only once, so a
    // second hold would keep the workers out for ever.
    if (any)
        WaitAndDiscardGroup(groupId);
    return true;
}

bool CWorkerThreadPool::WaitAndDiscardGroup(DWORD groupId)
{
    CCriticalSectionLock lock(m_lock);
    if (m_submitted.empty())
        return true;
    for (;;) {
        // Pending jobs are started from the front, so when the last one has finished the earlier
        // ones have at least been started; those still running are collected below.
        auto last = FindLastJobOfGroup(m_pending, groupId);
        if (last != m_pending.end()) {
            if (!last->done)
                last->done = std::make_shared<CEvent>();
            WaitUnlocked(lock, last->done);
        }
        std::vector<std::shared_ptr<CEvent>> running;
        for (const auto& e : m_submitted)
            if (e.done && e.job->GetGroupId() == groupId)
                running.push_back(e.done);
        // The lock is held from this check to the erase, so no unfinished entry of the group is
        // dropped.
        if (running.empty())
            break;
        m_lock.Leave();
        WaitForAllEvents(running);
        m_lock.Enter();
    }
    m_submitted.erase(std::remove_if(m_submitted.begin(), m_submitted.end(),
                                     [groupId](const JobEntry& e) { return e.job->GetGroupId() == groupId; }),
                      m_submitted.end());
    return true;
}

// The handles are borrowed: the caller's vector keeps the events alive during the wait.
DWORD WaitForAllEvents(const std::vector<std::shared_ptr<CEvent>>& events)
{
    std::vector<platform::Handle> handles;
    handles.reserve(events.size());
    for (const auto& e : events)
        handles.push_back(e ? e->GetHandle() : nullptr);
    return platform::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), true, INFINITE);
}

} // namespace GenericUtility
