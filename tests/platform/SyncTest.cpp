/*
 * Checks events, waits, threads and critical sections that follow the Win32 calls of the same
 * names. Events and threads share one handle type, so both can stand in one wait. The tests pay
 * most attention to what a successful wait consumes: an auto-reset event loses its signal, while a
 * manual-reset event or an ended thread keeps it.
 */
#include "platform/core/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Closes the handle also when an assertion leaves the test early; the conversion lets a guard
// stand wherever a Handle is expected.
struct HandleGuard {
    Handle h;
    explicit HandleGuard(Handle handle) : h(handle) {}
    ~HandleGuard() { CloseHandle(h); }
    operator Handle() const { return h; }
};

} // namespace

TEST(Events, ManualStaysSetAutoReleasesOneWaiter)
{
    HandleGuard manual(CreateEvent(true, false));
    HandleGuard autoReset(CreateEvent(false, false));
    ASSERT_TRUE(manual.h && autoReset.h);

    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 20), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, INFINITE), WAIT_OBJECT_0) << "a manual-reset event stays set";
    ASSERT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    ASSERT_TRUE(SetEvent(autoReset));
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT) << "the first wait took the signal";

    HandleGuard initiallySet(CreateEvent(true, true));
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_OBJECT_0);
}

TEST(Events, AutoResetSetWakesExactlyOneOfSeveralWaiters)
{
    HandleGuard ev(CreateEvent(false, false));
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // The limit lets the two threads that get nothing end by themselves, so the joins
            // below return.
            if (WaitForSingleObject(ev, 2000) == WAIT_OBJECT_0)
                ++woken;
        });
    // Gives the threads time to be waiting already. A late start would not change the count, since
    // the signal stays until one wait takes it.
    Sleep(50);
    SetEvent(ev);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 1);
}

TEST(Events, ManualSetReleasesAllWaiters)
{
    HandleGuard ev(CreateEvent(true, false));
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            // No limit is needed: the event stays set, so a thread that starts after SetEvent
            // passes as well.
            if (WaitForSingleObject(ev, INFINITE) == WAIT_OBJECT_0)
                ++woken;
        });
    SetEvent(ev);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 4);
}

TEST(Waits, AnyGivesLowestSignalledIndexAndConsumesOnlyIt)
{
    HandleGuard a(CreateEvent(false, false)), b(CreateEvent(false, false)), c(CreateEvent(false, false));
    Handle hs[] = {a, b, c};
    EXPECT_EQ(WaitForMultipleObjects(3, hs, false, 0), WAIT_TIMEOUT);
    // Set in the order c, b to show that the position in the array decides and not the time: b at
    // index 1 is reported.
    SetEvent(c);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, false, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0) << "c stays set while b was taken";
    // Both signals are used up now, b by the first wait and c by the single one.
    EXPECT_EQ(WaitForMultipleObjects(3, hs, false, 0), WAIT_TIMEOUT);
}

TEST(Waits, AllTakesNothingUntilEveryObjectIsSet)
{
    HandleGuard a(CreateEvent(false, false)), b(CreateEvent(false, false));
    Handle hs[] = {a, b};
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(2, hs, true, 20), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0) << "a partial wait-all must not consume a";

    SetEvent(a);
    // Sets b while the main thread is already waiting, so the wait has to notice the change and
    // then take both signals together.
    std::thread setter([&] {
        Sleep(30);
        SetEvent(b);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, hs, true, INFINITE), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
}

TEST(Waits, BadArgumentsFail)
{
    HandleGuard a(CreateEvent(true, true));
    // The first handle is set, so a wait that looked at it before checking the whole array would
    // succeed instead of failing.
    Handle withNull[] = {a, nullptr};
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, withNull, false, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, withNull, false, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(ResetEvent(nullptr));
}

namespace {
// Stays blocked until the gate opens, which lets the test look at a running thread. The array
// behind p belongs to the test and must outlive the read of gate[0].
DWORD ReturnParam(void* p)
{
    auto* gate = static_cast<Handle*>(p);
    WaitForSingleObject(gate[0], INFINITE);
    return 0xDEADBEEFu;
}
} // namespace

TEST(Threads, HandleSignalsAtEndWithFullExitCode)
{
    HandleGuard gate(CreateEvent(true, false));
    Handle param[] = {gate};
    HandleGuard thread(CreateThread(&ReturnParam, param));
    ASSERT_NE(thread.h, nullptr);

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);

    // A thread handle and an event in one wait: the event comes first.
    HandleGuard reply(CreateEvent(true, true));
    Handle both[] = {thread, reply};
    // The running thread at index 0 is not signalled, so the set event at index 1 ends the wait.
    EXPECT_EQ(WaitForMultipleObjects(2, both, false, INFINITE), WAIT_OBJECT_0 + 1);

    SetEvent(gate);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 0xDEADBEEFu) << "thread exit codes are 32 bits, not 8";
    EXPECT_EQ(CreateThread(nullptr, nullptr), nullptr);
}

TEST(Threads, IdsDifferBetweenThreads)
{
    const DWORD mine = GetCurrentThreadId();
    DWORD other = mine;
    // The join comes before the checks, so the captured variable is written and no longer shared
    // when it is read.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, mine);
    EXPECT_EQ(GetCurrentThreadId(), mine);
}

TEST(CriticalSectionTest, ReentrantAndExclusive)
{
    CriticalSection cs;
    cs.Enter();
    // Two entries need two calls of Leave before another thread can get in.
    cs.Enter(); // the same thread may enter again
    bool otherGot = true;
    // Tried from a second thread because the owner itself would be let in again.
    std::thread([&] { otherGot = cs.TryEnter(); }).join();
    EXPECT_FALSE(otherGot);
    cs.Leave();
    cs.Leave();
    std::thread([&] {
        otherGot = cs.TryEnter();
        // The thread that entered also has to leave, so this happens here and not after the join.
        if (otherGot)
            cs.Leave();
    }).join();
    EXPECT_TRUE(otherGot);
}
