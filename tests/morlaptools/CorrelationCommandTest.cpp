// The correlation command: partners offered and the command list.
#include "Tools/CorrelationCommand.h"

#include "ToolStrings.h"

#include <gtest/gtest.h>

namespace {

using Dialog::MorlapStep;
using Kind = MorlapStep::Kind;

TEST(CorrelationPlan, CrossCorrelationPutsTheSelectedOnTopAndHandsBackBoth)
{
    const Dialog::CorrelationJob job = Dialog::BuildCorrelationJob(2, 5);
    // The partner 5 goes in first so that the selected 2 lies on top. The first output takes the
    // upper result, and Pop uncovers the other for the second.
    const std::vector<MorlapStep> expected{
        {Kind::Input, {}, 5},           {Kind::Input, {}, 2},   {Kind::Command, "CrossCorrelation"},
        {Kind::Output, {}, 0, 1, true}, {Kind::Command, "Pop"}, {Kind::Output, {}, 0, 2, true},
    };
    EXPECT_EQ(job.plan.steps, expected);
    EXPECT_TRUE(job.plan.options.empty());
    EXPECT_EQ(job.firstName, L"<相互相関関数 2+5>");
    EXPECT_EQ(job.secondName, L"<相互相関関数 2-5>");
}

TEST(CorrelationPlan, ChoosingTheSelectedItselfIsAnAutocorrelation)
{
    const Dialog::CorrelationJob job = Dialog::BuildCorrelationJob(3, 3);
    // One input is enough here, and one result comes back, so the second name stays empty.
    const std::vector<MorlapStep> expected{
        {Kind::Input, {}, 3}, {Kind::Command, "AutoCorrelation"}, {Kind::Output, {}, 0, 1, true}};
    EXPECT_EQ(job.plan.steps, expected);
    EXPECT_EQ(job.firstName, L"<自己相関関数 3>");
    EXPECT_TRUE(job.secondName.empty());
}

TEST(CorrelationPartners, OnlyRecordingsWithDataOfTheSameRate)
{
    // Against 44100, entry 1 drops out for having no data, and 2 and 4 for their rates. The
    // selected recording is not passed in, so it can be offered as its own partner.
    const std::vector<Dialog::CorrelationCandidate> recordings{
        {0, true, 44100}, {1, false, 44100}, {2, true, 48000}, {3, true, 44100}, {4, true, 0}};
    EXPECT_EQ(Dialog::CorrelationPartners(recordings, 44100), (std::vector<std::uint64_t>{0, 3}));
    EXPECT_EQ(Dialog::CorrelationPartners(recordings, 48000), (std::vector<std::uint64_t>{2}));
}

} // namespace

namespace {

using Channels = WaveUtil::CWaveFileEx::ChannelList;

// Each inner list becomes one channel.
Channels Of(std::initializer_list<std::initializer_list<double>> channels)
{
    Channels out;
    for (const auto& c : channels)
        out.emplace_back(c.begin(), c.end());
    return out;
}

TEST(CorrelationInProcess, AutocorrelationIsTheUnbiasedMeanOfProducts)
{
    WaveUtil::CWaveFileEx result;
    ASSERT_TRUE(Dialog::AutoCorrelateInProcess(Of({{1, 2, 3}}), 8000, result));
    EXPECT_EQ(result.format.wBitsPerSample, 32);
    EXPECT_EQ(result.format.nSamplesPerSec, 8000u);
    ASSERT_EQ(result.GetLength(), 3u);
    // (1 + 4 + 9) / 3, (2 + 6) / 2, 3 / 1
    EXPECT_NEAR(result.channels[0][0], 14.0 / 3, 1e-6);
    // Dividing by the full length 3 would give 8/3 here and 1 at the next lag, so these two values
    // tell the unbiased mean from the biased one.
    EXPECT_NEAR(result.channels[0][1], 4.0, 1e-6);
    EXPECT_NEAR(result.channels[0][2], 3.0, 1e-6);
    // Three channels are refused with a false return.
    WaveUtil::CWaveFileEx none;
    EXPECT_FALSE(Dialog::AutoCorrelateInProcess(Of({{1}, {2}, {3}}), 8000, none));
}

TEST(CorrelationInProcess, StereoAgainstMonoGivesTwoStereoResults)
{
    WaveUtil::CWaveFileEx first, second;
    ASSERT_TRUE(Dialog::CrossCorrelateInProcess(Of({{1, 0, 0, 0}, {0, 1, 0, 0}}), 8000, Of({{0, 1, 0, 0}}), 8000, first,
                                                second));
    ASSERT_EQ(first.channels.size(), 2u);
    ASSERT_EQ(second.channels.size(), 2u);
    // Index i is lag i in the first result and lag i - 3 in the second, so lag 0 appears in both.
    ASSERT_EQ(first.GetLength(), 4u);
    ASSERT_EQ(second.GetLength(), 4u);
    // The right channel equals the partner: its peak stands at lag 0, the
    // last value of the negative lags and the first of the positive ones.
    EXPECT_NEAR(first.channels[1][0], 0.25, 1e-6);
    // Four pairs overlap at lag 0 and one product is 1, hence 1/4; at lag -1 only three overlap,
    // hence 1/3.
    EXPECT_NEAR(second.channels[1][3], 0.25, 1e-6);
    // The left channel leads the partner by one frame: lag -1.
    EXPECT_NEAR(second.channels[0][2], 1.0 / 3, 1e-6);
    // The left impulse meets the partner's at lag -1 alone. With the lag direction reversed, the
    // 1/3 would turn up here.
    EXPECT_NEAR(first.channels[0][1], 0.0, 1e-6);
}

} // namespace
