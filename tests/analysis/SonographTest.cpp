// Sonograph columns: the division of stored and live data, the averaging of
// a column's frames (fewer in the last column), and the worker pool giving
// the same columns in the same order as one thread (runs of columns or one
// per job, built-in FFT or FFTW), also when it has no workers at all.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "PcmFixture.h"
#include "Tonvista/Analysis/SonographColumns.h"
#include "common/DSP/FFT.h"
#include "common/DSP/FFTW.h"
#include "common/DSP/Spectrum.h"
#include "common/GenericUtility/ProcessorInfo.h"
#include "tests/dsp/FFTWFixture.h"

using namespace Dialog::Analysis;
using analysistest::kPi;
using analysistest::Pcm;
using fast_stl::fast_vector;

namespace {

// FFTW from a private copy, so that its wisdom goes to a temporary folder.
class FFTWCopy : public ::testing::Environment {
public:
    void SetUp() override
    {
        copy = dsptest::CopyFFTWInto(folder.Path());
        if (!copy.empty())
            DSP::SetFFTWLibraryFileName(copy.c_str());
    }
    void TearDown() override
    {
        if (!copy.empty())
            DSP::GetFFTWLibrary().Unload(); // the wisdom while the folder is there
    }
    dsptest::TempFolder folder;
    std::string copy;
};

FFTWCopy* const g_fftw = static_cast<FFTWCopy*>(::testing::AddGlobalTestEnvironment(new FFTWCopy));

struct Collector : DivideAndProcessSonographDataListener {
    std::vector<std::vector<double>> columns;
    std::vector<std::size_t> capacities;
    void OnColumn(fast_vector<double>& column) override
    {
        columns.emplace_back(column.begin(), column.end());
        capacities.push_back(column.capacity());
    }
};

// 8 kHz, 8 samples per step, 16-sample blocks; a tone whose loudness grows
// so that every frame's spectrum differs.
class Sonograph : public ::testing::Test {
protected:
    Sonograph() { timing.Set(8000, 1, 2); }

    static Pcm Sound(std::uint64_t frames)
    {
        return Pcm(8000, frames, [frames](std::uint64_t i) {
            return 0.9 * static_cast<double>(i) / frames * std::sin(2 * kPi * 1000 * i / 8000.0);
        });
    }

    Collector Run(const Pcm& pcm, const SonographSource& source, bool multi,
                  GenericUtility::CWorkerThreadPool* pool = nullptr)
    {
        CSonographColumns columns(timing);
        columns.SetMultiThread(multi);
        columns.SetPool(pool);
        DSP::CPCMAnalyzer a = pcm.Analyzer({pcm.Frames() / 3, pcm.Frames() / 2});
        Collector c;
        columns.DivideAndProcessSonographData(a, false, source, c);
        return c;
    }

    // Reference: the average of the amplitude spectra of frames [first, end).
    std::vector<double> AverageOfFrames(const Pcm& pcm, std::uint64_t first, std::uint64_t end)
    {
        const DSP::CPCMAnalyzer a = pcm.Analyzer();
        std::vector<double> sum;
        for (std::uint64_t j = first; j < end; ++j) {
            fast_vector<double> frame;
            const std::uint64_t w = j * 8;
            a.GetData(frame, w, std::min(w + 16, pcm.Frames()));
            DSP::AmplitudeSpectrum(pcm.options, frame);
            sum.resize(frame.size());
            for (std::size_t k = 0; k < frame.size(); ++k)
                sum[k] += frame[k];
        }
        for (double& v : sum)
            v /= static_cast<double>(end - first);
        return sum;
    }

    static void ExpectNear(const std::vector<double>& a, const std::vector<double>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(a[k], b[k], 1e-12) << k;
    }

    AnalysisTiming timing;
    SonographSource stored{true, false, 600, 1000};
};

TEST_F(Sonograph, StoredDataIsAveragedIntoTheWidth)
{
    const Pcm pcm = Sound(10000 * 8 + 8); // F = 10000
    const Collector c = Run(pcm, stored, false);
    ASSERT_EQ(c.columns.size(), 1000u); // K = 10
    ExpectNear(c.columns[0], AverageOfFrames(pcm, 0, 10));
    ExpectNear(c.columns[999], AverageOfFrames(pcm, 9990, 10000));
}

TEST_F(Sonograph, LastColumnAveragesOnlyTheFramesThatFit)
{
    const Pcm pcm = Sound(10005 * 8 + 8); // F = 10005: K = 11, 910 columns
    const Collector c = Run(pcm, stored, false);
    ASSERT_EQ(c.columns.size(), 910u);
    ExpectNear(c.columns[908], AverageOfFrames(pcm, 908 * 11, 909 * 11));
    ExpectNear(c.columns[909], AverageOfFrames(pcm, 909 * 11, 10005));
}

TEST_F(Sonograph, LiveViewComputesTheNewestFramesOnePerColumn)
{
    const Pcm pcm = Sound(1000 * 8 + 8);
    const SonographSource live{false, false, 600, 1000};
    const Collector c = Run(pcm, live, false);
    ASSERT_EQ(c.columns.size(), 600u);
    ExpectNear(c.columns[0], AverageOfFrames(pcm, 400, 401));
    ExpectNear(c.columns[599], AverageOfFrames(pcm, 999, 1000));
}

TEST_F(Sonograph, DataShorterThanABlockGivesOneColumnOfAllOfIt)
{
    const Pcm pcm = Sound(12);
    const Collector c = Run(pcm, stored, false);
    ASSERT_EQ(c.columns.size(), 1u);
    EXPECT_EQ(c.columns[0].size(), 9u); // 12 samples padded to 16 points
}

TEST_F(Sonograph, PoolGivesTheSameColumnsInOrderKeepingOnlyTheResult)
{
    if (GenericUtility::GetProcessorInfo().maskBits == 1)
        GTEST_SKIP() << "one processor: columns are always computed on the calling thread";
    GenericUtility::CWorkerThreadPool pool;
    ASSERT_TRUE(pool.Create(3 - static_cast<int>(GenericUtility::GetProcessorInfo().maskBits)));
    const SonographSource live{false, false, 600, 1000};
    const SonographSource shortLive{false, false, 20, 1000};
    const struct {
        const char* name;
        double blockMs;
        std::uint64_t frames;
        SonographSource source;
        std::uint64_t perJob; // columns per job, as the sizing gives them
    } cases[] = {
        // 320-sample blocks in 512-point transforms: runs of columns, the
        // last run shorter.
        {"stored, K = 3", 40, 3000 * 8 + 312, stored, 43},
        {"live", 40, 3000 * 8 + 312, live, 50},
        // 65536-point transforms: one column per job.
        {"long transforms", 8192, 30 * 8 + 65528, shortLive, 1},
    };
    for (const bool fftw : {false, true}) {
        if (fftw && (g_fftw->copy.empty() || !DSP::GetFFTWLibrary().IsLoaded()))
            continue; // FFTW is not installed
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fftw ? ", FFTW" : ", built-in"));
            DSP::FFTWEnabled = fftw;
            timing.Set(8000, 1, c.blockMs);
            const std::uint64_t K = c.source.storedData ? 3 : 1;
            const std::uint64_t columns = c.source.storedData ? 1000 : c.source.ringColumns;
            ASSERT_EQ(SonographColumnsPerJob(columns, K * timing.fftLength, pool.GetWorkerCount()), c.perJob);
            const Pcm pcm = Sound(c.frames);
            const Collector single = Run(pcm, c.source, false);
            const Collector pooled = Run(pcm, c.source, true, &pool);
            ASSERT_EQ(single.columns.size(), columns);
            ASSERT_EQ(single.columns.size(), pooled.columns.size());
            for (std::size_t i = 0; i < single.columns.size(); ++i) {
                ASSERT_EQ(single.columns[i].size(), pooled.columns[i].size());
                ASSERT_EQ(0, std::memcmp(single.columns[i].data(), pooled.columns[i].data(),
                                         single.columns[i].size() * sizeof(double)))
                    << "column " << i;
                // A waiting result holds its N/2 + 1 amplitudes, not a transform's block.
                EXPECT_EQ(pooled.capacities[i], timing.fftLength / 2 + 1);
            }
        }
    }
    DSP::FFTWEnabled = false;
}

TEST(SonographColumnsPerJob, RunsCarryEnoughPointsYetSpreadOverTheWorkers)
{
    const struct {
        std::uint64_t columns, points;
        std::size_t workers;
        std::uint64_t perJob;
    } cases[] = {
        {434, 2048, 7, 15},     // the defaults: spread limits the run
        {434, 2048, 1, 32},     // points per job limit it
        {421, 65536, 7, 1},     // a long transform is a job of its own
        {63, 2048, 7, 0},       // less than two jobs' worth: computed here
        {64, 2048, 7, 2},       // exactly two jobs' worth
        {3, 1u << 20, 7, 1},    // few columns, each heavy
        {1000, 2048, 0, 0},     // no workers
        {1000000, 1, 7, 35714}, // tiny columns: spread still keeps 4 jobs a worker
    };
    for (const auto& c : cases)
        EXPECT_EQ(SonographColumnsPerJob(c.columns, c.points, c.workers), c.perJob)
            << c.columns << " columns of " << c.points << " points on " << c.workers;
}

TEST_F(Sonograph, PoolWithoutWorkersFallsBackToTheCallingThread)
{
    GenericUtility::CWorkerThreadPool idle; // never started
    const Pcm pcm = Sound(2000 * 8 + 8);
    const Collector single = Run(pcm, stored, false);
    const Collector pooled = Run(pcm, stored, true, &idle);
    EXPECT_EQ(single.columns, pooled.columns);
}

} // namespace
