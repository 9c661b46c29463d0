/*
 * Checks how a process claims, cleans up and gives back a work folder named by a prefix and its
 * process id in hex. Forked children supply the other ids: one that has exited stands for a dead
 * owner, one left paused for a live owner. The fixture's tests build a folder tree under a
 * temporary root, run a CWorkDirectory or one of the free functions on it, then look at what is
 * left on disk. The last test stands apart from the fixture and starts the test program a second
 * time.
 */
#include "GenericUtility/WorkDirectory.h"
#include "GenericUtility/AppUtility.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using GenericUtility::CWorkDirectory;
using GenericUtility::Format;

namespace {

bool Exists(const std::string& p)
{
    // lstat looks at the link itself, so a link counts as present whatever it points to.
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

void WriteFile(const std::string& p) { std::ofstream(p) << "x"; }

std::string Hex(pid_t pid) { return Format("%X", static_cast<unsigned>(pid)); }

// The child exits at once and waitpid reaps it. Unreaped, it would stay a zombie and keep its id
// in use.
pid_t DeadPid()
{
    const pid_t p = ::fork();
    if (p == 0)
        ::_exit(0);
    ::waitpid(p, nullptr, 0);
    return p;
}

// The child sleeps until a signal ends it, so the caller has to kill it and then reap it.
pid_t SleepingChild()
{
    const pid_t p = ::fork();
    if (p == 0) {
        ::pause();
        ::_exit(0);
    }
    return p;
}

// A private temporary folder and a private lock folder per test, so the real
// temporary folder and the session's locks are never touched.
class WorkDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body. With an empty root, the paths built from it
        // would start at the top of the file system.
        ASSERT_FALSE(tmpFolder.Path().empty());
        ASSERT_FALSE(runFolder.Path().empty());
        root = tmpFolder.Path().string();
        runtime = runFolder.Path().string();
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        mutexName = "$Korvex$_Mutex_WorkDir";
    }
    void TearDown() override
    {
        ASSERT_TRUE(tmpFolder.Remove());
        ASSERT_TRUE(runFolder.Remove());
    }
    // Id 255 gives root + "/$Korvex$FF/". The trailing slash lets a file name be appended
    // directly, but it has to be cut off wherever a link of that name is meant.
    std::string Work(pid_t pid) const { return root + "/$Korvex$" + Hex(pid) + "/"; }
    std::unique_ptr<CWorkDirectory> Make(pid_t pid) const
    {
        return std::make_unique<CWorkDirectory>(Work(pid), mutexName, root + "/", "$Korvex$");
    }

    korvex_test::TempFolder tmpFolder{"korvex-wd"}, runFolder{"korvex-run"};
    std::string root, runtime, mutexName;
};

} // namespace

TEST_F(WorkDirectoryTest, FirstInstanceRemovesOnlyDeadProcessesFolders)
{
    // Three separate ids, so that each kind of leftover has a folder name of its own.
    const pid_t dead = DeadPid(), dead2 = DeadPid(), dead3 = DeadPid();
    const pid_t live = SleepingChild();

    // A dead process's folder, holding a link to a folder outside.
    ::mkdir((root + "/outside").c_str(), 0700);
    WriteFile(root + "/outside/keep.txt");
    const std::string deadDir = root + "/$Korvex$" + Hex(dead);
    ::mkdir(deadDir.c_str(), 0700);
    ::mkdir((deadDir + "/sub").c_str(), 0700);
    WriteFile(deadDir + "/sub/f.wav");
    ASSERT_EQ(::symlink((root + "/outside").c_str(), (deadDir + "/link").c_str()), 0);
    // The same in lower case, and with the suffix of a second folder name.
    const std::string deadLower = root + "/$Korvex$" + Format("%x", static_cast<unsigned>(dead2)) + "-1";
    ::mkdir(deadLower.c_str(), 0700);
    // A live process's folder.
    const std::string liveDir = root + "/$Korvex$" + Hex(live);
    ::mkdir(liveDir.c_str(), 0700);
    WriteFile(liveDir + "/busy.wav");
    // A link named like a dead process's folder, pointing at a victim.
    ::mkdir((root + "/victim").c_str(), 0700);
    WriteFile(root + "/victim/precious");
    const std::string linkDir = root + "/$Korvex$" + Hex(dead3);
    ASSERT_EQ(::symlink((root + "/victim").c_str(), linkDir.c_str()), 0);
    // Names that are no process id, a plain file, and a stale folder of our own id.
    for (const char* n : {"/$Korvex$xyz", "/$Korvex$", "/$Korvex$12-", "/other"})
        ::mkdir((root + n).c_str(), 0700);
    WriteFile(root + "/$Korvex$" + Hex(DeadPid()));
    // Our own folder exists before the CWorkDirectory does, so the constructor meets a folder that
    // already holds a file.
    const std::string own = Work(::getpid());
    ::mkdir(own.c_str(), 0700);
    WriteFile(own + "stale.wav");

    {
        // The clean-up is done by the time the constructor returns. The end of this block runs the
        // destructor, whose effect is checked after it.
        auto wd = Make(::getpid());
        EXPECT_TRUE(wd->IsFirstInstance());
        EXPECT_EQ(wd->GetPath(), own);

        EXPECT_FALSE(Exists(deadDir));
        EXPECT_FALSE(Exists(deadLower));
        EXPECT_TRUE(Exists(root + "/outside/keep.txt")) << "a link inside a deleted folder is not followed";
        EXPECT_TRUE(Exists(liveDir + "/busy.wav")) << "a live process's folder is never touched";
        EXPECT_TRUE(Exists(linkDir)) << "a link is not a folder to delete";
        EXPECT_TRUE(Exists(root + "/victim/precious"));
        for (const char* n : {"/$Korvex$xyz", "/$Korvex$", "/$Korvex$12-", "/other"})
            EXPECT_TRUE(Exists(root + n)) << n;
        EXPECT_TRUE(Exists(own));
        EXPECT_FALSE(Exists(own + "stale.wav")) << "our folder starts empty";
        struct stat st {};
        ASSERT_EQ(::stat(own.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: access for the owner
        // alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Gives the destructor a folder that is not empty to remove.
        WriteFile(own + "work.wav");
    }
    EXPECT_FALSE(Exists(own)) << "the folder goes with the process";

    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
}

TEST_F(WorkDirectoryTest, LaterInstanceDeletesNothingAndFirstAfterACrashDoes)
{
    // The child sends one byte after its folder is made. The parent's read blocks until then, so
    // the checks below cannot run too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    // The child never leaves this branch: it holds its CWorkDirectory until SIGKILL ends it, and
    // that signal runs no destructors.
    if (first == 0) {
        auto wd = Make(::getpid());
        const char c = wd->IsFirstInstance() ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    const std::string firstDir = Work(first);
    ASSERT_TRUE(Exists(firstDir));

    // Made after the first instance has done its cleaning, so only a later clean-up could remove
    // it.
    const std::string leftover = Work(DeadPid());
    ::mkdir(leftover.c_str(), 0700);
    {
        // Uses the test process's own id, so its folder has a different name from the child's.
        auto second = Make(::getpid());
        EXPECT_FALSE(second->IsFirstInstance());
        EXPECT_TRUE(Exists(second->GetPath()));
        EXPECT_TRUE(Exists(firstDir)) << "both folders exist side by side";
        EXPECT_TRUE(Exists(leftover)) << "only the first instance cleans up";
    }

    ::kill(first, SIGKILL); // a crash: its folder stays behind
    ::waitpid(first, nullptr, 0);
    ASSERT_TRUE(Exists(firstDir));
    {
        // The killed child no longer counts as an instance, so this one is the first again. It
        // removes both the crashed child's folder and the leftover that the second instance had to
        // spare.
        auto next = Make(::getpid());
        EXPECT_TRUE(next->IsFirstInstance());
        EXPECT_FALSE(Exists(firstDir));
        EXPECT_FALSE(Exists(leftover));
    }
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(WorkDirectoryTest, MissingTemporaryFolderIsHarmless)
{
    EXPECT_EQ(GenericUtility::RemoveLeftoverWorkDirectories(root + "/none", "$Korvex$", 1), 0);
    EXPECT_EQ(GenericUtility::RemoveLeftoverWorkDirectories("", "$Korvex$", 1), 0);
}

TEST_F(WorkDirectoryTest, DeleteTreeIgnoresTrailingSlashesAndNeverFollowsLinks)
{
    const std::string dir = root + "/tree";
    ::mkdir(dir.c_str(), 0700);
    ::mkdir((dir + "/a").c_str(), 0700);
    ::mkdir((dir + "/a/b").c_str(), 0700);
    WriteFile(dir + "/a/b/c");
    ::mkdir((root + "/target").c_str(), 0700);
    WriteFile(root + "/target/t");
    // The link sits inside a subfolder, so the deletion meets it while descending and not at the
    // top.
    ASSERT_EQ(::symlink((root + "/target").c_str(), (dir + "/a/link").c_str()), 0);
    GenericUtility::DeleteDirectoryTree(dir + "///");
    EXPECT_FALSE(Exists(dir));
    EXPECT_TRUE(Exists(root + "/target/t"));

    const std::string link = root + "/toplink";
    ASSERT_EQ(::symlink((root + "/target").c_str(), link.c_str()), 0);
    // With the slash kept, the system would resolve the link to its target; it has to be stripped
    // for the link itself to be removed.
    GenericUtility::DeleteDirectoryTree(link + "/");
    EXPECT_FALSE(Exists(link)) << "the link itself goes";
    EXPECT_TRUE(Exists(root + "/target/t")) << "what it points to stays";
    // Neither an empty path nor one of slashes alone, which names the file system's root, may
    // delete anything.
    GenericUtility::DeleteDirectoryTree("");
    GenericUtility::DeleteDirectoryTree("///");
    EXPECT_TRUE(Exists("/tmp"));
}

TEST_F(WorkDirectoryTest, AFolderGoneMeanwhileIsMadeAgainPrivateButNothingElseIsTaken)
{
    const std::string work = Work(::getpid());
    const std::string kept = work + "kept";
    enum class Before { Gone, There, Link, NoParent };
    const struct {
        const char* what;
        Before before;
        bool restored;
    } cases[] = {
        {"gone: made again", Before::Gone, true},
        {"there: kept with what it holds", Before::There, true},
        {"a link planted at its name: not followed", Before::Link, false},
        {"its parent gone: nothing made", Before::NoParent, false},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left at this name. After the link case that is the link
        // itself, and its target stays.
        GenericUtility::DeleteDirectoryTree(work);
        std::string folder = work;
        if (c.before == Before::There) {
            ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
            WriteFile(kept);
        }
        if (c.before == Before::Link) {
            ::mkdir((root + "/elsewhere").c_str(), 0700);
            // The last character is cut off because the link has to be created under the bare
            // name, without the slash.
            ASSERT_EQ(::symlink((root + "/elsewhere").c_str(), work.substr(0, work.size() - 1).c_str()), 0);
        }
        // The parent "none" does not exist, and restoring must not create it on the way.
        if (c.before == Before::NoParent)
            folder = root + "/none/$Korvex$1/";
        EXPECT_EQ(GenericUtility::RestoreWorkDirectory(folder), c.restored) << c.what;
        struct stat st {};
        // Without the slash, which would follow a link.
        const std::string named = folder.substr(0, folder.size() - 1);
        // lstat reports a planted link as a link, so it does not count as a folder made here.
        const bool made = ::lstat(named.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        EXPECT_EQ(made, c.restored) << c.what;
        if (made) {
            EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
        }
        // Only the second case writes this file, so it must be there after that case and in no
        // other.
        EXPECT_EQ(Exists(kept), c.before == Before::There) << c.what;
    }
    GenericUtility::DeleteDirectoryTree(work);
}

// The work folder's name is worked out once per process, so this runs in a
// fresh copy of the test program with its own temporary folder.
TEST(WorkFolderName, APlantedLinkUnderOurIdIsAvoided)
{
    // The same test body serves both processes: the variable is set only for the child, which
    // takes this branch and returns.
    if (const char* child = std::getenv("KORVEX_WORKNAME_CHILD"); child && *child) {
        const std::string temp = std::getenv("TMPDIR");
        const std::string planted = temp + "/$Korvex$" + Hex(::getpid());
        // The link occupies the very name the child would pick. For id 0x1A2B the folder has to
        // become "$Korvex$1A2B-1" instead of "$Korvex$1A2B".
        ASSERT_EQ(::symlink("/", planted.c_str()), 0);
        EXPECT_EQ(GenericUtility::GetWorkDirectory(), planted + "-1/");
        return;
    }
    korvex_test::TempFolder dir("korvex-wn");
    ASSERT_FALSE(dir.Path().empty());
    const std::string self = GenericUtility::GetModulePath();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // exec replaces the forked copy, so nothing the parent has worked out carries over. The filter
    // restricts the child to this one test, and 127 is reached only if exec fails.
    if (child == 0) {
        ::setenv("TMPDIR", dir.Path().c_str(), 1);
        ::setenv("KORVEX_WORKNAME_CHILD", "1", 1);
        ::execl(self.c_str(), self.c_str(), "--gtest_filter=WorkFolderName.APlantedLinkUnderOurIdIsAvoided",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal fails here; a failed expectation in the child, or a failed exec,
    // shows up as a nonzero exit status below.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
