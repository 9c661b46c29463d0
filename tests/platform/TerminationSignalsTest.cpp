#include "platform/core/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <poll.h>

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
