// The MIME types of an extension, with aliases, in database order.
#include "platform/shell/MimeDatabase.h"

#include "tests/platform_shell/TempDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::shell;
using shell_testing::TempDesktop;
using shell_testing::WriteText;

namespace {

using Types = std::vector<std::string>;

TEST(MimeDatabase, TypesOfAnExtensionWithTheirAliases)
{
    TempDesktop desktop;
    EXPECT_EQ(MimeTypesForExtension(".wav"), (Types{"audio/x-wav", "audio/vnd.wave", "audio/wav"}));
    EXPECT_EQ(MimeTypesForExtension(".mp3"), (Types{"audio/mpeg", "audio/mp3", "audio/x-mp3"}));
    EXPECT_EQ(MimeTypesForExtension(".WAV"), MimeTypesForExtension(".wav"));
    EXPECT_EQ(MimeTypesForExtension(".xyz"), Types{});
}

TEST(MimeDatabase, WeightsPrecedenceCaseAndNoGlobs)
{
    TempDesktop desktop;
    const std::string user = desktop.root + "/user/mime", system = desktop.root + "/system/mime";
    WriteText(user + "/globs2", "60:audio/x-own:*.wav\n50:audio/only-upper:*.WAV:cs\n50:audio/old:__NOGLOBS__\n");
    WriteText(system + "/globs2", "50:audio/old:*.wav\n50:audio/x-wav:*.wav\n80:audio/heavy:*.wav\n");
    WriteText(system + "/aliases", "audio/wav audio/x-wav\naudio/x-own-alias audio/x-own\n");
    // The alias first named stands for its canonical type and that one's aliases.
    WriteText(user + "/aliases", "audio/heavy audio/x-heavy\n");
    EXPECT_EQ(MimeTypesForExtension(".wav", {user, system}),
              (Types{"audio/heavy", "audio/x-heavy", "audio/x-own", "audio/x-own-alias", "audio/x-wav", "audio/wav"}));
    EXPECT_EQ(MimeTypesForExtension(".WAV", {user, system}).front(), "audio/heavy");
    EXPECT_EQ(MimeTypesForExtension(".WAV", {user, system})[2], "audio/x-own");
    // The older form without weights.
    WriteText(desktop.root + "/old/mime/globs", "audio/x-wav:*.wav\n");
    EXPECT_EQ(MimeTypesForExtension(".wav", {desktop.root + "/old/mime"}), Types{"audio/x-wav"});
}

// In the place of a file of the user's database: a FIFO no writer opens,
// an endless device through a link, a folder. Each reads as no file, at
// once: the types come from the database below. The look-up runs in a child
// whose address space is bounded, so that a reader holding an endless
// stream fails there (3), and one that waits on the FIFO is ended after a
// guard.
TEST(MimeDatabase, WhatIsNoDatabaseFileIsSkippedAtOnce)
{
    constexpr int kGuardMs = 30000;
    enum class Target { Fifo, DevZero, Folder };
    const struct {
        const char* what;
        Target target;
    } targets[] = {{"a FIFO", Target::Fifo}, {"/dev/zero", Target::DevZero}, {"a folder", Target::Folder}};
    for (const char* file : {"globs2", "aliases"}) {
        for (const auto& t : targets) {
            SCOPED_TRACE(std::string(file) + " is " + t.what);
            TempDesktop desktop;
            const std::string user = desktop.root + "/user/mime", system = desktop.root + "/share/mime";
            ASSERT_TRUE(platform::MakeFolders(user));
            const std::string path = user + "/" + file;
            switch (t.target) {
            case Target::Fifo:
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                break;
            case Target::DevZero:
                ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
                break;
            case Target::Folder:
                ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
                break;
            }
            int pipe[2];
            ASSERT_EQ(::pipe(pipe), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(pipe[0]);
                // Half a GiB beyond what the process has mapped already.
                std::size_t pages = 0;
                if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
                    if (std::fscanf(statm, "%zu", &pages) != 1)
                        pages = 0;
                    std::fclose(statm);
                }
                const rlim_t bound = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 29);
                const rlimit room{bound, bound};
                if (pages == 0 || ::setrlimit(RLIMIT_AS, &room) != 0)
                    ::_exit(2);
                // Run out of it, a reader fails here, where a stream would
                // swallow the failure as the end of its input.
                std::set_new_handler([] { ::_exit(3); });
                std::string joined;
                for (const std::string& type : MimeTypesForExtension(".wav", {user, system}))
                    joined += type + " ";
                ::_exit(::write(pipe[1], joined.data(), joined.size()) == static_cast<ssize_t>(joined.size()) ? 0 : 1);
            }
            ::close(pipe[1]);
            int status = 0;
            bool ended = false;
            for (int waited = 0; !ended && waited < kGuardMs; waited += 20) {
                ended = ::waitpid(child, &status, WNOHANG) == child;
                if (!ended)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!ended) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
            }
            std::string joined(4096, '\0');
            const ssize_t got = ::read(pipe[0], joined.data(), joined.size());
            joined.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            ::close(pipe[0]);
            EXPECT_TRUE(ended) << "the look-up waited on it";
            EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the look-up failed; 3: it ran out of memory";
            EXPECT_EQ(joined, "audio/x-wav audio/vnd.wave audio/wav ");
        }
    }
}

} // namespace
