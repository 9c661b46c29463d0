#include "Dastrel/Convert.h"

#include "common/DSP/WaveFile.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

using namespace Dastrel;

TEST(DastrelRate, ChoiceTable)
{
    struct Case {
        double dx;
        bool standard;
        std::uint32_t rate;
        bool matching;
    };
    const Case cases[] = {
        {1.0 / 8000, false, 8000, true},
        {1.0 / 8000, true, 8000, true},
        {0.0001, false, 10000, true},
        {0.0001, true, 11025, false},
        {1.0 / (44100 * (1 + 3e-6)), false, 44100, true}, // a few millionths off: still matching
        {1.0 / 44100.5, false, 44101, false},             // between two integers: rounded up
        {2.5, false, 1, false},                           // 0.4 Hz rounds to 0: no match
        {1.0 / 200000, true, 192000, false},              // above every standard rate
        {1.0 / 7999.5, true, 8000, false},                // lands on a standard rate, yet needs resampling
    };
    for (const Case& c : cases) {
        RateChoice r;
        ASSERT_TRUE(ChooseSampleRate(c.dx, c.standard, r)) << c.dx;
        EXPECT_EQ(r.rate, c.rate) << c.dx;
        EXPECT_EQ(r.matching, c.matching) << c.dx;
    }
}

TEST(DastrelRate, RefusesSpacingsWithoutAUsableRate)
{
    RateChoice r;
    for (double dx : {0.0, -1e-4, std::nan(""), std::numeric_limits<double>::infinity(), 1e-12, 1e-320})
        EXPECT_FALSE(ChooseSampleRate(dx, false, r)) << dx;
}

namespace {

using korvex_test::ReadWavData;

class DastrelConvert : public korvex_test::TempFolderTest {
protected:
    std::filesystem::path TempWav(const char* name) const { return Folder() / name; }
};

} // namespace

TEST_F(DastrelConvert, FloatOutputKeepsValuesAndPcmIsNormalised)
{
    const std::vector<double> values = {0.0, 0.25, -0.125, 0.0625};
    const auto floatPath = TempWav("_f.wav");
    ASSERT_TRUE(ConvertDataset(values, 1.0 / 8000, floatPath, false, false));
    WAVEFORMATEX f{};
    auto bytes = ReadWavData(floatPath, f);
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(f.nSamplesPerSec, 8000u);
    ASSERT_EQ(bytes.size(), values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        float v;
        std::memcpy(&v, &bytes[i * 4], 4);
        EXPECT_EQ(v, static_cast<float>(values[i]));
    }

    // Peak 0.25 is scaled by 4 before the 16-bit write.
    const auto pcmPath = TempWav("_p.wav");
    ASSERT_TRUE(ConvertDataset(values, 1.0 / 8000, pcmPath, true, false));
    bytes = ReadWavData(pcmPath, f);
    EXPECT_EQ(f.wBitsPerSample, 16);
    ASSERT_EQ(bytes.size(), 8u);
    const std::int16_t expected[] = {0, 32767, -16384, 8192};
    for (int i = 0; i < 4; ++i) {
        std::int16_t s;
        std::memcpy(&s, &bytes[i * 2], 2);
        EXPECT_EQ(s, expected[i]) << i;
    }
}

TEST_F(DastrelConvert, MismatchedSpacingIsResampledBySpline)
{
    // 100 samples at 0.4 Hz spacing 2.5 s become 1 Hz data: factor 2.5,
    // about (n - 1) * 2.5 samples.
    std::vector<double> values(100);
    for (int i = 0; i < 100; ++i)
        values[i] = std::sin(i * 0.1) * 0.5;
    const auto path = TempWav("_r.wav");
    ASSERT_TRUE(ConvertDataset(values, 2.5, path, false, false));
    WAVEFORMATEX f{};
    auto bytes = ReadWavData(path, f);
    EXPECT_EQ(f.nSamplesPerSec, 1u);
    const std::size_t n = bytes.size() / 4;
    EXPECT_NEAR(static_cast<double>(n), 99 * 2.5, 1.0);
    // Every 5th output sample lands on an input sample (t = 2 k).
    for (std::size_t j = 0; j < n; j += 5) {
        float v;
        std::memcpy(&v, &bytes[j * 4], 4);
        EXPECT_NEAR(v, values[j * 2 / 5], 1e-6) << j;
    }
}

TEST_F(DastrelConvert, UnwritableTargetLeavesNoFile)
{
    const std::filesystem::path path = "/nonexistent-folder/x.wav";
    EXPECT_FALSE(ConvertDataset(std::vector<double>{0.1, 0.2}, 1.0 / 8000, path, false, false));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DastrelConvert, OutputTooLongForAWavFileIsRefusedWithoutBuildingIt)
{
    // A spacing of 10^7 s gives the rate 1 Hz and a resampling factor of
    // 10^7: 1000 values would become 10^10 samples. Two values 10^6 s apart
    // at the standard rate 8000 Hz would become 8 * 10^9. Neither fits any
    // WAV file; the refusal comes before anything of that size is asked for.
    const struct {
        std::size_t count;
        double dx;
        bool standard;
    } cases[] = {{1000, 1e7, false}, {2, 1e6, true}};
    for (const auto& c : cases)
        for (bool pcm : {false, true}) {
            const auto path = TempWav("_long.wav");
            EXPECT_FALSE(ConvertDataset(std::vector<double>(c.count, 0.5), c.dx, path, pcm, c.standard))
                << c.count << " " << pcm;
            EXPECT_FALSE(std::filesystem::exists(path)) << c.count << " " << pcm;
        }
    // Two values at 10^7 s make 10^7 samples, which still fit.
    const auto path = TempWav("_two.wav");
    ASSERT_TRUE(ConvertDataset(std::vector<double>{0.5, -0.5}, 1e7, path, false, false));
    WAVEFORMATEX f{};
    EXPECT_NEAR(static_cast<double>(ReadWavData(path, f).size() / 4), 1e7, 1.0);
}

TEST_F(DastrelConvert, StreamedOutputEqualsTheInMemoryResampler)
{
    // The output is made and written block by block; it must hold the very
    // samples the in-memory spline resampler gives, across block ends, for
    // both widths and with the peak of the whole output normalised.
    std::vector<double> values(700);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 0.3 * std::sin(static_cast<double>(i) * 0.05) + 0.1 * std::cos(static_cast<double>(i) * 0.37);
    // Rate 38 by 38 / 37.3; rate 2 by 1.426; rate 1 by 100.5, which makes
    // more samples than one block holds.
    for (double spacing : {1.0 / 37.3, 0.713, 100.5}) {
        for (bool pcm : {false, true}) {
            RateChoice choice;
            ASSERT_TRUE(ChooseSampleRate(spacing, false, choice));
            ASSERT_FALSE(choice.matching);
            WaveUtil::CWaveFileEx expected;
            expected.format = DSP::MakeWaveFormat(1, choice.rate, pcm ? 16 : 32);
            expected.channels.emplace_back();
            expected.channels[0].assign(values.data(), values.data() + values.size());
            ASSERT_TRUE(expected.ResampleByRatio(choice.rate * spacing));
            if (pcm)
                expected.Normalize(true);
            const auto wantPath = TempWav("_want.wav");
            ASSERT_TRUE(expected.Write(wantPath.string()));
            const auto gotPath = TempWav("_got.wav");
            ASSERT_TRUE(ConvertDataset(values, spacing, gotPath, pcm, false));
            WAVEFORMATEX fw{}, fg{};
            const auto want = ReadWavData(wantPath, fw);
            EXPECT_EQ(ReadWavData(gotPath, fg), want) << spacing << " " << pcm;
            EXPECT_EQ(fg.nSamplesPerSec, choice.rate);
        }
    }
}

namespace {

// Values held in memory, read a run at a time; one value may be made
// unreadable, as a data line that does not scan.
class HeldValues : public IValueSource {
public:
    static constexpr std::size_t kNoFault = std::numeric_limits<std::size_t>::max();

    HeldValues(std::vector<double> values, std::size_t grain, std::size_t faultAt = kNoFault)
        : values_(std::move(values)), grain_(grain), faultAt_(faultAt)
    {
    }

    std::size_t Count() const override { return values_.size(); }
    std::size_t Grain() const override { return grain_; }
    bool Read(std::size_t first, std::size_t count, double* out) const override
    {
        EXPECT_EQ(first % grain_, 0u);
        EXPECT_TRUE(count % grain_ == 0 || first + count == values_.size());
        if (faultAt_ >= first && faultAt_ - first < count)
            return false;
        std::copy_n(values_.data() + first, count, out);
        return true;
    }

    const std::vector<double>& values() const { return values_; }

private:
    std::vector<double> values_;
    std::size_t grain_;
    std::size_t faultAt_;
};

std::vector<double> LongTone(std::size_t n)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 0.4 * std::sin(static_cast<double>(i) * 0.013) + 0.05 * std::cos(static_cast<double>(i) * 1.7);
    return v;
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(DastrelConvert, ValuesReadInRunsWriteTheFileOfTheHeldValues)
{
    // Long enough for several rounds of runs on every thread; a count that
    // ends inside a run and a line.
    const HeldValues six(LongTone(600'001), 6);
    const HeldValues four(LongTone(200'003), 4);
    const struct {
        const HeldValues* values;
        double dx;
        bool standard;
    } cases[] = {
        {&six, 1.0 / 48000, false},
        {&four, 1.0 / 48000, true},
        {&four, 1.0 / 44100.5, false}, // resampled: the values are held whole
        {&six, 1.0 / 47000, true},
    };
    for (const auto& c : cases)
        for (bool pcm : {false, true}) {
            const auto want = TempWav("_held.wav");
            ASSERT_TRUE(ConvertDataset(c.values->values(), c.dx, want, pcm, c.standard));
            const auto got = TempWav("_runs.wav");
            ASSERT_EQ(ConvertDataset(*c.values, c.dx, got, pcm, c.standard), ConvertEnd::Written);
            EXPECT_EQ(FileBytes(got), FileBytes(want)) << c.dx << " " << pcm;
        }
}

TEST_F(DastrelConvert, AFaultInTheValuesWritesNothingAndWinsOverAFailedWrite)
{
    constexpr std::size_t kCount = 400'002;
    const auto path = TempWav("_fault.wav");
    const std::string unwritable = "/nonexistent-folder/x.wav";
    for (std::size_t faultAt : {std::size_t{0}, kCount / 2 + 5, kCount - 1})
        for (double dx : {1.0 / 48000, 1.0 / 44100.5})
            for (bool pcm : {false, true}) {
                const HeldValues faulty(LongTone(kCount), 6, faultAt);
                EXPECT_EQ(ConvertDataset(faulty, dx, path, pcm, false), ConvertEnd::InvalidValues)
                    << faultAt << " " << dx << " " << pcm;
                EXPECT_FALSE(std::filesystem::exists(path)) << faultAt << " " << dx << " " << pcm;
                EXPECT_TRUE(std::filesystem::is_empty(Folder())) << faultAt << " " << dx << " " << pcm;
                EXPECT_EQ(ConvertDataset(faulty, dx, unwritable, pcm, false), ConvertEnd::InvalidValues);
            }
    const HeldValues sound(LongTone(kCount), 6);
    for (bool pcm : {false, true})
        EXPECT_EQ(ConvertDataset(sound, 1.0 / 48000, unwritable, pcm, false), ConvertEnd::WriteFailed);
}
