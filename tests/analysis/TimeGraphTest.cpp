// The time graph's series: sample by sample up to the limit, minimum/maximum
// pairs beyond it, and a summary that gives the very same pairs while the
// sound grows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "PcmFixture.h"
#include "Tonvista/Analysis/TimeGraphReduction.h"

using namespace Dialog::Analysis;
using analysistest::Pcm;
using fast_stl::fast_vector;

namespace {

// Independent reference: the pairs from the decoded samples directly.
std::vector<double> NaivePairs(const Pcm& pcm, std::uint64_t d)
{
    std::vector<double> all(pcm.Frames());
    DSP::DecodePCM(pcm.format, pcm.bytes.data(), pcm.bytes.size(), all.data(), all.size(), pcm.options.stereoOperation);
    const std::uint64_t m = d & ~std::uint64_t(1), f = all.size();
    std::vector<double> out;
    for (std::uint64_t j = 0; j < m / 2; ++j) {
        const std::uint64_t a = 2 * f * j / m, b = 2 * f * (j + 1) / m;
        if (a == b) {
            out.insert(out.end(), {0.0, 0.0});
            continue;
        }
        const auto [lo, hi] = std::minmax_element(all.begin() + a, all.begin() + b);
        out.insert(out.end(), {*lo, *hi});
    }
    return out;
}

std::vector<double> AsStd(const fast_vector<double>& v) { return {v.begin(), v.end()}; }

Pcm Noise(std::uint64_t frames, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    return Pcm(44100, frames, [&](std::uint64_t) { return u(gen); });
}

TEST(TimeGraph, LimitFromSamplingParameterAndMonitor)
{
    EXPECT_EQ(TimeGraphLimit(true, 128, 1920), 245760u);
    EXPECT_EQ(TimeGraphLimit(false, 128, 1920), 0u);
    EXPECT_EQ(TimeGraphLimit(true, 0, 1920), 0u);
}

TEST(TimeGraph, SampleBySampleUpToTheLimitThenMinMaxPairs)
{
    struct {
        std::uint64_t frames, d, values;
    } cases[] = {
        {245760, 245760, 245760},             // at the limit: the samples themselves
        {245761, 245760, 245760},             // beyond: 122 880 pairs
        {300000, 127 * 1921, 127 * 1921 - 1}, // an odd limit gives one value fewer
        {5000, 0, 5000},                      // no limit
    };
    for (const auto& c : cases) {
        const Pcm pcm = Noise(c.frames, 7);
        DSP::CPCMAnalyzer a = pcm.Analyzer({c.frames / 3, c.frames / 2});
        fast_vector<double> series;
        ReduceTimeGraph(a, c.d, true, series);
        ASSERT_EQ(series.size(), c.values) << c.frames;
        if (c.d && c.frames > c.d) {
            EXPECT_EQ(AsStd(series), NaivePairs(pcm, c.d)) << c.frames;
        }
    }
}

TEST(TimeGraph, SummaryGivesTheSamePairsWhileTheSoundGrows)
{
    // Long enough for three summary levels; small limits make long ranges.
    // Noise puts the extremes anywhere; a tone repeats them in many blocks;
    // lone spikes put them in a block a range only partly covers.
    const Pcm signals[] = {
        Noise(1'100'000, 3),
        Pcm(44100, 1'100'000, [](std::uint64_t i) { return 0.5 * std::sin(0.0627 * static_cast<double>(i)); }),
        Pcm(44100, 1'100'000, [](std::uint64_t i) { return i % 997 == 0 ? 0.9 : (i % 1009 == 0 ? -0.9 : 0.01); }),
    };
    for (const Pcm& pcm : signals) {
        CTimeGraphSummary summary;
        for (std::uint64_t frames : {300'000ull, 300'001ull, 700'123ull, 1'100'000ull}) {
            for (std::uint64_t d : {1000ull, 1999ull}) {
                DSP::CPCMAnalyzer grown = pcm.Analyzer({frames / 3, frames / 2});
                grown.size3 = (frames - frames / 2) * 2;
                fast_vector<double> withSummary, direct;
                ReduceTimeGraph(grown, d, false, withSummary, &summary);
                ReduceTimeGraph(grown, d, false, direct);
                ASSERT_EQ(AsStd(withSummary), AsStd(direct)) << frames << " " << d;
            }
        }
        EXPECT_EQ(summary.SummarisedFrames(), 1'100'000 / 64 * 64);
    }
}

TEST(TimeGraph, SummaryStartsOverForShorterOrOtherwiseDecodedData)
{
    // Stereo noise whose channels differ; the summary first sees `before`,
    // then `after`, and must give what a direct reduction of `after` gives.
    const Pcm noise = Noise(800'000, 1);
    const Pcm quiet(44100, 300'000, [](std::uint64_t i) { return 0.001 * (i % 7); });
    auto asStereo = [](Pcm pcm, int stereoOperation) {
        pcm.format = DSP::MakeWaveFormat(2, 44100, 16);
        pcm.options.stereoOperation = stereoOperation;
        return pcm;
    };
    struct Case {
        const char* name;
        Pcm before, after;
    };
    const Case cases[] = {
        {"fewer frames", noise, quiet},
        {"other stereo operation", asStereo(noise, 0), asStereo(noise, 1)},
        {"the same bytes in another format", asStereo(noise, 2), noise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTimeGraphSummary summary;
        fast_vector<double> series, direct;
        DSP::CPCMAnalyzer a = c.before.Analyzer();
        ReduceTimeGraph(a, 1000, false, series, &summary);
        DSP::CPCMAnalyzer b = c.after.Analyzer();
        ReduceTimeGraph(b, 1000, false, series, &summary);
        ReduceTimeGraph(b, 1000, false, direct);
        EXPECT_EQ(AsStd(series), AsStd(direct));
        EXPECT_EQ(summary.SummarisedFrames(), b.FrameCount() / 64 * 64);
    }
}

} // namespace
