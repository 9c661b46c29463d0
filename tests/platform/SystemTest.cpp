/*
 * Tests the platform layer against the running Linux system: program path, temporary folder,
 * shared libraries, version, environment and process life. Expectations come from real system
 * state, so environment changes are undone within the test that makes them. The library tests
 * share the loader's last error, which reading clears, so the order of calls matters there. The
 * process tests fork real children and use waitpid to know that one has ended before asking about
 * it.
 */
#include "platform/core/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

TEST(System, ModulePathIsThisProgram)
{
    const std::string path = platform::GetModuleFileName();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Ties the path to the test binary's own file name, so renaming that binary means changing
    // this string.
    EXPECT_NE(path.find("platform_core_tests"), std::string::npos) << path;
}

TEST(System, TempPathFromEnvironmentOnlyWhenUsable)
{
    const char* saved = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointer only tells whether the variable was set at all.
    const std::string keep = saved ? saved : "";
    struct Case {
        const char* tmpdir; // null: unset
        const char* expected;
    };
    // A usable folder gets one closing slash: "/proc/self" gains it, "/" is not doubled. Unset,
    // empty, relative and missing folders all fall back to "/tmp/".
    const Case cases[] = {
        {nullptr, "/tmp/"},
        {"/", "/"},
        {"/proc/self", "/proc/self/"},
        {"relative/dir", "/tmp/"},
        {"/no/such/folder/here", "/tmp/"},
        {"", "/tmp/"},
    };
    for (const Case& c : cases) {
        if (c.tmpdir)
            ::setenv("TMPDIR", c.tmpdir, 1);
        else
            ::unsetenv("TMPDIR");
        EXPECT_EQ(platform::GetTempPath(), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
    if (saved)
        ::setenv("TMPDIR", keep.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(System, LibrariesByName)
{
    platform::Module m = platform::LoadLibrary("libm.so.6");
    ASSERT_NE(m, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(platform::GetProcAddress(m, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(platform::GetProcAddress(m, "no_such_symbol_here"), nullptr);
    EXPECT_TRUE(platform::FreeLibrary(m));
    EXPECT_EQ(platform::LoadLibrary("libno-such-library.so"), nullptr);
    EXPECT_EQ(platform::LoadLibrary(""), nullptr);
    EXPECT_FALSE(platform::FreeLibrary(nullptr));
}

// The loader's words name what is missing, once per failure: a stale
// message must not be blamed on a later call that worked.
TEST(System, LibraryErrorsNameWhatIsMissing)
{
    EXPECT_EQ(platform::LoadLibrary("libno-such-library.so"), nullptr);
    EXPECT_NE(platform::GetLibraryError().find("libno-such-library.so"), std::string::npos);
    // The read above took the message, so a second read finds nothing.
    EXPECT_EQ(platform::GetLibraryError(), "");

    platform::Module m = platform::LoadLibrary("libm.so.6");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(platform::GetLibraryError(), "");
    EXPECT_EQ(platform::GetProcAddress(m, "no_such_symbol_here"), nullptr);
    EXPECT_NE(platform::GetLibraryError().find("no_such_symbol_here"), std::string::npos);
    EXPECT_NE(platform::GetProcAddress(m, "cos"), nullptr);
    EXPECT_EQ(platform::GetLibraryError(), "");
    EXPECT_TRUE(platform::FreeLibrary(m));
}

TEST(System, ReportsACurrentWindowsNtVersion)
{
    const auto v = platform::GetVersion();
    EXPECT_EQ(v.platformId, 2u);
    EXPECT_GE(v.majorVersion, 10u);
}

TEST(System, EnvironmentAndUser)
{
    ::setenv("KORVEX_TEST_VARIABLE", "a=b c", 1);
    EXPECT_EQ(platform::GetEnvironmentVariable("KORVEX_TEST_VARIABLE"), "a=b c");
    ::unsetenv("KORVEX_TEST_VARIABLE");
    // An unset variable and a null name both read as empty text, so callers cannot tell unset from
    // empty.
    EXPECT_EQ(platform::GetEnvironmentVariable("KORVEX_TEST_VARIABLE"), "");
    EXPECT_EQ(platform::GetEnvironmentVariable(nullptr), "");
    EXPECT_EQ(platform::GetUserId(), static_cast<unsigned>(::getuid()));
}

TEST(System, WhichProcessesAreAlive)
{
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    // Until it is reaped, an ended child keeps its process id as a zombie; the wait releases it.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    struct Case {
        // Unsigned, while pid_t is signed: 0xFFFFFFFF would turn into -1, which kill() takes as
        // every process it may signal, and 0 means the caller's own group. Neither names one
        // process, so both must answer false.
        DWORD pid;
        bool alive;
        const char* what;
    } cases[] = {
        {static_cast<DWORD>(::getpid()), true, "this process"},
        {1, true, "init, which may belong to another user"},
        {static_cast<DWORD>(gone), false, "an ended and reaped child"},
        {0, false, "no process id"},
        {0x80000000u, false, "beyond the range"},
        {0xFFFFFFFFu, false, "-1 as a process id"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsProcessAlive(c.pid), c.alive) << c.what;
}

// A grandchild watches its parent: alive while it runs, gone once it has
// ended and the system handed the grandchild to another process.
TEST(System, ParentIsGoneOnceItEnds)
{
    // The report pipe brings the watcher's letters to the test; the ready pipe keeps the parent
    // from ending before the watcher has looked at it.
    int report[2], ready[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        ::close(report[0]);
        const pid_t watcher = ::fork();
        if (watcher == 0) {
            // Must be built before the ready byte is sent, since the parent exits once it reads
            // that byte.
            const platform::ParentProcess watched;
            const char first = watched.IsAlive() ? 'A' : 'a';
            (void)!::write(report[1], &first, 1);
            (void)!::write(ready[1], "r", 1);
            while (watched.IsAlive())
                ::usleep(1000);
            (void)!::write(report[1], "G", 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        (void)!::read(ready[0], &c, 1); // watcher ready (or dead: end of file)
        ::_exit(watcher > 0 ? 0 : 1);
    }
    ::close(report[1]);
    ::close(ready[1]);
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(parent, &status, 0), parent);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string seen;
    char c = 0;
    // End of file needs every write end closed, which is why the test closed its own copy above;
    // otherwise this read would block forever.
    while (::read(report[0], &c, 1) == 1) // ends when the watcher has ended
        seen += c;
    ::close(report[0]);
    // 'A' is the first look, with the parent still held on the ready pipe, and 'G' follows once
    // the loop sees it gone. A leading 'a' would mean a living parent was reported dead.
    EXPECT_EQ(seen, "AG");
    EXPECT_TRUE(platform::ParentProcess().IsAlive());
}
