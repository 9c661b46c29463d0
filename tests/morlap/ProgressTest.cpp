// The progress object against a real channel created here in the parent's
// role: record layout, percent rewrites in place, and totals of 0.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "Morlap/ProgressImpl.h"
#include "common/Utils/ProgressChannel.h"
#include "common/Utils/SharedMemory.h"

namespace {

// Copies the text up to its terminating zero while the lock is held; the returned string is built
// before the lock's destructor runs.
std::string Record(Utils::CSharedMemory& channel)
{
    Utils::CSharedMemory::Lock lock(channel);
    return std::string(reinterpret_cast<const char*>(channel.GetData()));
}

class ProgressChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs side by side from meeting in one channel.
        name = "morlap_progress_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Creation comes first because OpenChannel fails for a name that no channel has.
        ASSERT_TRUE(Utils::ProgressChannel::Create(channel, std::wstring(name.begin(), name.end()).c_str()));
        ASSERT_TRUE(progress.OpenChannel(name));
    }
    std::string name;
    Utils::CSharedMemory channel;
    Morlap::CProgressImpl progress;
};

} // namespace

TEST_F(ProgressChannelTest, RecordThenPercentsInPlace)
{
    progress.WriteRecord(3, 1, "Scale");
    // Test also clears the event, so the check after Begin sees only newer signals.
    EXPECT_TRUE(channel.GetWriteEvent().Test());
    EXPECT_EQ(Record(channel), "              3               1              -1 Scale");

    progress.Begin(); // -1 again: nothing written
    EXPECT_FALSE(channel.GetWriteEvent().Test());
    progress.SetTotal(400);
    progress.SetPos(0);
    EXPECT_EQ(Record(channel), "              3               1               0 Scale");
    // 100 of 400 gives 25; the next step gives 101 * 100 / 400 = 25.25, which is still 25.
    progress.Step(100);
    progress.Step(1); // still 25: nothing written
    EXPECT_TRUE(channel.GetWriteEvent().Test());
    EXPECT_FALSE(channel.GetWriteEvent().Test());
    EXPECT_EQ(Record(channel), "              3               1              25 Scale");
    // End brings 100 although the position stands at 101 of 400.
    progress.End();
    Utils::EditProgressRecord r;
    ASSERT_TRUE(Utils::EditProgressRecord::Read(channel, r));
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.percent, 100);
    EXPECT_EQ(r.word, "Scale");

    // A new record puts the percent back to -1, so the 100 of the previous one does not linger.
    progress.WriteRecord(3, 2, "Write");
    EXPECT_EQ(Record(channel), "              3               2              -1 Write");
}

TEST_F(ProgressChannelTest, TotalOfZeroWritesNoPercent)
{
    progress.WriteRecord(1, 0, "Read");
    // Uses up the signal of WriteRecord, so the later check speaks for the three calls with zeros
    // alone.
    channel.GetWriteEvent().Test();
    progress.SetTotal(0);
    progress.SetPos(0);
    progress.Step(0);
    EXPECT_FALSE(channel.GetWriteEvent().Test());
    EXPECT_EQ(Record(channel), "              1               0              -1 Read");
    // End needs no total to write 100.
    progress.End();
    EXPECT_EQ(Record(channel), "              1               0             100 Read");
}

TEST(ProgressChannelNames, OnlyPlainNamesOpen)
{
    Morlap::CProgressImpl progress;
    // The last name has a plain form and is refused because no channel has it.
    for (const char* name : {"", "/dev/shm/x", "a/b", "no_such_channel_here"})
        EXPECT_FALSE(progress.OpenChannel(name)) << name;
    EXPECT_FALSE(progress.IsChannelOpen());
    progress.SetTotal(0);
    progress.SetPos(0); // closed channel: nothing happens
    progress.End();
}
