// The correlation commands on wave items: unbiased values of known signals,
// the lag layout of the two results, and failures.
#include <gtest/gtest.h>

#include <cmath>

#include "DspSupport.h"

using namespace DspTest;

namespace {

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double tolerance)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << i;
}

TEST(CorrelationCommands, AutoCorrelationOfKnownSignals)
{
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({std::vector<double>(1000, 0.5), {1, 2, 3}}, 48000, 16));
    // Channels of unequal length are correlated each over its own samples.
    calc.Stack().front().channels[1].resize(3);
    calc.AutoCorrelation();
    const CWaveFileEx& item = calc.Stack().front();
    EXPECT_EQ(item.format.wBitsPerSample, 32);
    EXPECT_EQ(item.format.wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    // A constant a: a squared at every lag (unbiased).
    ExpectNear(Values(item, 0), std::vector<double>(1000, 0.25), 1e-12);
    ExpectNear(Values(item, 1), {14.0 / 3, 4.0, 3.0}, 1e-12);

    CWaveFileCalculator empty;
    EXPECT_EQ(Failure([&] { empty.AutoCorrelation(); }), "AutoCorrelation");
}

TEST(CorrelationCommands, CrossCorrelationFindsTheShift)
{
    // T is S moved 7 samples later: T's result (lags where T leads) peaks at 7.
    const auto s = Noise(4000, 3);
    std::vector<double> t(4000, 0.0);
    for (std::size_t i = 7; i < t.size(); ++i)
        t[i] = s[i - 7];
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({s}));
    calc.Stack().push_front(MakeItem({t}));
    calc.CrossCorrelation();
    ASSERT_EQ(calc.Stack().size(), 2u);
    const auto top = Values(calc.Stack().front());
    const auto second = Values(*std::next(calc.Stack().begin()));
    ASSERT_EQ(top.size(), 4000u);
    ASSERT_EQ(second.size(), 4000u);
    // (Only lags with many pairs: the unbiased values of the far lags average
    // a handful of products.)
    EXPECT_EQ(std::max_element(top.begin(), top.begin() + 1000) - top.begin(), 7);
    // Mean of (S moved by 7) x S over the 3993 pairs: the mean square of S.
    double power = 0;
    for (std::size_t i = 0; i < 3993; ++i)
        power += s[i] * s[i];
    EXPECT_NEAR(top[7], power / 3993, 1e-12);
    // The negative lags hold only noise of much smaller size.
    for (std::size_t i = second.size() - 1000; i < second.size(); ++i)
        EXPECT_LT(std::fabs(second[i]), 0.3 * top[7]) << i;
}

TEST(CorrelationCommands, AnItemWithItselfGivesTheAutoCorrelationAndItsMirror)
{
    const auto x = Noise(300, 5);
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({x, Noise(300, 6)}));
    calc.Duplicate();
    calc.CrossCorrelation();
    CWaveFileCalculator reference;
    reference.Stack().push_front(MakeItem({x}));
    reference.AutoCorrelation();
    const auto autoCorrelation = Values(reference.Stack().front());

    const auto top = Values(calc.Stack().front());
    auto mirrored = Values(*std::next(calc.Stack().begin()));
    std::reverse(mirrored.begin(), mirrored.end());
    ExpectNear(top, autoCorrelation, 1e-12);
    ExpectNear(mirrored, autoCorrelation, 1e-12);
    EXPECT_EQ(top[0], mirrored[0]);
}

TEST(CorrelationCommands, Failures)
{
    CWaveFileCalculator one;
    one.Stack().push_front(MakeItem({{1, 2, 3}}));
    EXPECT_EQ(Failure([&] { one.CrossCorrelation(); }), "CrossCorrelation");
    EXPECT_EQ(one.Stack().size(), 1u); // nothing removed

    // Rates that may not be harmonised: both operands go.
    CWaveFileCalculator calc;
    calc.interpolate = 2;
    calc.Stack().push_front(MakeItem({{1, 2, 3}}, 44100));
    calc.Stack().push_front(MakeItem({{1, 2, 3}}, 48000));
    calc.Stack().push_back(MakeItem({{9}}, 8000));
    EXPECT_EQ(Failure([&] { calc.CrossCorrelation(); }), "CrossCorrelation");
    ASSERT_EQ(calc.Stack().size(), 1u);
    EXPECT_EQ(calc.Stack().front().format.nSamplesPerSec, 8000u);
}

} // namespace
