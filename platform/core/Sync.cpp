/*
 * Provides waitable events and threads within one process on top of the C++ threading library.
 * Both kinds are reference-counted objects with a signalled flag. A wait first tries to take its
 * objects under the one global lock; failing that, it adds its thread's condition variable to the
 * list of each object and sleeps. SetEvent and an ending thread set the flag and notify the
 * waiters on that list, and each of them then tries again.
 */
#include "platform/core/Sync.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

#include <unistd.h>

namespace platform {

namespace {

// One lock guards the state of every kernel object of the process. That keeps
// multi-object waits atomic (wait-all takes all objects at once) and costs
// little: the sections it guards are a few instructions long. Each waiting
// thread sleeps on its own condition variable, so a set wakes only the
// threads that wait for that object.
std::mutex g_lock;

struct Waiter {
    std::condition_variable cv;
};

Waiter& ThisWaiter()
{
    thread_local Waiter waiter;
    return waiter;
}

constexpr DWORD kNotReady = 0xFFFFFFFEu;

} // namespace

struct KernelObject {
    enum class Kind { Event, Thread };

    explicit KernelObject(Kind k) : kind(k) {}

    const Kind kind;
    std::atomic<int> refs{1};
    // Guarded by g_lock.
    bool signalled = false;
    bool manualReset = true;
    DWORD exitCode = STILL_ACTIVE;
    std::vector<Waiter*> waiters;
};

namespace {

void Release(KernelObject* object)
{
    if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
}

void SignalLocked(KernelObject* object)
{
    object->signalled = true;
    // Wakes each waiter, also for an auto-reset event: the first to get g_lock consumes the
    // signal, and the rest find kNotReady and sleep on.
    for (Waiter* w : object->waiters)
        w->cv.notify_one();
}

void Consume(KernelObject* object)
{
    // Threads and manual-reset events stay signalled, so any number of waits on an ended thread
    // succeed.
    if (object->kind == KernelObject::Kind::Event && !object->manualReset)
        object->signalled = false;
}

DWORD TryTake(DWORD count, const Handle* objects, bool waitAll)
{
    if (waitAll) {
        // Nothing is consumed until all objects are known to be signalled, so a failed try leaves
        // an auto-reset event set for others.
        for (DWORD i = 0; i < count; ++i)
            if (!objects[i]->signalled)
                return kNotReady;
        for (DWORD i = 0; i < count; ++i)
            Consume(objects[i]);
        return WAIT_OBJECT_0;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->signalled) {
            Consume(objects[i]);
            return WAIT_OBJECT_0 + i;
        }
    }
    return kNotReady;
}

} // namespace

Handle CreateEvent(bool manualReset, bool initialState)
{
    auto* event = new (std::nothrow) KernelObject(KernelObject::Kind::Event);
    if (!event)
        return nullptr;
    event->manualReset = manualReset;
    event->signalled = initialState;
    return event;
}

bool SetEvent(Handle event)
{
    if (!event || event->kind != KernelObject::Kind::Event)
        return false;
    std::lock_guard lock(g_lock);
    SignalLocked(event);
    return true;
}

bool ResetEvent(Handle event)
{
    if (!event || event->kind != KernelObject::Kind::Event)
        return false;
    std::lock_guard lock(g_lock);
    event->signalled = false;
    return true;
}

Handle CreateThread(ThreadProc proc, void* param)
{
    if (!proc)
        return nullptr;
    auto* thread = new (std::nothrow) KernelObject(KernelObject::Kind::Thread);
    if (!thread)
        return nullptr;
    thread->refs = 2; // the caller's handle and the running thread
    // Only a failed start lands in the catch; no thread runs then, so the object is deleted
    // directly despite its count of 2.
    try {
        std::thread([thread, proc, param] {
            const DWORD code = proc(param);
            {
                std::lock_guard lock(g_lock);
                thread->exitCode = code;
                SignalLocked(thread);
            }
            Release(thread);
        }).detach();
    } catch (...) {
        delete thread;
        return nullptr;
    }
    return thread;
}

bool GetExitCodeThread(Handle thread, DWORD* exitCode)
{
    if (!thread || thread->kind != KernelObject::Kind::Thread || !exitCode)
        return false;
    std::lock_guard lock(g_lock);
    *exitCode = thread->signalled ? thread->exitCode : STILL_ACTIVE;
    return true;
}

DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = static_cast<DWORD>(::gettid());
    return id;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD WaitForSingleObject(Handle object, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &object, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const Handle* objects, bool waitAll, DWORD milliseconds)
{
    if (count == 0 || !objects)
        return WAIT_FAILED;
    for (DWORD i = 0; i < count; ++i)
        if (!objects[i])
            return WAIT_FAILED;

    // The first try, the registration and the sleep happen under one lock that only the sleep
    // itself lets go, so no signal can slip in between. The wait takes no reference, so the caller
    // must keep the handles open until it returns.
    std::unique_lock lock(g_lock);
    DWORD result = TryTake(count, objects, waitAll);
    if (result != kNotReady)
        return result;
    if (milliseconds == 0)
        return WAIT_TIMEOUT;

    Waiter& self = ThisWaiter();
    for (DWORD i = 0; i < count; ++i)
        objects[i]->waiters.push_back(&self);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (milliseconds == INFINITE) {
            self.cv.wait(lock);
        } else if (self.cv.wait_until(lock, deadline) == std::cv_status::timeout) {
            // A signal may arrive just as the time runs out, so the objects are tried once more
            // before WAIT_TIMEOUT.
            result = TryTake(count, objects, waitAll);
            if (result == kNotReady)
                result = WAIT_TIMEOUT;
            break;
        }
        result = TryTake(count, objects, waitAll);
        if (result != kNotReady)
            break;
    }

    // The lists hold pointers to a thread-local object, so none may stay behind. One entry is
    // removed for each one added, which also covers a handle given twice.
    for (DWORD i = 0; i < count; ++i) {
        auto& list = objects[i]->waiters;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == &self) {
                list.erase(it);
                break;
            }
        }
    }
    return result;
}

bool CloseHandle(Handle object)
{
    if (!object)
        return false;
    Release(object);
    return true;
}

} // namespace platform
