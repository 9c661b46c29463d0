// Saving when the disk is full or the folder cannot be written: Save As and
// the sequential takes (both through the WAV writer), the cut-out and the
// frequency-data export. Each fails plainly, leaves a file that was there as
// it was, leaves no stray file, and keeps the data in memory unchanged.
#include "Tools/PickUpJob.h"
#include "WindowFixture.h"
#include "common/DSP/WaveFormat.h"
#include "common/SoundData/RecordData.h"
#include "tests/support/SineWav.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file-size limit stands in for a full disk: a write past it fails with
// EFBIG (SIGXFSZ ignored), as one fails with ENOSPC on a full disk.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool active = false;

private:
    rlimit previous{};
    void (*previousHandler)(int) = SIG_DFL;
};

constexpr rlim_t kRoom = 4096;
// /proc takes no new files, whoever asks (root included).
const std::string kUnwritableFolder = "/proc/korvex-unwritable";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

using Writer = std::function<bool(SoundData::CRecordDataEx&, const std::string&)>;

struct WriterCase {
    const char* name;
    Writer write;
};

const WriterCase kWriters[] = {
    {"Save As",
     [](SoundData::CRecordDataEx& list, const std::string& path) { return list.SaveCurrent(path, false, nullptr); }},
    {"cut-out",
     [](SoundData::CRecordDataEx& list, const std::string& path) {
         const double size = static_cast<double>(list.GetCurrent().GetDataSize());
         Dialog::PickUpPieceList pieces;
         pieces.push_back({0, size / 3, path});
         pieces.push_back({size / 3, 2 * size / 3, path + ".second.wav"});
         return pieces.Write(list, nullptr);
     }},
    {"frequency export",
     [](SoundData::CRecordDataEx& list, const std::string& path) {
         return list.GetCurrent().SaveFrequencyData(path, "header\n", {0, 0}, nullptr);
     }},
};

class FullDiskSaving : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = folder.File("source.wav");
        // Far more than the room left: 400 kB of sound.
        ASSERT_TRUE(korvex_test::WriteSineWav(source, 1, 8000, 200000));
        const std::int64_t index = list.AddFromWaveFile(source, true, nullptr);
        ASSERT_GT(index, 0);
        list.Select(static_cast<std::size_t>(index));
        list.SetRange(0.1, 0.9);
        SoundData::CRecordDataCore& current = list.GetCurrent();
        bytes.assign(current.GetData(), current.GetData() + current.GetDataSize());
    }

    // The data, its range and its unsaved mark as they were.
    void ExpectDataKept()
    {
        SoundData::CRecordDataCore& current = list.GetCurrent();
        ASSERT_EQ(current.GetDataSize(), bytes.size());
        EXPECT_EQ(std::memcmp(current.GetData(), bytes.data(), bytes.size()), 0);
        EXPECT_DOUBLE_EQ(current.rangeStart, 0.1);
        EXPECT_DOUBLE_EQ(current.rangeEnd, 0.9);
        EXPECT_TRUE(current.modified);
    }

    korvex_test::TempFolder folder{"korvex-fulldisk"};
    std::string source;
    SoundData::CRecordDataEx list;
    std::vector<unsigned char> bytes;
};

TEST_F(FullDiskSaving, AFullDiskKeepsTheOldFileAndTheData)
{
    for (const WriterCase& w : kWriters) {
        SCOPED_TRACE(w.name);
        const std::string old = folder.File("old.wav");
        std::ofstream(old, std::ios::binary) << "the old file";
        const std::string fresh = folder.File("fresh.wav");
        const std::set<std::string> before = Listing(folder.Path());
        {
            FullDisk full(kRoom);
            ASSERT_TRUE(full.active);
            EXPECT_FALSE(w.write(list, old));
            EXPECT_FALSE(w.write(list, fresh));
        }
        EXPECT_EQ(ReadAll(old), "the old file");
        EXPECT_EQ(Listing(folder.Path()), before) << "no new or half-written file";
        ExpectDataKept();
        // With room again the same call succeeds.
        EXPECT_TRUE(w.write(list, fresh));
        EXPECT_GT(fs::file_size(fresh), kRoom);
        fs::remove(fresh);
        fs::remove(fresh + ".second.wav");
        list.GetCurrent().modified = true;
    }
}

TEST_F(FullDiskSaving, AFolderThatCannotBeWrittenFailsAndKeepsTheData)
{
    for (const WriterCase& w : kWriters) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(w.write(list, kUnwritableFolder + "/take.wav"));
        EXPECT_FALSE(fs::exists(kUnwritableFolder));
        ExpectDataKept();
    }
}

// The sequential takes in the real window: a take that cannot be saved ends
// the series with its message and stays in the recording target.
class FullDiskSequential : public reliability::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ::setenv("PULSE_SERVER", "unix:/nonexistent/korvex-fulldisk", 1);
        CSystemProfile& p = CSystemProfile::GetCurrent();
        p.Capture.Format = DSP::MakeWaveFormat(1, 8000, 16);
        p.LevelMeter.ActivateWhileRecordingOnly = true;
    }
    void TearDown() override
    {
        ::unsetenv("PULSE_SERVER");
        WindowFixture::TearDown();
    }
};

TEST_F(FullDiskSequential, ATakeThatCannotBeSavedStaysInMemoryWithItsMessage)
{
    struct Case {
        const char* name;
        bool fullDisk;
        std::string path;
    };
    const Case cases[] = {
        {"full disk", true, (Folder() / "take1.wav").string()},
        {"unwritable folder", false, kUnwritableFolder + "/take1.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        captions.clear();
        Run([&](Dialog::CTonvistaDlg& dlg) {
            int fed = 0;
            dlg.levelMeter = [&](double, double) {
                if (++fed == 2)
                    dlg.StopRecording(true);
            };
            std::unique_ptr<FullDisk> full;
            if (c.fullDisk)
                full = std::make_unique<FullDisk>(kRoom);
            dlg.StartSequentialRecording(1, [&](int& number, std::wstring&) {
                ++number;
                return c.path;
            });
            ASSERT_TRUE(PumpUntil([&] { return !dlg.GetSequentialState().IsActive(); }));
            full.reset();
            dlg.levelMeter = nullptr;
            SoundData::CRecordDataCore* target = dlg.GetRecordings().GetAt(0);
            EXPECT_GT(target->GetDataSize(), kRoom) << "the take is still in the recording target";
            EXPECT_TRUE(target->modified);
            EXPECT_FALSE(dlg.GetCaptureControl().IsRecording());
            ForgetUnsaved(dlg);
        });
        EXPECT_FALSE(fs::exists(c.path));
        EXPECT_TRUE(Listing(Folder()).empty());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(L"連続録音中にファイルの書き込みに失敗しまし"), std::wstring::npos);
        EXPECT_EQ(captions[0], L"Korvex") << "the program's title on the box";
    }
}

} // namespace
