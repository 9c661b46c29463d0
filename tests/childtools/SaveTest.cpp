// Saving over an existing file: a write that fails or is cancelled must
// leave the old file as it was.
#include "common/SoundData/RecordData.h"
#include "tests/support/WavData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

struct StopAfter : GenericUtility::CProgressListener {
    void BeginStep(std::int64_t) override {}
    bool Progress(std::int64_t) override { return ++calls < 2; }
    void EndStep() override {}
    int calls = 0;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SaveOverExistingFile, CancelledWriteKeepsTheOldFile)
{
    std::string folder = ::testing::TempDir();
    if (folder.back() != '/')
        folder += '/';
    const std::string source = folder + "childtools_save_src_" + std::to_string(::getpid()) + ".wav";
    const std::string target = folder + "childtools_save_dst_" + std::to_string(::getpid()) + ".wav";
    // 200000 frames: several blocks of the listener.
    ASSERT_TRUE(korvex_test::WriteSineWav(source, 1, 8000, 200000));
    std::ofstream(target, std::ios::binary) << "the old file";

    SoundData::CRecordDataEx list;
    const std::int64_t index = list.AddFromWaveFile(source, false, nullptr);
    ASSERT_GT(index, 0);
    list.Select(static_cast<std::size_t>(index));
    StopAfter stop;
    EXPECT_FALSE(list.SaveCurrent(target, false, &stop));
    EXPECT_EQ(ReadAll(target), "the old file");
    EXPECT_TRUE(list.SaveCurrent(target, false, nullptr));
    EXPECT_GT(ReadAll(target).size(), 400000u); // the header may hold more fields than the source's
    unlink(source.c_str());
    unlink(target.c_str());
}

} // namespace
