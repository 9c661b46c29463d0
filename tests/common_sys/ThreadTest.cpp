/*
 * Checks the thread wrapper together with the event and the lock guard. A thread goes through
 * start, end and collection: IsFinished or Stop has to collect an ended thread before the same
 * object can start another. GatedRunnable makes this predictable, as its Run blocks on an event
 * until the test or RequestStop sets it. The tests can therefore look at a thread that is surely
 * still running, without relying on timing.
 */
#include "GenericUtility/Thread.h"
#include "GenericUtility/CriticalSection.h"
#include "GenericUtility/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using GenericUtility::CCriticalSectionLock;
using GenericUtility::CEvent;
using GenericUtility::CThread;

namespace {

// Runs until released through its event; Run's result and the answers of
// Prepare and RequestStop are chosen by the test.
class GatedRunnable : public CThread::Runnable {
public:
    bool prepareAnswer = true;
    bool stopAnswer = true;
    DWORD exitCode = 0;
    // Atomic because Run counts on the started thread while the test reads from its own.
    std::atomic<int> prepared{0};
    std::atomic<int> runs{0};
    CEvent release;

    bool Prepare() override
    {
        ++prepared;
        // The event stays set after a run, so without this reset a second run would end at once.
        release.Reset();
        return prepareAnswer;
    }
    DWORD Run() override
    {
        ++runs;
        platform::WaitForSingleObject(release, INFINITE);
        return exitCode;
    }
    bool RequestStop() override
    {
        // A refusal leaves the event alone, so the thread keeps running until the test releases
        // it.
        if (stopAnswer)
            platform::SetEvent(release);
        return stopAnswer;
    }
};

// Polls IsFinished without ever blocking in it.
bool PollFinished(CThread& t, DWORD* code)
{
    // Gives up after 5000 tries with pauses of 1 ms, so a thread that never ends fails the test
    // instead of hanging it.
    for (int i = 0; i < 5000; ++i) {
        if (t.IsFinished(code))
            return true;
        platform::Sleep(1);
    }
    return false;
}

} // namespace

TEST(Thread, StartCollectAndRestart)
{
    GatedRunnable r;
    r.exitCode = 0x1234ABCDu;
    CThread t;
    ASSERT_TRUE(t.Start(&r));
    EXPECT_NE(t.GetHandle(), nullptr);
    EXPECT_FALSE(t.IsFinished(nullptr)) << "a running thread is not finished, and the call does not block";
    EXPECT_FALSE(t.Start(&r)) << "one thread at a time";

    platform::SetEvent(r.release); // ends by itself
    // Waiting on the handle makes sure the thread has ended, so the refusal on the next line can
    // only come from the missing collection.
    ASSERT_EQ(platform::WaitForSingleObject(t.GetHandle(), 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(t.Start(&r)) << "an ended thread counts until it is collected";
    DWORD code = 0;
    ASSERT_TRUE(PollFinished(t, &code));
    EXPECT_EQ(code, 0x1234ABCDu);
    EXPECT_FALSE(t.IsFinished(&code)) << "each ended thread is reported once";
    EXPECT_EQ(t.GetHandle(), nullptr);
    EXPECT_EQ(t.GetRunnable(), &r) << "the runnable stays after collection";

    // Once collected, the same object and runnable can be started again; this time Stop ends the
    // run through RequestStop.
    ASSERT_TRUE(t.Start(&r));
    EXPECT_TRUE(t.Stop());
    EXPECT_EQ(r.runs.load(), 2);
    EXPECT_FALSE(t.Stop()) << "nothing attached any more";
}

TEST(Thread, NullExitCodePointerStillCollects)
{
    GatedRunnable r;
    CThread t;
    ASSERT_TRUE(t.Start(&r));
    platform::SetEvent(r.release);
    ASSERT_TRUE(PollFinished(t, nullptr));
    EXPECT_EQ(t.GetHandle(), nullptr);
    EXPECT_TRUE(t.Start(&r));
    EXPECT_TRUE(t.Stop());
}

TEST(Thread, RefusalsLeaveTheObjectAsItWas)
{
    CThread t;
    EXPECT_FALSE(t.Start(nullptr));

    GatedRunnable refuses;
    refuses.prepareAnswer = false;
    EXPECT_FALSE(t.Start(&refuses));
    // Prepare was asked once and said no, so Run was never entered and neither handle nor runnable
    // was kept.
    EXPECT_EQ(refuses.prepared.load(), 1);
    EXPECT_EQ(refuses.runs.load(), 0);
    EXPECT_EQ(t.GetHandle(), nullptr);
    EXPECT_EQ(t.GetRunnable(), nullptr);

    GatedRunnable stubborn;
    stubborn.stopAnswer = false;
    ASSERT_TRUE(t.Start(&stubborn));
    EXPECT_FALSE(t.Stop());
    EXPECT_NE(t.GetHandle(), nullptr) << "a refused stop leaves the thread attached";
    EXPECT_FALSE(t.IsFinished(nullptr)) << "and running";
    // Stop was refused, so the test has to release the thread itself before the objects go out of
    // scope.
    platform::SetEvent(stubborn.release);
    // Starts at 1 so that the 0 checked below must have been written by the collection.
    DWORD code = 1;
    ASSERT_TRUE(PollFinished(t, &code));
    EXPECT_EQ(code, 0u);
}

TEST(Thread, ThreadProcWithoutRunnableFails) { EXPECT_EQ(CThread::ThreadProc(nullptr), 0xFFFFFFFFu); }

TEST(Event, ManualResetNonSignalledAtFirst)
{
    CEvent e;
    ASSERT_NE(e.GetHandle(), nullptr);
    EXPECT_EQ(platform::WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    platform::SetEvent(e);
    EXPECT_EQ(platform::WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // The second wait succeeds too, because a wait does not reset the event; only Reset does.
    EXPECT_EQ(platform::WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(e.Reset());
    EXPECT_EQ(platform::WaitForSingleObject(e, 0), WAIT_TIMEOUT);
}

TEST(CriticalSectionLock, LeavesAtMostOnce)
{
    platform::CriticalSection cs;
    // Tried from a thread of its own, since the thread that holds the section may enter it again
    // and would learn nothing.
    auto otherThreadCanEnter = [&] {
        bool got = false;
        std::thread([&] {
            got = cs.TryEnter();
            if (got)
                cs.Leave();
        }).join();
        return got;
    };

    // The guard below enters a second time on this thread. Its two Unlock calls and its destructor
    // together must leave just once, so that this outer hold survives.
    cs.Enter(); // held once outside the guard
    {
        CCriticalSectionLock lock(cs);
        lock.Unlock();
        lock.Unlock();
    } // a second leave here would release the outer hold
    EXPECT_FALSE(otherThreadCanEnter());
    cs.Leave();
    EXPECT_TRUE(otherThreadCanEnter());

    {
        // The guard takes a pointer as well as a reference, and without an Unlock its destructor
        // leaves the section.
        CCriticalSectionLock lock(&cs);
        EXPECT_FALSE(otherThreadCanEnter());
    }
    EXPECT_TRUE(otherThreadCanEnter());
}
