/*
 * Runs one Runnable on a background thread and tracks it through a single handle. A non-null
 * handle means a thread is attached, which blocks another Start until IsFinished or Stop has
 * closed it. The thread gets the bare Runnable pointer, so that object must outlive the thread.
 */
#include "common/GenericUtility/Thread.h"

namespace GenericUtility {

CThread::~CThread()
{
    // The thread is not stopped; only our reference to it goes.
    if (m_handle)
        platform::CloseHandle(m_handle);
}

bool CThread::Start(Runnable* runnable)
{
    if (m_handle)
        return false;
    m_runnable = nullptr;
    if (!runnable || !runnable->Prepare())
        return false;
    platform::Handle handle = platform::CreateThread(&CThread::ThreadProc, runnable);
    if (!handle)
        return false;
    m_handle = handle;
    m_runnable = runnable;
    return true;
}

bool CThread::IsFinished(DWORD* exitCode)
{
    if (!m_handle)
        return false;
    // A zero timeout only polls, so the caller is never held up.
    if (platform::WaitForSingleObject(m_handle, 0) != WAIT_OBJECT_0)
        return false;
    if (exitCode) {
        *exitCode = 0;
        DWORD code = 0;
        if (platform::GetExitCodeThread(m_handle, &code))
            *exitCode = code;
    }
    platform::CloseHandle(m_handle);
    m_handle = nullptr;
    return true;
}

bool CThread::Stop()
{
    if (!m_handle)
        return false;
    if (!m_runnable || !m_runnable->RequestStop())
        return false;
    // The wait has no limit: a Runnable that agrees to stop must really return from Run, or the
    // caller hangs here.
    platform::WaitForSingleObject(m_handle, INFINITE);
    platform::CloseHandle(m_handle);
    m_handle = nullptr;
    return true;
}

DWORD CThread::ThreadProc(void* runnable)
{
    if (!runnable)
        return 0xFFFFFFFFu;
    return static_cast<Runnable*>(runnable)->Run();
}

} // namespace GenericUtility
