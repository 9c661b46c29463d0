// Kernel objects of one process: events, threads and critical sections, with
// the waits the system's code uses on them. Events and thread handles share
// one wait mechanism, so a thread can wait for "this event or that thread".
#pragma once

#include "platform/core/WinTypes.h"

#include <mutex>

namespace platform {

// An opaque, reference-counted kernel object. A Handle is closed once with
// CloseHandle; a running thread keeps its own object alive until it ends.
struct KernelObject;
using Handle = KernelObject*;

// Events. A manual-reset event stays set until reset; an auto-reset event
// releases one waiter and resets itself. Null on failure.
Handle CreateEvent(bool manualReset, bool initialState);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

// Threads. The thread runs proc(param) at once; its handle becomes signalled
// when proc returns, and GetExitCodeThread then gives proc's result
// (STILL_ACTIVE while it runs). Null when the thread cannot be created.
using ThreadProc = DWORD (*)(void* param);
Handle CreateThread(ThreadProc proc, void* param);
bool GetExitCodeThread(Handle thread, DWORD* exitCode);
// Id of the calling thread, unique among live threads of the system.
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);

// Waits: WAIT_OBJECT_0 + index, WAIT_TIMEOUT or WAIT_FAILED (null or
// closed-twice handles, count 0). With waitAll the objects are taken
// together, so auto-reset events are reset only when all are signalled.
// With wait-any the lowest signalled index wins.
DWORD WaitForSingleObject(Handle object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const Handle* objects, bool waitAll, DWORD milliseconds);

bool CloseHandle(Handle object);

// A re-entrant lock taken and left by the same thread.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace platform
