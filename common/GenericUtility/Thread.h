// A background thread running one Runnable.
#pragma once

#include "platform/core/Sync.h"

namespace GenericUtility {

class CThread {
public:
    class Runnable {
    public:
        virtual ~Runnable() = default;
        // On the controlling thread before the thread is made; false: do not start.
        virtual bool Prepare() = 0;
        // The thread's body; its result is the thread's exit code.
        virtual DWORD Run() = 0;
        // On the controlling thread while Run executes; true: the body was
        // asked to end and the caller may wait for it.
        virtual bool RequestStop() = 0;
    };

    CThread() = default;
    // Does not stop a running thread: owners stop or collect it first.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // False while a thread is attached (also one that ended and was not
    // collected), when the runnable is null or refuses, or when the thread
    // cannot be made.
    bool Start(Runnable* runnable);
    // Non-blocking. True exactly once per ended thread: fills the exit code
    // (0 when it cannot be read) and detaches the thread.
    bool IsFinished(DWORD* exitCode);
    // Asks the runnable to stop, then waits for the thread. False (thread left
    // running and attached) when nothing is attached or RequestStop refuses.
    bool Stop();

    // The handle, for waits together with other objects; null when idle.
    platform::Handle GetHandle() const { return m_handle; }
    Runnable* GetRunnable() const { return m_runnable; }

    static DWORD ThreadProc(void* runnable);

private:
    platform::Handle m_handle = nullptr;
    Runnable* m_runnable = nullptr;
};

} // namespace GenericUtility
