// One analysis of the shown data for all displays: the same series and
// spectra whether the data lies in one segment or three and whichever
// display takes the decoded samples last; the cursor block; the refusal of
// a whole-data spectrum beyond memory.

#include <gtest/gtest.h>

#include <cmath>

#include "PcmFixture.h"
#include "Tonvista/Analysis/GraphAnalysis.h"

using namespace Dialog::Analysis;
using analysistest::kPi;
using analysistest::Pcm;
using fast_stl::fast_vector;

namespace {

struct Columns : DivideAndProcessSonographDataListener {
    std::vector<std::vector<double>> columns;
    void OnColumn(fast_vector<double>& column) override { columns.emplace_back(column.begin(), column.end()); }
};

struct Outcome {
    std::vector<double> time, spectrum, phase;
    std::vector<std::vector<double>> columns;
    bool operator==(const Outcome&) const = default;
};

PcmSegments Segments(const Pcm& pcm, std::vector<std::uint64_t> cuts)
{
    const DSP::CPCMAnalyzer a = pcm.Analyzer(std::move(cuts));
    PcmSegments s;
    s.data[0] = a.data1, s.size[0] = a.size1;
    s.data[1] = a.data2, s.size[1] = a.size2;
    s.data[2] = a.data3, s.size[2] = a.size3;
    return s;
}

class GraphAnalysis : public ::testing::Test {
protected:
    GraphAnalysis() : pcm(8000, 20000, [](std::uint64_t i) { return 0.5 * std::sin(2 * kPi * 440 * i / 8000.0); })
    {
        settings.mode = FrequencyMode::AmplitudePhase;
        settings.sonograph = SonographSource{true, false, 300, 100};
        settings.timeLimit = 4000;
    }

    Outcome Analyse(std::vector<std::uint64_t> cuts, unsigned mask)
    {
        CGraphAnalysis g;
        g.timing.Set(8000, 20, 40);
        Columns columns;
        g.ProcessData(pcm.format, Segments(pcm, std::move(cuts)), mask, settings, &columns);
        return {{g.timeData.begin(), g.timeData.end()},
                {g.spectrum.begin(), g.spectrum.end()},
                {g.spectrum2.begin(), g.spectrum2.end()},
                columns.columns};
    }

    Pcm pcm;
    GraphAnalysisSettings settings;
};

TEST_F(GraphAnalysis, SegmentsAndSwappingDoNotChangeTheResults)
{
    const Outcome all = Analyse({}, TimeGraph | FrequencyGraph | Sonograph);
    ASSERT_EQ(all.time.size(), 4000u);
    ASSERT_EQ(all.spectrum.size(), 16385u);
    ASSERT_EQ(all.phase.size(), 16385u);
    ASSERT_EQ(all.columns.size(), 62u); // 124 frames, 2 a column
    for (const auto& cuts : {std::vector<std::uint64_t>{7001}, std::vector<std::uint64_t>{5, 12345}})
        EXPECT_EQ(Analyse(cuts, TimeGraph | FrequencyGraph | Sonograph), all);
    // Each display in turn is the last user of the samples and takes them.
    const Outcome frequencyOnly = Analyse({5, 12345}, FrequencyGraph);
    EXPECT_EQ(frequencyOnly.spectrum, all.spectrum);
    EXPECT_EQ(frequencyOnly.phase, all.phase);
    EXPECT_EQ(Analyse({5, 12345}, FrequencyGraph | Sonograph).columns, all.columns);
    settings.timeLimit = 0; // the time graph then swaps in the samples themselves
    EXPECT_EQ(Analyse({5, 12345}, TimeGraph | FrequencyGraph | Sonograph).spectrum, all.spectrum);
}

TEST_F(GraphAnalysis, WholeDataSpectrumBeyondMemoryIsRefusedAndTheRestStillShown)
{
    CGraphAnalysis g;
    g.timing.Set(8000, 20, 40);
    settings.spectrumMemoryLimit = 1 << 16;
    Columns columns;
    const ProcessResult r =
        g.ProcessData(pcm.format, Segments(pcm, {}), TimeGraph | FrequencyGraph, settings, &columns);
    EXPECT_EQ(r.spectrum, SpectrumResult::TooLarge);
    EXPECT_TRUE(g.spectrum.empty());
    EXPECT_EQ(g.timeData.size(), 4000u);
    // The block at a cursor is small enough.
    PcmSegments block;
    block.data[0] = pcm.bytes.data() + 2000;
    block.size[0] = 640;
    const ProcessResult c = g.AnalyseCursorBlock(block, TimeGraph | FrequencyGraph, settings);
    EXPECT_EQ(c.spectrum, SpectrumResult::Computed);
    EXPECT_EQ(g.cursorSpectrum.size(), 257u);
    EXPECT_EQ(g.timeData2.size(), 320u);
}

TEST_F(GraphAnalysis, TimeLimitedDisplaysAreNotAnalysedForTheWholeData)
{
    CGraphAnalysis g;
    g.timing.Set(8000, 20, 40);
    settings.frequencyLimitTime = settings.sonographLimitTime = true;
    settings.frequencyMaxTimeMs = settings.sonographMaxTimeMs = 1000; // the data lasts 2.5 s
    g.spectrum.resize(4, 1.0);
    Columns columns;
    g.ProcessData(pcm.format, Segments(pcm, {}), FrequencyGraph | Sonograph, settings, &columns);
    EXPECT_TRUE(g.spectrum.empty());
    EXPECT_TRUE(columns.columns.empty());
}

} // namespace
