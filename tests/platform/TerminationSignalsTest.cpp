#include "platform/core/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

} // namespace

// raise() runs the handler before it returns, so each signal is in the pipe
// at once; the process lives on. SIGINT is told from the two that end a
// session, and those win when both come before they are taken.
TEST(TerminationSignals, EachCaughtSignalWaitsInThePipeUntilTakenAndSaysWhatItAsks)
{
    using platform::CaughtSignal;
    platform::CTerminationSignals signals;
    ASSERT_GE(signals.Descriptor(), 0);
    EXPECT_EQ(signals.Take(), CaughtSignal::None);
    const struct {
        std::vector<int> raised;
        CaughtSignal taken;
    } cases[] = {
        {{SIGTERM}, CaughtSignal::End},        {{SIGINT}, CaughtSignal::Interrupt},
        {{SIGHUP}, CaughtSignal::End},         {{SIGTERM, SIGINT}, CaughtSignal::End},
        {{SIGINT, SIGHUP}, CaughtSignal::End}, {{SIGINT, SIGINT}, CaughtSignal::Interrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.raised));
        for (const int s : c.raised)
            ASSERT_EQ(::raise(s), 0);
        EXPECT_TRUE(Readable(signals.Descriptor()));
        EXPECT_EQ(signals.Take(), c.taken);
        EXPECT_FALSE(Readable(signals.Descriptor()));
        EXPECT_EQ(signals.Take(), CaughtSignal::None);
    }
}

TEST(TerminationSignals, OnceTheObjectIsGoneASignalEndsTheProgramAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                platform::CTerminationSignals signals;
            }
            ::raise(SIGTERM);
        },
        testing::KilledBySignal(SIGTERM), "");
    // A second object catches them again, on the pipe kept from the first.
    platform::CTerminationSignals again;
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_EQ(again.Take(), platform::CaughtSignal::End);
}

// A console program may hold any number of temporaries and blocks (four
// shared objects each): a signal removes every one still marked, wherever
// its mark lies, and none whose mark was given back (its name may be
// another's by then).
TEST(TerminationSignals, EveryFileAndSharedObjectStillMarkedGoesWithTheProgram)
{
    // Made here, before the child forks, and looked at after it has gone.
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string folder = testing::TempDir() + "korvex-marks-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string shared = "/korvex-marks-test-" + std::to_string(::getpid()) + "-";
    struct Item {
        std::string name;
        bool sharedObject;
        bool unmarked;
    };
    std::vector<Item> items;
    for (int i = 0; i < 300; ++i) {
        const bool sharedObject = i % 2 == 1;
        items.push_back(
            {sharedObject ? shared + std::to_string(i) : folder + "/" + std::to_string(i), sharedObject, i % 3 == 0});
        if (sharedObject) {
            const int fd = ::shm_open(items.back().name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
            ASSERT_GE(fd, 0) << items.back().name;
            ::close(fd);
        } else {
            ASSERT_TRUE(std::ofstream(items.back().name));
        }
    }
    EXPECT_EXIT(
        {
            platform::EndOnTerminationSignals();
            for (const Item& item : items) {
                const int mark =
                    item.sharedObject ? platform::MarkSharedObject(item.name) : platform::MarkTemporaryFile(item.name);
                if (mark < 0)
                    std::_Exit(1);
                if (item.unmarked)
                    platform::UnmarkTemporaryFile(mark);
            }
            ::raise(SIGTERM);
        },
        testing::KilledBySignal(SIGTERM), "");
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        bool there = std::filesystem::exists(item.name);
        if (item.sharedObject) {
            const int fd = ::shm_open(item.name.c_str(), O_RDONLY, 0);
            there = fd >= 0;
            if (there) {
                ::close(fd);
                ::shm_unlink(item.name.c_str());
            }
        }
        EXPECT_EQ(there, item.unmarked);
    }
    std::filesystem::remove_all(folder);
}
