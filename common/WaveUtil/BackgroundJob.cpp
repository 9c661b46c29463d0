/*
 * Runs one piece of work beside the caller, or inside Start when no worker can take it, and hands
 * its exception back from Wait.
 */
#include "common/WaveUtil/BackgroundJob.h"

#include <utility>

#include "common/GenericUtility/ProcessorInfo.h"

namespace WaveUtil {

void CBackgroundJob::CJob::Run()
{
    try {
        work();
    } catch (...) {
        // An exception must not leave the worker's thread, so it is kept here for Wait.
        error = std::current_exception();
    }
}

CBackgroundJob::CBackgroundJob()
{
    // One worker (the pool counts from the usable processors); a single
    // processor gains nothing from it.
    const long usable = static_cast<long>(GenericUtility::GetProcessorInfo().maskBits);
    m_threaded = usable >= 2 && m_pool.Create(static_cast<int>(1 - usable));
}

CBackgroundJob::~CBackgroundJob()
{
    if (m_running && m_threaded)
        m_pool.WaitGroup(m_job.GetGroupId());
}

void CBackgroundJob::Start(std::function<void()> work)
{
    m_job.work = std::move(work);
    m_job.error = nullptr;
    m_running = true;
    if (!m_threaded || !m_pool.AddJob(&m_job))
        m_job.Run();
}

void CBackgroundJob::Wait()
{
    if (!m_running)
        return;
    if (m_threaded)
        m_pool.WaitGroup(m_job.GetGroupId());
    // Cleared before the rethrow, so the object can take a new job after a failed one.
    m_running = false;
    if (m_job.error)
        std::rethrow_exception(std::exchange(m_job.error, nullptr));
}

} // namespace WaveUtil
