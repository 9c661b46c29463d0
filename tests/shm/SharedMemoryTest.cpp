// Blocks, records and the sound block within one process.
#include "common/Utils/SharedMemory.h"
#include "common/Utils/PcmBlock.h"
#include "common/Utils/ProgressChannel.h"

#include "ShmTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/resource.h>

using Utils::CSharedMemory;

TEST(JoinObjectName, CutsAtTheBufferEnd)
{
    struct Case {
        std::wstring base, suffix;
        std::size_t length;
        std::wstring expected;
    };
    const std::wstring long259(259, L'n');
    const Case cases[] = {
        {L"N", L"$Mutex", 260, L"N$Mutex"},
        {long259, L"$Mutex", 260, long259},
        {std::wstring(255, L'n'), L"$Mutex", 260, std::wstring(255, L'n') + L"$Mut"},
        {L"abc", L"def", 4, L"abc"},
        {L"abc", L"", 1, L""},
    };
    for (const auto& c : cases) {
        std::vector<wchar_t> buffer(c.length, L'?');
        Utils::JoinObjectName(buffer.data(), c.length, c.base.c_str(), c.suffix.c_str());
        EXPECT_EQ(std::wstring(buffer.data()), c.expected) << c.length;
    }
}

TEST(FileMapping, MappingSizeRule)
{
    ASSERT_EQ(platform::PageSize(), 4096u) << "the table assumes 4096-byte pages";
    struct Case {
        std::uint64_t size, extra, bytes;
    };
    const Case cases[] = {
        {2048, 0, 4096},       {4092, 0, 4096},
        {4093, 0, 8192},       {0, 0, 4096},
        {4000, 4096, 8192},    {0xFFFFEFFCull, 0, 0xFFFFF000ull},
        {0xFFFFEFFDull, 0, 0}, {0xFFFFFFFFull, 0xFFFFFFFFull, 0}, // would wrap in 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::CFileMapping::MappingBytes(c.size, c.extra), c.bytes) << c.size << " + " << c.extra;

    // Spare room near the limit shrinks so that the data itself still fits:
    // a block of nearly 4 GiB must not fail for the sake of its growth room.
    const Case fitted[] = {
        {1000, 4096, 4096},                           // far from the limit: kept
        {0xFFFF0000ull, 0xFFFF0000ull / 128, 0xEFFC}, // shrunk to what is left below the limit
        {0xFFFFEFFCull, 4096, 0},                     // no room left at all
        {0xFFFFEFFDull, 4096, 0},                     // the data alone does not fit
    };
    for (const auto& c : fitted) {
        const std::uint64_t extra = Utils::CFileMapping::FitExtraRoom(c.size, c.extra);
        EXPECT_EQ(extra, c.bytes) << c.size;
        if (c.size <= 0xFFFFEFFCull) {
            EXPECT_NE(Utils::CFileMapping::MappingBytes(c.size, extra), 0u) << c.size;
        }
    }

    const std::wstring name = shmtest::UniqueName("cap");
    CSharedMemory block;
    ASSERT_TRUE(block.Create(name.c_str(), 2048, 0, true));
    EXPECT_EQ(block.GetSize(), 2048u);
    EXPECT_EQ(block.GetCapacity(), 4092u);
    CSharedMemory tooBig;
    EXPECT_FALSE(tooBig.Create(shmtest::UniqueName("big").c_str(), 0xFFFFFFF0u, 0, true));
    EXPECT_EQ(tooBig.GetData(), nullptr);
}

TEST(SharedMemory, CreateOpenAndClose)
{
    const std::wstring name = shmtest::UniqueName("blk");
    CSharedMemory creator;
    ASSERT_TRUE(creator.Create(name.c_str(), 100, 0, true));
    ASSERT_NE(creator.GetData(), nullptr);
    std::memcpy(creator.GetData(), "hello", 6);

    CSharedMemory opener;
    ASSERT_TRUE(opener.Open(name.c_str(), false));
    EXPECT_EQ(opener.GetSize(), 100u);
    EXPECT_EQ(opener.GetCapacity(), 0u);
    EXPECT_FALSE(opener.IsWritable());
    EXPECT_STREQ(reinterpret_cast<const char*>(opener.GetData()), "hello");
    creator.GetWriteEvent().Set();
    EXPECT_TRUE(opener.GetWriteEvent().Test());
    EXPECT_FALSE(creator.GetWriteEvent().Test());

    creator.Close();
    EXPECT_EQ(creator.GetData(), nullptr);
    EXPECT_TRUE(creator.IsWritable());
    EXPECT_TRUE(creator.GetName().empty());
    // The opener keeps its view; the names are gone for newcomers.
    EXPECT_STREQ(reinterpret_cast<const char*>(opener.GetData()), "hello");
    CSharedMemory late;
    EXPECT_FALSE(late.Open(name.c_str(), false));
    EXPECT_EQ(late.GetData(), nullptr);
    EXPECT_TRUE(late.GetMutex().IsNull()) << "a failed open holds nothing";
}

// One rule for every program: a block name is not empty and holds no "/".
// Objects under such names are planted through the object layer below (which
// would escape them), so a refusal is the rule's and not a missing object's.
TEST(SharedMemory, NamesThatAreNoBlockNamesAreRefused)
{
    const std::wstring unique = shmtest::UniqueName("nm");
    struct Case {
        std::wstring name;
        bool valid;
    } cases[] = {
        {L"", false},           {L"a/b" + unique, false}, {L"/" + unique, false},
        {unique + L"/", false}, {unique, true},           {unique + L"$x.y-z", true},
    };
    for (const Case& c : cases) {
        const std::string what = shmtest::Narrow(c.name);
        EXPECT_EQ(Utils::IsBlockName(c.name), c.valid) << what;
        CSharedMemory block;
        EXPECT_EQ(block.Create(c.name.c_str(), 64, 0, true), c.valid) << what;
        EXPECT_EQ(block.GetMutex().IsNull(), !c.valid) << what << ": a refused name makes nothing";
        block.Close();

        platform::SharedMapping mapping;
        platform::SharedMutex mutex;
        platform::SharedEvent writeEvent, readEvent;
        ASSERT_EQ(mapping.Create(c.name, 4096, 64, true), platform::CreateResult::Created) << what;
        ASSERT_EQ(mutex.Create(c.name + L"$Mutex"), platform::CreateResult::Created) << what;
        ASSERT_EQ(writeEvent.Create(c.name + L"$WriteEvent"), platform::CreateResult::Created) << what;
        ASSERT_EQ(readEvent.Create(c.name + L"$ReadEvent"), platform::CreateResult::Created) << what;
        CSharedMemory opener;
        EXPECT_EQ(opener.Open(c.name.c_str(), false), c.valid) << what;
        Utils::CFileMapping view;
        EXPECT_EQ(view.Open(c.name.c_str(), false), c.valid) << what;
    }
}

TEST(SharedMemory, CreateFailsWhenAnyObjectExistsAndLeavesItAlone)
{
    for (const wchar_t* suffix : {L"", L"$Mutex", L"$WriteEvent", L"$ReadEvent"}) {
        const std::wstring name = shmtest::UniqueName("dup");
        const std::wstring taken = name + suffix;
        Utils::CEventHandle squatter; // any live object of that name
        ASSERT_TRUE(squatter.Create(taken.c_str()));
        squatter.Set();

        CSharedMemory block;
        EXPECT_FALSE(block.Create(name.c_str(), 64, 0, true)) << shmtest::Narrow(taken);
        block.Close();

        Utils::CEventHandle again;
        ASSERT_TRUE(again.Open(taken.c_str())) << "the existing object is kept";
        EXPECT_TRUE(again.Test()) << "and its state untouched";
        // What the failed Create made is gone with its Close.
        CSharedMemory probe;
        EXPECT_FALSE(probe.Open(name.c_str(), false));
        Utils::CMutexHandle mutex;
        if (std::wstring(suffix) != L"$Mutex") {
            EXPECT_FALSE(mutex.Open((name + L"$Mutex").c_str()));
        }
    }
}

TEST(SharedMemory, PeerSizeWordIsNotTrustedBeyondTheMapping)
{
    const std::wstring name = shmtest::UniqueName("sw");
    CSharedMemory creator;
    ASSERT_TRUE(creator.Create(name.c_str(), 16, 0, true));
    EXPECT_FALSE(creator.WriteSizeWord(4093)) << "beyond the mapping";
    ASSERT_TRUE(creator.WriteSizeWord(4092));

    CSharedMemory reader;
    ASSERT_TRUE(reader.Open(name.c_str(), true));
    EXPECT_EQ(reader.GetSize(), 4092u);

    // A peer that writes a size word larger than the data area: by one byte,
    // by the size word's own 4 bytes (the whole mapping), and far beyond.
    for (const std::uint32_t lie : {4093u, 4096u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(lie);
        std::memcpy(creator.GetData() - 4, &lie, 4);
        std::uint32_t word = 0;
        EXPECT_FALSE(reader.ReadSizeWord(word));
        Utils::PcmBlockHeader header{};
        const unsigned char* pcm = nullptr;
        std::uint32_t n = 0;
        EXPECT_FALSE(Utils::PcmBlock::Read(reader, header, pcm, n));
        Utils::EditProgressRecord record;
        EXPECT_FALSE(Utils::EditProgressRecord::Read(reader, record));
        EXPECT_FALSE(Utils::EditProgressRecord::Write(reader, 1, 0, -1, "x"));
    }
    CSharedMemory late;
    EXPECT_FALSE(late.Open(name.c_str(), false));
}

TEST(SharedMemory, GrowKeepsTheBytesAndFollowsTheGrowthRule)
{
    const std::wstring name = shmtest::UniqueName("grow");
    CSharedMemory block;
    ASSERT_TRUE(block.Create(name.c_str(), 1000, 0, true));
    for (int i = 0; i < 1000; ++i)
        block.GetData()[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(block.Grow(3000)) << "fits the capacity";
    EXPECT_EQ(block.GetCapacity(), 4092u);
    EXPECT_EQ(block.GetSize(), 3000u);

    // 1 000 000 does not fit: the new mapping holds it plus max(page, 3000 / 128).
    ASSERT_TRUE(block.Grow(1000000));
    EXPECT_EQ(block.GetCapacity() + 4, Utils::CFileMapping::MappingBytes(1000000, 4096));
    std::uint32_t word = 0;
    ASSERT_TRUE(block.ReadSizeWord(word));
    EXPECT_EQ(word, 1000000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(block.GetData()[i], static_cast<unsigned char>(i * 7));
    block.GetData()[999999] = 1; // mapped and writable

    // A process that opened the block cannot grow it.
    CSharedMemory opener;
    ASSERT_TRUE(opener.Open(name.c_str(), true));
    EXPECT_EQ(opener.GetSize(), 1000000u);
    EXPECT_FALSE(opener.Grow(2000000));
}

TEST(PcmBlock, ByteLayout)
{
    const std::wstring name = shmtest::UniqueName("pcm");
    const unsigned char frames[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CSharedMemory block;
    // Two segments are written one after the other.
    ASSERT_TRUE(Utils::PcmBlock::Create(block, name.c_str(), {2, 44100, 16}, frames, 10, frames + 10, 6));
    const unsigned char expected[] = {0x18, 0, 0, 0, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0x00};
    EXPECT_EQ(std::memcmp(block.GetData() - 4, expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(block.GetData() + 8, frames, 16), 0);
    EXPECT_FALSE(block.GetWriteEvent().Test()) << "writing sets no event";

    CSharedMemory reader;
    ASSERT_TRUE(reader.Open(name.c_str(), false));
    Utils::PcmBlockHeader header{};
    const unsigned char* pcm = nullptr;
    std::uint32_t n = 0;
    {
        CSharedMemory::Lock lock(reader);
        EXPECT_TRUE(lock.IsLocked());
        ASSERT_TRUE(Utils::PcmBlock::Read(reader, header, pcm, n));
    }
    EXPECT_EQ(int(header.channels), 2);
    EXPECT_EQ(std::uint32_t(header.samplesPerSec), 44100u);
    EXPECT_EQ(int(header.bitsPerSample), 16);
    EXPECT_EQ(n, 16u);

    // Size word 8: a sound of no frames; 7: refused.
    ASSERT_TRUE(block.WriteSizeWord(8));
    ASSERT_TRUE(Utils::PcmBlock::Read(reader, header, pcm, n));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(block.WriteSizeWord(7));
    EXPECT_FALSE(Utils::PcmBlock::Read(reader, header, pcm, n));

    std::uint32_t word = 0;
    EXPECT_TRUE(Utils::PcmBlock::SizeWordFor(0xFFFFFFF7ull, word));
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_FALSE(Utils::PcmBlock::SizeWordFor(0xFFFFFFF8ull, word));
    CSharedMemory huge;
    EXPECT_FALSE(
        Utils::PcmBlock::Create(huge, shmtest::UniqueName("huge").c_str(), {1, 8000, 8}, frames, 0xFFFFFFF8ull));
}

TEST(PcmBlock, CopyOutKeepsEveryByte)
{
    // Long sounds are copied in two halves at once: sizes around the point
    // where that starts, odd ones included, must come out byte for byte.
    std::vector<unsigned char> pcm((16u << 20) + 4097);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    for (const std::uint32_t n : {0u, 5u, (16u << 20) - 1, 16u << 20, (16u << 20) + 4097}) {
        fast_stl::fast_vector<unsigned char> out(3, 0xEE);
        Utils::PcmBlock::CopyPcm(pcm.data(), n, out);
        ASSERT_EQ(out.size(), n);
        EXPECT_EQ(out.capacity(), n) << "exactly the bytes";
        EXPECT_TRUE(n == 0 || std::memcmp(out.data(), pcm.data(), n) == 0) << n;
    }
}

TEST(ProgressRecords, EditRecordLayoutAndPercentRewrite)
{
    const std::wstring name = shmtest::UniqueName("edit");
    CSharedMemory channel;
    ASSERT_TRUE(Utils::ProgressChannel::Create(channel, name.c_str()));
    EXPECT_EQ(channel.GetSize(), 2048u);

    ASSERT_TRUE(Utils::EditProgressRecord::Write(channel, 3, 1, -1, "Normalize"));
    const char* text = reinterpret_cast<const char*>(channel.GetData());
    EXPECT_STREQ(text, "              3               1              -1 Normalize");
    EXPECT_TRUE(channel.GetWriteEvent().Test());

    ASSERT_TRUE(Utils::EditProgressRecord::WritePercent(channel, 42));
    EXPECT_STREQ(text, "              3               1              42 Normalize");
    EXPECT_TRUE(channel.GetWriteEvent().Test());
    Utils::EditProgressRecord record;
    ASSERT_TRUE(Utils::EditProgressRecord::Read(channel, record));
    EXPECT_EQ(record.count, 3);
    EXPECT_EQ(record.index, 1);
    EXPECT_EQ(record.percent, 42);
    EXPECT_EQ(record.word, "Normalize");
    EXPECT_FALSE(record.IsFinal());

    ASSERT_TRUE(Utils::EditProgressRecord::WriteFinal(channel, 3));
    ASSERT_TRUE(Utils::EditProgressRecord::Read(channel, record));
    EXPECT_TRUE(record.IsFinal());
    EXPECT_EQ(record.percent, -1);
    EXPECT_EQ(record.word, "$");

    // A record that does not scan completely is ignored; a cleared channel too.
    std::memcpy(channel.GetData(), "1 2 3", 6);
    EXPECT_FALSE(Utils::EditProgressRecord::Read(channel, record));
    channel.GetData()[0] = 0;
    EXPECT_FALSE(Utils::EditProgressRecord::Read(channel, record));
    // A word longer than 255 characters is read up to 255.
    ASSERT_TRUE(Utils::EditProgressRecord::Write(channel, 1, 0, 5, std::string(400, 'w')));
    ASSERT_TRUE(Utils::EditProgressRecord::Read(channel, record));
    EXPECT_EQ(record.word.size(), 255u);
}

// The child's wait for the acknowledgement: it goes on through any number of
// polls, ends with the read event, and ends unacknowledged once the channel's
// creator has gone. (The parent half of the rule is platform::ParentProcess.)
TEST(ProgressChannelWait, EndsWithTheAcknowledgementOrWithTheCreator)
{
    const platform::ParentProcess parent;
    CSharedMemory none;
    EXPECT_TRUE(Utils::ProgressChannel::WaitForReader(none, parent, 1)) << "no channel: nobody to wait for";

    const std::wstring name = shmtest::UniqueName("ack");
    CSharedMemory creator, child;
    ASSERT_TRUE(Utils::ProgressChannel::Create(creator, name.c_str()));
    ASSERT_TRUE(child.Open(name.c_str(), true));
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a few polls of 1 ms first
        creator.GetReadEvent().Set();
    });
    EXPECT_TRUE(Utils::ProgressChannel::WaitForReader(child, parent, 1));
    reader.join();
    EXPECT_FALSE(child.GetReadEvent().Test()) << "the acknowledgement is consumed";

    creator.Close();
    EXPECT_FALSE(Utils::ProgressChannel::WaitForReader(child, parent, 1));
}

TEST(ProgressRecords, RecordsAreCutToTheSizeWord)
{
    const std::wstring name = shmtest::UniqueName("cut");
    CSharedMemory channel;
    ASSERT_TRUE(channel.Create(name.c_str(), 20, 0, true));
    std::memset(channel.GetData(), 'x', 64);
    ASSERT_TRUE(Utils::EditProgressRecord::Write(channel, 1, 0, -1, "word"));
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(channel.GetData())), 19u);
    EXPECT_EQ(channel.GetData()[20], 'x') << "nothing written past the size word";
    EXPECT_FALSE(Utils::EditProgressRecord::WritePercent(channel, 5)) << "no percent field in 20 bytes";

    // A peer that left no terminator within the size word.
    std::memset(channel.GetData(), '7', 64);
    Utils::ConvertProgressRecord convert;
    EXPECT_FALSE(Utils::ConvertProgressRecord::Read(channel, convert));
}

TEST(ProgressRecords, ConvertRecords)
{
    const std::wstring name = shmtest::UniqueName("conv");
    CSharedMemory channel;
    ASSERT_TRUE(Utils::ProgressChannel::Create(channel, name.c_str()));
    Utils::ConvertProgressRecord record;
    ASSERT_TRUE(Utils::ConvertProgressRecord::WritePercent(channel, 37));
    EXPECT_STREQ(reinterpret_cast<const char*>(channel.GetData()), "0 37");
    ASSERT_TRUE(Utils::ConvertProgressRecord::Read(channel, record));
    EXPECT_EQ(record.done, 0);
    EXPECT_EQ(record.percent, 37);
    ASSERT_TRUE(Utils::ConvertProgressRecord::WriteFinal(channel));
    EXPECT_STREQ(reinterpret_cast<const char*>(channel.GetData()), "1 100");
    ASSERT_TRUE(Utils::ConvertProgressRecord::Read(channel, record));
    EXPECT_EQ(record.done, 1);
    EXPECT_EQ(record.percent, 100);
}

TEST(SharedMemoryLock, CloseReleasesEveryOwnershipOfTheThread)
{
    const std::wstring name = shmtest::UniqueName("rel");
    CSharedMemory block, other;
    ASSERT_TRUE(block.Create(name.c_str(), 16, 0, true));
    ASSERT_TRUE(other.Open(name.c_str(), true));
    ASSERT_EQ(block.GetMutex().Wait(INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(block.GetMutex().Wait(INFINITE), WAIT_OBJECT_0);
    block.Close();
    DWORD r = WAIT_FAILED;
    std::thread([&] {
        r = other.GetMutex().Wait(1000);
        other.GetMutex().Release();
    }).join();
    EXPECT_EQ(r, WAIT_OBJECT_0);

    CSharedMemory closed;
    CSharedMemory::Lock lock(closed);
    EXPECT_FALSE(lock.IsLocked()) << "no mutex, no lock";
    EXPECT_FALSE(closed.GetWriteEvent().Set());
}

TEST(SharedMemory, SpaceThatCannotBeReservedIsAnErrorNotAFault)
{
    // A child whose file size limit is 1 MiB cannot reserve an 8 MiB block:
    // Create must fail cleanly (no signal later), and Close leaves no names.
    const std::wstring name = shmtest::UniqueName("full");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        CSharedMemory block;
        const bool made = block.Create(name.c_str(), 8 << 20, 0, true);
        const bool mapped = block.GetData() != nullptr;
        block.Close();
        CSharedMemory small;
        const bool smallMade = small.Create(name.c_str(), 1000, 0, true);
        small.Close();
        _exit(made ? 2 : mapped ? 3 : !smallMade ? 4 : 0);
    }
    EXPECT_EQ(shmtest::WaitExit(pid), 0);
    CSharedMemory probe;
    EXPECT_FALSE(probe.Open(name.c_str(), false)) << "nothing left behind";
}
