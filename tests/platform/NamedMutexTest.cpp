/*
 * Checks a mutex found by name across handles and processes, with each name kept as a file in the
 * runtime folder. The fixture redirects that folder through XDG_RUNTIME_DIR, which has to happen
 * before a test creates its first mutex. Existence depends on live handles and not on the file: a
 * name whose holders are closed or killed counts as new again.
 */
#include "platform/core/NamedMutex.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using platform::NamedMutex;

namespace {

// Every test gets its own runtime folder, so nothing of the real session is
// touched and no lock of an earlier run interferes.
class NamedMutexTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on to use the real
    // session's folder.
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        m_dir = m_folder.Path().string();
        ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override { ASSERT_TRUE(m_folder.Remove()); }
    korvex_test::TempFolder m_folder{"korvex-nm"};
    std::string m_dir;
};

// Leaves out names that begin with a dot, "." and ".." among them; a folder that cannot be opened
// counts as 0.
int CountEntries(const std::string& dir)
{
    int n = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        ::closedir(d);
    }
    return n;
}

} // namespace

TEST_F(NamedMutexTest, CreatorOwnsOthersSeeItExistAndWait)
{
    EXPECT_EQ(NamedMutex::RuntimeFolder(), m_dir);
    // Starts as true so that the check below proves Create wrote the flag.
    bool existed = true;
    auto first = NamedMutex::Create("$Korvex$_Mutex_WorkDir", true, existed);
    ASSERT_TRUE(first);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(first->IsOwned());

    auto second = NamedMutex::Create("$Korvex$_Mutex_WorkDir", true, existed);
    ASSERT_TRUE(second);
    EXPECT_TRUE(existed);
    EXPECT_FALSE(second->IsOwned()) << "an opener of an existing mutex never owns it at once";
    EXPECT_EQ(second->Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(second->Wait(30), WAIT_TIMEOUT);

    EXPECT_TRUE(first->Release());
    EXPECT_FALSE(first->Release());
    EXPECT_EQ(second->Wait(1000), WAIT_OBJECT_0);
    // The second handle holds the mutex now; handles exclude each other even within one thread.
    EXPECT_EQ(first->Wait(0), WAIT_TIMEOUT);

    // Once every handle is closed the name is gone, though its file stays.
    first.reset();
    second.reset();
    auto again = NamedMutex::Create("$Korvex$_Mutex_WorkDir", false, existed);
    ASSERT_TRUE(again);
    EXPECT_FALSE(existed);
    EXPECT_FALSE(again->IsOwned());
}

TEST_F(NamedMutexTest, DeadOwnerReleasesAndNameDiesWithIt)
{
    // The child writes its byte only after Create, so the parent's blocking read orders the two.
    // Without it the parent might create the name first.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool existed = false;
        auto m = NamedMutex::Create("shared", true, existed);
        // A failed expectation in the forked child would not reach the parent's test result, so
        // the outcome travels as this byte.
        const char ok = (m && !existed && m->IsOwned()) ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');

    bool existed = false;
    auto mine = NamedMutex::Create("shared", true, existed);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(existed) << "another process holds the name";
    EXPECT_EQ(mine->Wait(20), WAIT_TIMEOUT);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(mine->Wait(5000), WAIT_OBJECT_0) << "a killed owner must not keep the mutex";
    mine.reset();

    auto fresh = NamedMutex::Create("shared", false, existed);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(existed) << "the dead process's name must not outlive it";
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(NamedMutexTest, NamesStayInsideTheUserFolder)
{
    bool existed = false;
    // Each handle closes at the end of its round but its file stays, which is why four entries are
    // counted afterwards.
    for (const char* name : {"../escape", "/abs/path", "..", "a/b"}) {
        auto m = NamedMutex::Create(name, false, existed);
        ASSERT_TRUE(m) << name;
        EXPECT_FALSE(existed) << name;
    }
    EXPECT_EQ(CountEntries(m_dir), 4) << "each name is one file in the folder, none outside";
    auto empty = NamedMutex::Create("", false, existed);
    EXPECT_FALSE(empty);
}

TEST_F(NamedMutexTest, SharedRuntimeFolderIsNotTrusted)
{
    ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
    const std::string folder = NamedMutex::RuntimeFolder();
    EXPECT_NE(folder, m_dir);
    if (!folder.empty()) {
        // lstat does not follow links, so a symbolic link in place of the folder fails the
        // directory check. Mode 0700 passes the mask below, 0750 does not.
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_EQ(st.st_uid, ::getuid());
    }
}
