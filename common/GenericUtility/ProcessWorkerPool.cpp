/*
 * Gives every caller the same worker pool; the lock makes callers wait until the first one's
 * Create has returned.
 */
#include "common/GenericUtility/ProcessWorkerPool.h"

namespace GenericUtility {

CWorkerThreadPool& GetWorkerThreadPool()
{
    static platform::CriticalSection lock;
    CCriticalSectionLock held(lock);
    static CWorkerThreadPool pool;
    static bool started = false;
    if (!started) {
        started = true;
        pool.Create(0);
    }
    return pool;
}

} // namespace GenericUtility
