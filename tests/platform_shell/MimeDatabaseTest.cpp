// The MIME types of an extension, with aliases, in database order.
#include "platform/shell/MimeDatabase.h"

#include "platform/core/FileReader.h"
#include "tests/platform_shell/TempDesktop.h"
#include "tests/support/ForkedRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>

#include <sys/resource.h>
#include <sys/stat.h>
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
// an endless device through a link, a folder, a file larger than a list
// holds. Each reads as no file, at once: a refused globs2 is not an empty
// one, so the older globs beside it is read, and the other types come from
// the database below. The look-up runs in a child whose address space is
// bounded, so that a reader holding an endless stream fails there (3), and
// one that waits on the FIFO is ended after a guard.
TEST(MimeDatabase, WhatIsNoDatabaseFileIsSkippedAtOnce)
{
    constexpr int kGuardMs = 30000;
    enum class Target { Fifo, DevZero, Folder, TooLarge };
    const struct {
        const char* what;
        Target target;
    } targets[] = {{"a FIFO", Target::Fifo},
                   {"/dev/zero", Target::DevZero},
                   {"a folder", Target::Folder},
                   {"too large", Target::TooLarge}};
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
            case Target::TooLarge: {
                // Lines of both forms, so that either file read whole would show the type.
                const std::string line = "50:audio/x-huge:*.wav\naudio/x-huge-alias audio/x-wav\n";
                std::string text;
                while (text.size() <= platform::kMaxSettingsFileBytes)
                    text += line;
                WriteText(path, text);
                break;
            }
            }
            WriteText(user + "/globs", "audio/x-beside:*.wav\n");
            const korvex_test::ForkedRun run = korvex_test::RunForked(
                [&](int out) {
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
                        return 2;
                    // Run out of it, a reader fails here, where a stream would
                    // swallow the failure as the end of its input.
                    std::set_new_handler([] { ::_exit(3); });
                    std::string joined;
                    for (const std::string& type : MimeTypesForExtension(".wav", {user, system}))
                        joined += type + " ";
                    return korvex_test::SayAll(out, joined) ? 0 : 1;
                },
                kGuardMs);
            EXPECT_TRUE(run.ended) << "the look-up waited on it";
            EXPECT_TRUE(run.ExitedWith(0)) << "the look-up failed; 3: it ran out of memory";
            EXPECT_EQ(run.said, "audio/x-beside audio/x-wav audio/vnd.wave audio/wav ");
        }
    }
}

} // namespace
