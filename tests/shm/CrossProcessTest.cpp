// The channel between two real processes: the peer program plays the child.
#include "common/Utils/PcmBlock.h"
#include "common/Utils/ProgressChannel.h"
#include "common/Utils/SharedMemory.h"

#include "ShmTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>

using shmtest::Narrow;
using Utils::CSharedMemory;

namespace {
// One poll of the parent: the 0 ms test of the write event, then the record.
constexpr DWORD kPollMs = 110;
} // namespace

// The parent offers a sound, the peer answers with records over the channel, and its output is
// compared once it has exited. The child's whole run is driven from the polling callback below,
// which gives back the input, reads the records and acknowledges the last one.
TEST(CrossProcess, EditRunExchangesSoundAndProgress)
{
    const std::wstring channelName = shmtest::UniqueName("ch");
    const std::wstring inputName = channelName + L"_i1.wav";
    const std::wstring outputName = channelName + L"_o1.wav";
    CSharedMemory channel;
    ASSERT_TRUE(Utils::ProgressChannel::Create(channel, channelName.c_str()));
    // An empty text does not scan as a record, so a read that comes before the child's first
    // record is ignored.
    channel.GetData()[0] = 0;

    // The input arrives in two segments, as a wrapped ring would give it.
    std::vector<unsigned char> pcm(40000);
    // The pattern runs through all 256 byte values before it repeats (5, 18, 31, ...), so a
    // segment that is lost or put in the wrong place shows up in the final comparison.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<unsigned char>(i * 13 + 5);
    // Held by pointer so that the callback can drop the block in the middle of the run. It has to
    // stay open until the child signals its read event, because closing the creator removes the
    // names the child opens it by.
    auto input = std::make_unique<CSharedMemory>();
    // The cut at 12345 falls inside a frame: frames are 4 bytes here, and 12345 = 3086 * 4 + 1.
    // The segments must therefore be joined as plain bytes.
    ASSERT_TRUE(Utils::PcmBlock::Create(*input, inputName.c_str(), {2, 48000, 16}, pcm.data(), 12345,
                                        pcm.data() + 12345, pcm.size() - 12345));

    // This event is the acknowledgement of the final record. It must be unset before the child
    // starts, or the child could go on before the output has been opened.
    channel.GetReadEvent().Reset();
    const int commands = 3;
    const pid_t pid = shmtest::SpawnPeer(
        {"edit", Narrow(channelName), std::to_string(commands), Narrow(inputName), Narrow(outputName)});
    ASSERT_GT(pid, 0);

    CSharedMemory output;
    bool finalSeen = false, inputReleased = false;
    int lastIndex = -1;
    const int exitCode = shmtest::PollUntilExit(pid, std::chrono::milliseconds(kPollMs / 10), [&] {
        // Once the block is dropped the pointer is null, so later polls skip this test.
        if (input && input->GetReadEvent().Test()) {
            input.reset();
            inputReleased = true;
        }
        // A successful test consumes the signal. A newer record overwrites an unread one in the
        // channel, so the parent may miss some, and nothing below demands that every index is
        // seen.
        if (!channel.GetWriteEvent().Test())
            return;
        Utils::EditProgressRecord record;
        if (!Utils::EditProgressRecord::Read(channel, record))
            return;
        EXPECT_EQ(record.count, commands);
        // Equal indexes are allowed because one command may report more than once, with percent -1
        // and then 50.
        EXPECT_GE(record.index, lastIndex) << "records come in order";
        lastIndex = record.index;
        if (record.IsFinal()) {
            EXPECT_EQ(record.word, "$");
            finalSeen = true;
            // The output must be opened before the acknowledgement: the child may end right after
            // it, and the names of its block go with it.
            EXPECT_TRUE(output.Open(outputName.c_str(), true));
            channel.GetReadEvent().Set(); // releases the child
        } else {
            EXPECT_EQ(record.word, "cmd" + std::to_string(record.index));
            EXPECT_TRUE(record.percent == -1 || record.percent == 50);
        }
    });
    ASSERT_EQ(exitCode, 0);
    EXPECT_TRUE(finalSeen);
    EXPECT_TRUE(inputReleased);

    // The child has ended; its block lives on in the parent's handle.
    CSharedMemory::Lock lock(output);
    Utils::PcmBlockHeader header{};
    const unsigned char* bytes = nullptr;
    std::uint32_t n = 0;
    ASSERT_TRUE(Utils::PcmBlock::Read(output, header, bytes, n));
    EXPECT_EQ(int(header.channels), 2);
    EXPECT_EQ(std::uint32_t(header.samplesPerSec), 48000u);
    EXPECT_EQ(int(header.bitsPerSample), 16);
    ASSERT_EQ(n, pcm.size());
    // The peer returns each byte inverted, so 5 comes back as 250. An unprocessed copy of the
    // input would fail here.
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(bytes[i], static_cast<unsigned char>(~pcm[i])) << i;
}

TEST(CrossProcess, ChildWithoutChannelStillWorks)
{
    const std::wstring base = shmtest::UniqueName("noch");
    const unsigned char pcm[4] = {1, 2, 3, 4};
    CSharedMemory input;
    ASSERT_TRUE(Utils::PcmBlock::Create(input, (base + L"_i1.wav").c_str(), {1, 8000, 8}, pcm, 4));
    // No block was created under the base name, so the peer finds no channel to open and has
    // nobody to report to.
    const pid_t pid = shmtest::SpawnPeer({"edit", Narrow(base), "2", Narrow(base + L"_i1.wav"), "unused"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(shmtest::WaitExit(pid), 0);
    // The event stays set until it is tested, so it can be checked after the exit. It shows that
    // the input is released even without a channel.
    EXPECT_TRUE(input.GetReadEvent().Test());
}

TEST(CrossProcess, ConverterOutputWithGrowthAndZeroTail)
{
    struct Case {
        std::uint32_t expected, decoded;
    };
    // Fewer bytes than expected leave a zero tail; more make the block grow.
    for (const Case c : {Case{100000, 60000}, Case{10000, 300000}, Case{0, 0}}) {
        SCOPED_TRACE(std::to_string(c.expected) + " " + std::to_string(c.decoded));
        const std::wstring channelName = shmtest::UniqueName("mp3");
        const std::wstring outputName = channelName + L".wav";
        CSharedMemory channel;
        ASSERT_TRUE(Utils::ProgressChannel::Create(channel, channelName.c_str()));
        channel.GetReadEvent().Reset();
        const pid_t pid = shmtest::SpawnPeer({"convert", Narrow(channelName), Narrow(outputName),
                                              std::to_string(c.expected), std::to_string(c.decoded)});
        ASSERT_GT(pid, 0);
        CSharedMemory output;
        int lastPercent = -1;
        const int exitCode = shmtest::PollUntilExit(pid, std::chrono::milliseconds(5), [&] {
            if (!channel.GetWriteEvent().Test())
                return;
            Utils::ConvertProgressRecord record;
            if (!Utils::ConvertProgressRecord::Read(channel, record))
                return;
            EXPECT_GE(record.percent, lastPercent);
            lastPercent = record.percent;
            if (record.done != 0) {
                EXPECT_EQ(record.percent, 100);
                // A final record may be seen in more than one poll; the output is opened only for
                // the first.
                if (output.GetData() == nullptr) {
                    EXPECT_TRUE(output.Open(outputName.c_str(), true));
                }
                channel.GetReadEvent().Set();
            }
        });
        ASSERT_EQ(exitCode, 0);
        ASSERT_NE(output.GetData(), nullptr) << "the final record arrived";

        CSharedMemory::Lock lock(output);
        Utils::PcmBlockHeader header{};
        const unsigned char* bytes = nullptr;
        std::uint32_t n = 0;
        ASSERT_TRUE(Utils::PcmBlock::Read(output, header, bytes, n));
        ASSERT_EQ(n, std::max(c.expected, c.decoded));
        for (std::uint32_t i = 0; i < n; ++i) {
            // Decoded bytes run from 1 to 251 and are never 0, so a zero can only belong to the
            // tail. With 100000 expected and 60000 decoded, bytes 60000 to 99999 must be zero.
            const unsigned char want = i < c.decoded ? static_cast<unsigned char>(i % 251 + 1) : 0;
            ASSERT_EQ(bytes[i], want) << i;
        }
    }
}

TEST(CrossProcess, KilledHolderNeitherHangsTheParentNorKeepsTheMutex)
{
    const std::wstring name = shmtest::UniqueName("kill");
    CSharedMemory block;
    ASSERT_TRUE(block.Create(name.c_str(), 64, 0, true));
    const pid_t pid = shmtest::SpawnPeer({"hold", Narrow(name)});
    ASSERT_GT(pid, 0);
    // Without this wait the kill could come before the peer owns the mutex, and nothing would be
    // abandoned.
    ASSERT_EQ(block.GetWriteEvent().Wait(20000), WAIT_OBJECT_0) << "the peer took the lock";
    EXPECT_EQ(block.GetMutex().Wait(50), WAIT_TIMEOUT) << "held by the peer";
    shmtest::Kill(pid);

    {
        CSharedMemory::Lock lock(block); // must return
        // The lock reports false, yet the thread does own the mutex now, and the end of the scope
        // has to release it.
        EXPECT_FALSE(lock.IsLocked()) << "an abandoned mutex is not a clean lock";
        EXPECT_STREQ(reinterpret_cast<const char*>(block.GetData()), "held");
    }
    // The scope gave the mutex back: another thread takes it at once, and
    // later locks are clean again.
    DWORD r = WAIT_FAILED;
    // The mutex can be taken again by the thread that owns it, so a wait on this thread would
    // succeed even if the scope had released nothing.
    std::thread([&] {
        r = block.GetMutex().Wait(0);
        block.GetMutex().Release();
    }).join();
    EXPECT_EQ(r, WAIT_OBJECT_0);
    CSharedMemory::Lock again(block);
    EXPECT_TRUE(again.IsLocked());
}

TEST(CrossProcess, StaleNamesOfADeadCreatorAreTakenOver)
{
    const std::wstring name = shmtest::UniqueName("stale");
    const pid_t pid = shmtest::SpawnPeer({"create", Narrow(name)});
    ASSERT_GT(pid, 0);
    CSharedMemory peerBlock;
    // Opening is retried until the peer has created the block, and given up if the peer ends
    // first.
    ASSERT_TRUE(shmtest::PollWhileRunning(pid, [&] { return peerBlock.Open(name.c_str(), false); }));
    // The block exists before the peer has written into it.
    ASSERT_TRUE(shmtest::PollWhileRunning(
        pid, [&] { return std::strcmp(reinterpret_cast<const char*>(peerBlock.GetData()), "peer") == 0; }));

    // While the creator lives, its names are not ours to take.
    CSharedMemory mine;
    EXPECT_FALSE(mine.Create(name.c_str(), 128, 0, true));
    mine.Close();
    EXPECT_STREQ(reinterpret_cast<const char*>(peerBlock.GetData()), "peer");

    // A crash leaves the names behind; the next run takes them over.
    shmtest::Kill(pid);
    // The old block is still open in peerBlock, but that does not stop the takeover: what counts
    // is whether the creator lives, not who else has the block open.
    ASSERT_TRUE(mine.Create(name.c_str(), 128, 0, true));
    EXPECT_EQ(mine.GetData()[0], 0) << "a fresh block";
    EXPECT_STREQ(reinterpret_cast<const char*>(peerBlock.GetData()), "peer") << "the old view is untouched";
    mine.Close();
    CSharedMemory probe;
    EXPECT_FALSE(probe.Open(name.c_str(), false)) << "names cleaned up";
}

TEST(CrossProcess, WaitOnAnEventWhoseCreatorDiedEnds)
{
    const std::wstring name = shmtest::UniqueName("orphan");
    // Nobody sets the read event in this test, so only the creator's death can end the waiter's
    // wait.
    const pid_t creator = shmtest::SpawnPeer({"create", Narrow(name)});
    ASSERT_GT(creator, 0);
    CSharedMemory probe;
    // The block must exist before the waiter is started, so that it has something to open.
    ASSERT_TRUE(shmtest::PollWhileRunning(creator, [&] { return probe.Open(name.c_str(), false); }));

    // The creator may die only once the waiter holds the block: from then on
    // its wait, begun or not, ends as abandoned.
    const pid_t waiter = shmtest::SpawnPeer({"wait-read", Narrow(name)});
    ASSERT_GT(waiter, 0);
    EXPECT_TRUE(shmtest::PollWhileRunning(
        waiter, [&] { return std::strcmp(reinterpret_cast<const char*>(probe.GetData()), "waiting") == 0; }));
    probe.Close();
    shmtest::Kill(creator);
    EXPECT_EQ(shmtest::WaitExit(waiter), 3) << "the endless wait ended as abandoned";
    CSharedMemory takeOver; // leaves no names behind
    EXPECT_TRUE(takeOver.Create(name.c_str(), 16, 0, true));
}
