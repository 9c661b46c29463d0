// The platform's named objects: POSIX names, access, auto-reset events and
// the recursive mutex, within one process.
#include "platform/core/SharedMemory.h"

#include "ShmTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <thread>

using platform::CreateResult;
using platform::SharedEvent;
using platform::SharedMapping;
using platform::SharedMutex;

namespace {
// Drives named mappings, events and mutexes within one process: one object creates a name, others
// open it, and threads act as further waiters or owners. The objects' names come from
// shmtest::UniqueName, so another run does not interfere. The mapping checks also look at the
// backing file with stat, at a path that needs no separator because the POSIX name brings its own
// leading slash.
std::string DevShmPath(const std::wstring& name) { return "/dev/shm" + platform::SharedObjectName(name); }
} // namespace

TEST(SharedObjectName, IsAValidDistinctPosixName)
{
    // 300 and 301 characters, alike up to the last, so cutting them at the length limit would give
    // one name for both.
    const std::wstring longName(300, L'x');
    const std::wstring longName2 = longName + L"y";
    // The short names would collide under a simple substitution: a/b with a_b if the slash became
    // an underscore, or with a%2Fb if percent signs were left unescaped. The last entry is a lone
    // surrogate, which has no valid UTF-8 form.
    const std::vector<std::wstring> names{L"$Korvex$1A2B",
                                          L"$Korvex$1A2B_i1.wav",
                                          L"a/b",
                                          L"a%2Fb",
                                          L"a_b",
                                          L"a\\b",
                                          L"周波数",
                                          L"",
                                          longName,
                                          longName2,
                                          std::wstring(1, static_cast<wchar_t>(0xD800))};
    std::set<std::string> seen;
    for (const auto& name : names) {
        const std::string posix = platform::SharedObjectName(name);
        SCOPED_TRACE(posix);
        ASSERT_FALSE(posix.empty());
        EXPECT_EQ(posix[0], '/');
        EXPECT_EQ(posix.find('/', 1), std::string::npos);
        EXPECT_LE(posix.size() - 1, 255u);
        EXPECT_TRUE(seen.insert(posix).second) << "two names share one POSIX name";
    }
    EXPECT_EQ(platform::SharedObjectName(L"$Korvex$1A2B"), platform::SharedObjectName(L"$Korvex$1A2B"));
}

TEST(SharedObject, CreatorMakesPrivateObjectAndUnlinksItOnClose)
{
    const std::wstring name = shmtest::UniqueName("priv");
    const std::string path = DevShmPath(name);
    {
        // The scope ends with the creator still open, so its destructor has to remove the name.
        SharedMapping mapping;
        ASSERT_EQ(mapping.Create(name, 4096, 77, true), CreateResult::Created);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 4096);

        SharedMapping reader;
        ASSERT_TRUE(reader.Open(name, false));
        EXPECT_EQ(*static_cast<std::uint32_t*>(reader.View()), 77u);
        EXPECT_EQ(reader.ViewSize(), 4096u);

        // An object others may read is not this user's private object.
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        SharedMapping refused;
        EXPECT_FALSE(refused.Open(name, false));
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);

        // Another creator of the same live name fails and leaves it alone.
        SharedMapping second;
        // Size and first word both differ from the live object's, so an overwrite would show as 1
        // instead of 77 or 8192 instead of 4096.
        EXPECT_EQ(second.Create(name, 8192, 1, true), CreateResult::AlreadyExists);
        EXPECT_EQ(*static_cast<std::uint32_t*>(reader.View()), 77u);
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 4096);

        // Closing the opener leaves the name; closing the creator removes it.
        reader.Close();
        EXPECT_EQ(stat(path.c_str(), &st), 0);
    }
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0);
    EXPECT_EQ(errno, ENOENT);
    SharedMapping late;
    EXPECT_FALSE(late.Open(name, false));
}

TEST(SharedObject, ReadOnlyCreatorStillSetsTheSizeWord)
{
    const std::wstring name = shmtest::UniqueName("ro");
    SharedMapping mapping;
    ASSERT_EQ(mapping.Create(name, 4096, 1234, false), CreateResult::Created);
    EXPECT_FALSE(mapping.IsWritable());
    EXPECT_EQ(*static_cast<const std::uint32_t*>(mapping.View()), 1234u);
}

TEST(SharedEvent, AutoResetSemantics)
{
    const std::wstring name = shmtest::UniqueName("ev");
    SharedEvent created, opened;
    ASSERT_EQ(created.Create(name), CreateResult::Created);
    ASSERT_TRUE(opened.Open(name));

    EXPECT_EQ(opened.Wait(0), WAIT_TIMEOUT) << "starts unsignalled";
    // Two sets without a wait release one wait only.
    created.Set();
    created.Set();
    EXPECT_EQ(opened.Wait(0), WAIT_OBJECT_0);
    // The first wait used up the signal, and the state is shared, so the other object finds
    // nothing.
    EXPECT_EQ(created.Wait(0), WAIT_TIMEOUT);
    // Reset drops a pending signal.
    opened.Set();
    created.Reset();
    EXPECT_EQ(opened.Wait(20), WAIT_TIMEOUT);

    // One set releases one of two waiting threads.
    std::atomic<int> released{0};
    auto waiter = [&] {
        SharedEvent e;
        ASSERT_TRUE(e.Open(name));
        if (e.Wait(1000) == WAIT_OBJECT_0)
            ++released;
    };
    std::thread a(waiter), b(waiter);
    // The pause lets both threads reach their wait. The count is 1 even if one comes late, since
    // the signal stays pending until a wait takes it; the other thread times out after 1000 ms and
    // can be joined.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    created.Set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 1);
}

TEST(SharedMutex, RecursiveOwnershipAndRelease)
{
    const std::wstring name = shmtest::UniqueName("mx");
    SharedMutex mutex, other;
    ASSERT_EQ(mutex.Create(name), CreateResult::Created);
    ASSERT_TRUE(other.Open(name));
    EXPECT_FALSE(mutex.Release()) << "not owned yet";
    ASSERT_EQ(mutex.Wait(INFINITE), WAIT_OBJECT_0);
    // Ownership goes with the thread and not with the object, so this second wait raises the count
    // to two.
    ASSERT_EQ(other.Wait(0), WAIT_OBJECT_0) << "the owning thread may take it again";

    DWORD fromThread = WAIT_FAILED;
    std::thread([&] { fromThread = other.Wait(30); }).join();
    EXPECT_EQ(fromThread, WAIT_TIMEOUT);

    EXPECT_TRUE(mutex.Release());
    // Both levels are released through one object though one was taken through the other; the
    // third call finds nothing owned.
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release());
    std::thread([&] {
        fromThread = other.Wait(1000);
        // Released by the thread that took it, so that it does not end as the owner.
        other.Release();
    }).join();
    EXPECT_EQ(fromThread, WAIT_OBJECT_0);
}
