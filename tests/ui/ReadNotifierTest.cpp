// Descriptors watched from the message loop, and the start of the
// application on a display that cannot be opened.
#include "platform/ui/ReadNotifier.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using platform::ui::CReadNotifier;

namespace {

class ReadNotifier : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::EnsureApplication();
        ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    }
    void TearDown() override
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Send() const
    {
        const char byte = 1;
        ASSERT_EQ(::write(fds[1], &byte, 1), 1);
    }
    void Drain() const
    {
        char bytes[16];
        while (::read(fds[0], bytes, sizeof bytes) > 0) {
        }
    }

    int fds[2] = {-1, -1};
};

} // namespace

// Data left unread calls back again; a later call runs once the callback
// has returned.
TEST_F(ReadNotifier, CallsBackUntilTheDataIsReadAndRunsLaterCallsAfterwards)
{
    std::vector<std::string> events;
    std::unique_ptr<CReadNotifier> notifier;
    notifier = std::make_unique<CReadNotifier>(fds[0], [&] {
        events.push_back("readable");
        if (events.size() < 2)
            return;
        Drain();
        notifier->CallLater([&] { events.push_back("later"); });
        events.push_back("returned");
    });
    Send();
    ASSERT_TRUE(platform::ui::PumpUntil([&] { return events.size() >= 4; }, 10000));
    platform::ui::PumpEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"readable", "readable", "returned", "later"}));
}

TEST_F(ReadNotifier, LaterCallsGoWithTheNotifier)
{
    bool called = false;
    auto notifier = std::make_unique<CReadNotifier>(fds[0], [] {});
    notifier->CallLater([&] { called = true; });
    notifier.reset();
    platform::ui::PumpEvents();
    EXPECT_FALSE(called);
}

TEST_F(ReadNotifier, APausedNotifierWatchesAgainByItself)
{
    int calls = 0;
    std::unique_ptr<CReadNotifier> notifier;
    notifier = std::make_unique<CReadNotifier>(fds[0], [&] {
        if (++calls == 1)
            notifier->PauseFor(20); // the data stays
        else
            Drain();
    });
    Send();
    ASSERT_TRUE(platform::ui::PumpUntil([&] { return calls >= 2; }, 10000));
}

namespace {

void SayWhy(const char* reason) { std::fprintf(stderr, "start failed: %s\n", reason); }

} // namespace

// Qt would abort (a core dump); the program says why and ends with 1.
TEST(ApplicationStart, ADisplayThatCannotBeOpenedEndsTheProgramWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("QT_QPA_PLATFORM", "no-such-platform", 1);
            platform::ui::EnsureApplicationOrExit(SayWhy);
        },
        testing::ExitedWithCode(1), "start failed: .+");
}
