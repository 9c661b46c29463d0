// The equaliser: measured gains at chosen frequencies against the transfer
// functions of the allpass-based peak and shelving designs, the cases that
// do nothing, fresh state per channel, and the unstable peak refused.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "DspSupport.h"

using namespace DspTest;

namespace {

constexpr double kRate = 44100;
using cd = std::complex<double>;

// |H| of the textbook designs: H = 1 + (V0 - 1)/2 (1 -+ A(z)) with a first-
// or second-order allpass A, evaluated on the unit circle.
double PeakGain(double v0, double f, double width, double at)
{
    const double t = std::tan(M_PI * f * width / kRate);
    const double k = v0 >= 1 ? (t - 1) / (t + 1) : (t - v0) / (t + v0);
    const double d = -std::cos(2 * M_PI * f / kRate);
    const cd z1 = std::polar(1.0, -2 * M_PI * at / kRate), z2 = z1 * z1;
    const cd a = (-k + d * (1 - k) * z1 + z2) / (1.0 + d * (1 - k) * z1 - k * z2);
    return std::abs(1.0 + (v0 - 1) / 2 * (1.0 - a));
}

double ShelfGain(double v0, double corner, bool low, double at)
{
    const double t = std::tan(M_PI * corner / kRate);
    const double k = v0 >= 1 ? (t - 1) / (t + 1) : low ? (t - v0) / (t + v0) : (v0 * t - 1) / (v0 * t + 1);
    const cd z1 = std::polar(1.0, -2 * M_PI * at / kRate);
    const cd a = (k + z1) / (1.0 + k * z1);
    return std::abs(1.0 + (v0 - 1) / 2 * (low ? 1.0 + a : 1.0 - a));
}

double MeasuredGain(double gain, double f, double width, double at)
{
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({Sine(at, 88200, kRate, 0.25)}));
    calc.Equalizer(gain, f, width);
    // The second second: the filter has settled.
    return AmplitudeAt(Values(calc.Stack().front()), at, 44100, 88200) / 0.25;
}

TEST(Equalizer, GainsFollowTheTransferFunctions)
{
    struct Case {
        double gain, f, width, at;
    };
    // Peaks (width > 0) at, beside and far from their centre; shelves
    // (width <= 0, negative frequency = low shelf) on both sides of the corner.
    const Case cases[] = {
        {2.0, 1000, 1, 1000},   {2.0, 1000, 1, 1500},    {2.0, 1000, 1, 12000}, {0.5, 1000, 0.5, 1000},
        {0.5, 1000, 0.5, 700},  {4.0, 8000, 0.2, 8000},  {2.0, 1000, 0, 15000}, {2.0, 1000, 0, 100},
        {2.0, 1000, 0, 1000},   {0.5, 1000, 0, 15000},   {2.0, -1000, 0, 100},  {2.0, -1000, 0, 15000},
        {0.25, -1000, -1, 100}, {0.25, -1000, -1, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gain << " " << c.f << " " << c.width << " at " << c.at);
        const double expected =
            c.width > 0 ? PeakGain(c.gain, c.f, c.width, c.at) : ShelfGain(c.gain, std::fabs(c.f), c.f < 0, c.at);
        EXPECT_NEAR(MeasuredGain(c.gain, c.f, c.width, c.at), expected, 2e-3 * expected);
    }
    // The defining values: the peak's centre and the shelves' far ends.
    EXPECT_NEAR(PeakGain(2.0, 1000, 1, 1000), 2.0, 1e-12);
    EXPECT_NEAR(ShelfGain(2.0, 1000, false, kRate / 2), 2.0, 1e-9);
    EXPECT_NEAR(ShelfGain(2.0, 1000, true, 0), 2.0, 1e-12);
}

TEST(Equalizer, CasesThatLeaveTheItemAlone)
{
    const auto x = Noise(5000);
    struct Case {
        double gain, f, width;
    };
    // Unit gain; frequency 0, at or above half the rate; a peak at a
    // negative frequency.
    for (const Case c : {Case{1.0, 1000, 1}, Case{1.0, 1000, 0}, Case{2.0, 0, 1}, Case{2.0, 0, 0},
                         Case{2.0, 22050, 0.1}, Case{2.0, 30000, 0}, Case{2.0, -30000, 0}, Case{2.0, -1000, 1}}) {
        SCOPED_TRACE(testing::Message() << c.gain << " " << c.f << " " << c.width);
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeItem({x}));
        calc.Equalizer(c.gain, c.f, c.width);
        EXPECT_EQ(Values(calc.Stack().front()), x);
    }
    CWaveFileCalculator empty;
    EXPECT_EQ(Failure([&] { empty.Equalizer(2.0, 1000, 1); }), "Equalizer");
}

TEST(Equalizer, APeakWhoseBandReachesHalfTheRateIsRefused)
{
    // width x f against 22050 Hz: below is stable and finite, at or above
    // would blow up, so the command fails and the item stays as it was.
    struct Case {
        double f, width;
        bool refused;
    };
    const auto x = Sine(1000, 20000, kRate);
    for (const Case c :
         {Case{10000, 2.2, false}, Case{10000, 2.205, true}, Case{20000, 1.2, true}, Case{2000, 20.0, true}}) {
        SCOPED_TRACE(testing::Message() << c.f << " " << c.width);
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeItem({x}));
        EXPECT_EQ(Failure([&] { calc.Equalizer(2.0, c.f, c.width); }), c.refused ? "Equalizer" : "");
        const auto y = Values(calc.Stack().front());
        if (c.refused) {
            EXPECT_EQ(y, x);
        }
        for (double v : y)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(Equalizer, EveryChannelAndEveryCommandStartsFromRest)
{
    const auto x = Noise(3000);
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({x, x}));
    calc.Equalizer(2.0, 1000, 1);
    calc.Equalizer(0.5, -3000, 0);
    EXPECT_EQ(Values(calc.Stack().front(), 0), Values(calc.Stack().front(), 1));

    CWaveFileCalculator mono;
    mono.Stack().push_front(MakeItem({x}));
    mono.Equalizer(2.0, 1000, 1);
    mono.Equalizer(0.5, -3000, 0);
    EXPECT_EQ(Values(mono.Stack().front()), Values(calc.Stack().front(), 1));
}

} // namespace
