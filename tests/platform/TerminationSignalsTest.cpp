#include "platform/core/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>

#include <poll.h>

namespace {

bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

} // namespace

// raise() runs the handler before it returns, so each signal is in the pipe
// at once; the process lives on.
TEST(TerminationSignals, EachCaughtSignalWaitsInThePipeUntilTaken)
{
    platform::CTerminationSignals signals;
    ASSERT_GE(signals.Descriptor(), 0);
    EXPECT_FALSE(signals.Take());
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_EQ(::raise(s), 0);
        EXPECT_TRUE(Readable(signals.Descriptor())) << s;
        EXPECT_TRUE(signals.Take()) << s;
        EXPECT_FALSE(Readable(signals.Descriptor())) << s;
        EXPECT_FALSE(signals.Take()) << s;
    }
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(signals.Take()) << "two signals taken together";
    EXPECT_FALSE(signals.Take());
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
    EXPECT_TRUE(again.Take());
}
