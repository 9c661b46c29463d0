// Sonograph columns: the division of stored and live data, the averaging of
// a column's frames (fewer in the last column), and the worker pool giving
// the same columns in the same order as one thread, also when it has no
// workers at all.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PcmFixture.h"
#include "Tonvista/Analysis/SonographColumns.h"
#include "common/DSP/Spectrum.h"
#include "common/GenericUtility/ProcessorInfo.h"

using namespace Dialog::Analysis;
using analysistest::kPi;
using analysistest::Pcm;
using fast_stl::fast_vector;

namespace {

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
    timing.Set(8000, 1, 40); // 320-sample blocks in 512-point transforms
    for (const SonographSource& source : {stored, SonographSource{false, false, 600, 1000}}) {
        const Pcm pcm = Sound(3000 * 8 + 320);
        const Collector single = Run(pcm, source, false);
        const Collector pooled = Run(pcm, source, true, &pool);
        ASSERT_EQ(single.columns.size(), pooled.columns.size());
        for (std::size_t i = 0; i < single.columns.size(); ++i) {
            ASSERT_EQ(single.columns[i].size(), pooled.columns[i].size());
            ASSERT_EQ(0, std::memcmp(single.columns[i].data(), pooled.columns[i].data(),
                                     single.columns[i].size() * sizeof(double)))
                << "column " << i;
            // A waiting result holds its 257 amplitudes, not a transform's block.
            EXPECT_EQ(pooled.capacities[i], 257u);
        }
    }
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
