// Saving over an existing file: a write that fails or is cancelled must
// leave the old file as it was.
#include "common/SoundData/RecordData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Progress counts first and compares afterwards: call 1 gives 1 < 2 and lets the save go on, call
// 2 gives 2 < 2 and cancels it. The source must therefore be long enough for a second report.
struct StopAfter : GenericUtility::CProgressListener {
    void BeginStep(std::int64_t) override {}
    bool Progress(std::int64_t) override { return ++calls < 2; }
    void EndStep() override {}
    int calls = 0;
};

std::string ReadAll(const std::string& path)
{
    // Read in binary, so the comparison is byte for byte; a file that cannot be opened comes back
    // as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SaveOverExistingFile, CancelledWriteKeepsTheOldFile)
{
    std::string folder = ::testing::TempDir();
    if (folder.back() != '/')
        folder += '/';
    // The process id in both names keeps test processes running at the same time out of each
    // other's files.
    const std::string source = folder + "childtools_save_src_" + std::to_string(::getpid()) + ".wav";
    const std::string target = folder + "childtools_save_dst_" + std::to_string(::getpid()) + ".wav";
    {
        // A mono 16-bit file of 200000 frames: several listener blocks.
        std::ofstream out(source, std::ios::binary);
        const std::uint32_t bytes = 400000;
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, plus the samples.
        u32(36 + bytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        // Bytes per second: 8000 frames of 2 bytes each.
        u32(16000);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(bytes);
        for (std::uint32_t i = 0; i < bytes / 2; ++i)
            u16(static_cast<std::uint16_t>(i * 7));
    }
    // The temporary stream is closed at the end of this statement, so the old text is in the file
    // before the save starts.
    std::ofstream(target, std::ios::binary) << "the old file";

    SoundData::CRecordDataEx list;
    const std::int64_t index = list.AddFromWaveFile(source, false, nullptr);
    ASSERT_GT(index, 0);
    list.Select(static_cast<std::size_t>(index));
    StopAfter stop;
    EXPECT_FALSE(list.SaveCurrent(target, false, &stop));
    EXPECT_EQ(ReadAll(target), "the old file");
    // The same list saves again without a listener, which shows that the cancelled attempt blocks
    // neither the record nor the target.
    EXPECT_TRUE(list.SaveCurrent(target, false, nullptr));
    EXPECT_GT(ReadAll(target).size(), 400000u); // the header may hold more fields than the source's
    unlink(source.c_str());
    unlink(target.c_str());
}

} // namespace
