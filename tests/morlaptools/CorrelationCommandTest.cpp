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
    const std::vector<MorlapStep> expected{
        {Kind::Input, {}, 3}, {Kind::Command, "AutoCorrelation"}, {Kind::Output, {}, 0, 1, true}};
    EXPECT_EQ(job.plan.steps, expected);
    EXPECT_EQ(job.firstName, L"<自己相関関数 3>");
    EXPECT_TRUE(job.secondName.empty());
}

TEST(CorrelationPartners, OnlyRecordingsWithDataOfTheSameRate)
{
    const std::vector<Dialog::CorrelationCandidate> recordings{
        {0, true, 44100}, {1, false, 44100}, {2, true, 48000}, {3, true, 44100}, {4, true, 0}};
    EXPECT_EQ(Dialog::CorrelationPartners(recordings, 44100), (std::vector<std::uint64_t>{0, 3}));
    EXPECT_EQ(Dialog::CorrelationPartners(recordings, 48000), (std::vector<std::uint64_t>{2}));
}

} // namespace
