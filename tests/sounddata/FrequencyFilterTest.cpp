// The frequency-domain filter against the formulas of its curve.
#include "common/DSP/FrequencyFilter.h"
#include "common/DSP/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using DSP::CFrequencyFilter;

namespace {

struct P {
    double frequency, gain;
    bool flat;
};

// A filter of one bin per Hz (divisor 2n) built from the points.
CFrequencyFilter Make(std::initializer_list<P> points, bool logarithmic, double smoothing = 0, std::uint64_t n = 4096)
{
    // A bin lies at frequency * 2n / divisor, so a divisor of 2n makes bin numbers equal to Hz and
    // lets the tests write positions as frequencies.
    CFrequencyFilter f(2 * n, smoothing, logarithmic);
    for (const auto& p : points)
        f.AddPoint(p.frequency, p.gain, p.flat);
    f.Prepare(n);
    return f;
}

std::vector<double> Kept(const CFrequencyFilter& f)
{
    // Transition points are inserted by the smoothing and are skipped, which leaves the points
    // that come from sorting and cleaning.
    std::vector<double> out;
    for (const auto& p : f.GetPoints())
        if (p.kind != CFrequencyFilter::Transition)
            out.push_back(p.frequency);
    return out;
}

// The real part goes in as 1.0, so what comes back is the gain itself. The arguments of Apply are
// the pairs, their number and the bin of the first one.
double ApplyAt(const CFrequencyFilter& f, std::size_t bin)
{
    double pair[2] = {1.0, -2.0};
    f.Apply(pair, 1, bin);
    EXPECT_DOUBLE_EQ(pair[1], -2.0 * pair[0]) << "both parts get the same gain";
    return pair[0];
}

} // namespace

TEST(FrequencyFilter, WithoutPointsChangesNothing)
{
    CFrequencyFilter f(44100, 0, true);
    f.Prepare(512);
    double bins[4] = {1, 2, 3, 4};
    // Two pairs, for bins 1 and 2; without points neither may change.
    f.Apply(bins, 2, 1);
    EXPECT_EQ(bins[0], 1);
    EXPECT_EQ(bins[3], 4);
    EXPECT_EQ(f.Gain(7.5, 0), 7.5);
}

TEST(FrequencyFilter, SortingAndCleaning)
{
    struct Case {
        const char* what;
        std::vector<P> points;
        std::vector<double> kept;
    };
    // When the first point is above 0 Hz and not flat, a 0 Hz point is put before it, so the curve
    // covers every bin from 0. In the last case 200 Hz turns flat because 300 has the same gain,
    // after which 300 and 400 add nothing and are dropped.
    const Case cases[] = {
        {"one point becomes a single 0 Hz point", {{1000, 0.5, false}}, {0}},
        {"a flat first point moves to 0 Hz", {{100, 0.5, true}, {200, 1.0, false}}, {0, 200}},
        {"same frequency and gain collapse",
         {{1000, 0.2, false}, {500, 0.5, false}, {500, 0.5, false}, {100, 1.0, false}},
         {0, 100, 500, 1000}},
        {"equal gains make the first flat, the flat repeat goes",
         {{100, 1.0, false}, {200, 0.5, false}, {300, 0.5, false}, {400, 0.5, false}},
         {0, 100, 200}},
    };
    for (const auto& c : cases) {
        CFrequencyFilter f(8192, 0, false);
        for (const auto& p : c.points)
            f.AddPoint(p.frequency, p.gain, p.flat);
        f.Prepare(4096);
        EXPECT_EQ(Kept(f), c.kept) << c.what;
    }

    // A single point sets one gain for the whole spectrum: 2.0 * 0.5 at bin 0, and still 0.5 at
    // bin 3000, far beyond its 1000 Hz.
    CFrequencyFilter single = Make({{1000, 0.5, false}}, true);
    EXPECT_EQ(single.Gain(2.0, 0), 1.0);
    EXPECT_EQ(ApplyAt(single, 3000), 0.5);

    // Points added after Prepare are ignored.
    CFrequencyFilter late = Make({{100, 1.0, false}, {1000, 0.1, false}}, false);
    late.AddPoint(2000, 5.0, false);
    late.Prepare(4096);
    EXPECT_EQ(Kept(late), (std::vector<double>{0, 100, 1000}));
    // Past the last point its gain holds. Had the late point been taken, bin 3000 would give 5.
    EXPECT_DOUBLE_EQ(late.Gain(1, 3000), 0.1);
}

TEST(FrequencyFilter, InterpolatesOnLinearAndLogarithmicAxes)
{
    // The linear filter gives 1 - 0.9 * 450 / 900 = 0.55 at bin 550. The logarithmic one
    // interpolates the logarithms of both frequency and gain: bin 200 lies 0.301 of the way along
    // the decade, so the gain is 10^-0.301 = 0.5. Outside the two points both hold the nearest
    // gain.
    const CFrequencyFilter lin = Make({{100, 1.0, false}, {1000, 0.1, false}}, false);
    const CFrequencyFilter log = Make({{100, 1.0, false}, {1000, 0.1, false}}, true);
    struct Case {
        const CFrequencyFilter* f;
        double bin, gain;
    };
    const double mid = std::sqrt(100.0 * 1000.0);
    const Case cases[] = {
        {&lin, 550, 0.55},
        {&lin, 100, 1.0},
        {&lin, 50, 1.0},
        {&lin, 1000, 0.1},
        {&lin, 4000, 0.1},
        {&log, mid, std::sqrt(0.1)},
        {&log, 200, std::pow(10.0, -std::log10(2.0))},
        {&log, 10, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.f->Gain(1.0, c.bin), c.gain, 1e-12) << c.bin;
    EXPECT_NEAR(ApplyAt(lin, 551), 1.0 - 0.9 * 451 / 900, 1e-12);

    // Another n rebuilds the positions: 2 bins per Hz.
    CFrequencyFilter rescaled = Make({{100, 1.0, false}, {1000, 0.1, false}}, false, 0, 4096);
    // With divisor and n both 4096 a position is 2 * 4096 / 4096 = 2 bins per Hz, so 550 Hz moves
    // to bin 1100 and keeps its gain of 0.55. The new divisor takes effect through the Prepare
    // call after it.
    rescaled.divisor = 4096;
    rescaled.Prepare(4096);
    EXPECT_NEAR(rescaled.Gain(1.0, 1100), 0.55, 1e-12);
}

TEST(FrequencyFilter, PointInForceWithSeveralPoints)
{
    // Flat steps at 10, 20 and 30 bins. Gain switches at the successor's
    // position, Apply one bin later (up to and including its integer part).
    const CFrequencyFilter f = Make({{0, 1.0, true}, {10, 0.5, true}, {20, 0.25, true}, {30, 0.125, true}}, false);
    struct Case {
        double bin, gain, apply;
    };
    // Bin 20 shows the difference: Gain already returns 0.25 while Apply still uses 0.5, and from
    // bin 21 they agree again.
    const Case cases[] = {{0, 1, 1},          {5, 1, 1},          {10, 0.5, 1},     {11, 0.5, 0.5},
                          {19, 0.5, 0.5},     {20, 0.25, 0.5},    {21, 0.25, 0.25}, {30, 0.125, 0.25},
                          {31, 0.125, 0.125}, {500, 0.125, 0.125}};
    for (const auto& c : cases) {
        EXPECT_EQ(f.Gain(1.0, c.bin), c.gain) << c.bin;
        EXPECT_EQ(ApplyAt(f, static_cast<std::size_t>(c.bin)), c.apply) << c.bin;
    }
    // Apply over a run walks the points in step with the bins.
    std::vector<double> bins(2 * 40, 1.0);
    // One call over 40 bins must cross all three steps and match 40 separate calls, each of which
    // has to find its starting point anew. The input is all ones, so each slot ends up holding its
    // gain.
    f.Apply(bins.data(), 40, 0);
    for (std::size_t k = 0; k < 40; ++k)
        EXPECT_EQ(bins[2 * k], ApplyAt(f, k)) << k;
}

TEST(FrequencyFilter, HalfSineStepBetweenFlatStretches)
{
    // With smoothing 0 the step stays hard and no transition point may appear.
    const CFrequencyFilter none = Make({{0, 1.0, true}, {100, 0.0, true}}, false, 0);
    for (const auto& p : none.GetPoints())
        EXPECT_NE(p.kind, CFrequencyFilter::Transition);

    // Smoothing 20 Hz at one bin per Hz: w = 10 bins either side of the step.
    const CFrequencyFilter f = Make({{0, 1.0, true}, {100, 0.0, true}}, false, 20);
    // The half sine runs from 1 at bin 90 through 0.5 at the step to 0 at bin 110. At bin 95 the
    // sine is that of -pi/4, so the gain is 0.5 + 0.354 = 0.854.
    for (double x : {90.0, 93.0, 95.0, 100.0, 104.5, 110.0}) {
        const double expected = 0.5 - 0.5 * std::sin(std::numbers::pi * (x - 100) / 20);
        EXPECT_NEAR(f.Gain(1.0, x), expected, 1e-12) << x;
    }
    // Outside the transition the flat gains must come back exactly, hence no tolerance.
    EXPECT_EQ(f.Gain(1.0, 80), 1.0);
    EXPECT_EQ(f.Gain(1.0, 111), 0.0);
}

TEST(FrequencyFilter, TransitionsJoinTheirNeighboursSmoothly)
{
    // A flat stretch, a sloped segment, a flat end; on both kinds of axes.
    for (const bool logarithmic : {false, true}) {
        const CFrequencyFilter f =
            Make({{0, 0.5, true}, {100, 0.5, false}, {200, 1.0, true}, {400, 0.25, false}}, logarithmic, 0.2 * 100);
        // The first stretch is not marked flat here; it has to become flat through the equal gains
        // at 50 and 100 Hz.
        const CFrequencyFilter g = Make({{50, 0.5, false}, {100, 0.5, false}, {200, 1.0, true}, {400, 0.25, false}},
                                        logarithmic, logarithmic ? 0.2 : 20);
        for (const CFrequencyFilter* filter : {&f, &g}) {
            const auto& pts = filter->GetPoints();
            int transitions = 0;
            for (auto t = pts.begin(); t != pts.end(); ++t) {
                if (t->kind != CFrequencyFilter::Transition)
                    continue;
                ++transitions;
                // A transition takes over from the point before it at its own position and hands
                // over to the point after it at that point's position. It needs a neighbour on
                // both sides, so it can be neither first nor last in the list.
                const auto& d = *std::prev(t);
                const auto& q = *std::next(t);
                const double h = 1e-6;
                for (const auto& [x, other] : {std::pair{t->position, &d}, std::pair{q.position, &q}}) {
                    EXPECT_NEAR(t->GainAt(x), other->GainAt(x), 1e-9) << logarithmic << " at " << x;
                    // GainAt evaluates one point's own formula, whichever point is in force at x.
                    // That allows a central difference on both sides of the joint for each curve;
                    // equal values and equal slopes mean there is neither a jump nor a kink.
                    const double slopeT = (t->GainAt(x + h) - t->GainAt(x - h)) / (2 * h);
                    const double slopeO = (other->GainAt(x + h) - other->GainAt(x - h)) / (2 * h);
                    EXPECT_NEAR(slopeT, slopeO, 1e-5) << logarithmic << " at " << x;
                }
                // The order must be strict: a transition of zero or negative width would make the
                // joints meaningless.
                EXPECT_LT(d.position, t->position);
                EXPECT_LT(t->position, q.position);
            }
            // The curve changes its course at three places, 100, 200 and 400 Hz, and each gets one
            // transition.
            EXPECT_EQ(transitions, 3) << logarithmic;
        }
    }
}

TEST(FrequencyFilter, LogarithmicSegmentFromZeroHertzGivesNoNaN)
{
    // The logarithm of 0 Hz is minus infinity, which could turn the interpolation into NaN, so bin
    // 0 and bins inside the segment are both tried.
    const CFrequencyFilter f = Make({{0, 1.0, false}, {100, 0.5, false}}, true);
    for (double bin : {0.0, 1.0, 50.0, 100.0, 200.0}) {
        const double g = f.Gain(1.0, bin);
        EXPECT_TRUE(std::isfinite(g)) << bin;
        EXPECT_GT(g, 0.0);
    }
}

TEST(FrequencyFilter, FiltersATransformLikeTheCommandProcessor)
{
    // Forward transform, Prepare(N/2), DC and N/2 through Gain, the rest
    // through Apply from bin 1, inverse: each cosine comes out scaled by the
    // gain at its bin (at bin 20 Apply still uses the point before).
    const std::size_t N = 256;
    const double rate = 256; // one bin per Hz
    // Prepare(N / 2) with a divisor of 256 gives 2 * 128 / 256 = 1 bin per Hz.
    CFrequencyFilter f(static_cast<std::uint64_t>(rate), 0, false);
    f.AddPoint(0, 2.0, true);
    f.AddPoint(20, 0.5, false);
    f.AddPoint(100, 0.1, true);
    std::vector<double> x(N), expected(N);
    // The bins cover DC, the flat stretch, the bin of a point, the middle of the slope and N/2.
    // Their gains are 2, 2, 2, 0.3 and 0.1.
    const int binsUsed[] = {0, 3, 20, 60, 128};
    f.Prepare(N / 2);
    for (std::size_t i = 0; i < N; ++i) {
        for (int k : binsUsed) {
            const double c = std::cos(2 * std::numbers::pi * k * static_cast<double>(i) / N);
            // Filter and transforms are linear, so one signal can carry all five cosines and the
            // expected output is the sum of the scaled ones.
            x[i] += c;
            const bool edge = k == 0 || k == static_cast<int>(N / 2);
            expected[i] += c * (edge ? f.Gain(1.0, k) : ApplyAt(f, static_cast<std::size_t>(k)));
        }
    }
    EXPECT_NEAR(f.Gain(1.0, 60), 0.5 + (0.1 - 0.5) * 40 / 80, 1e-12);
    DSP::ForwardRealFFT(x.data(), N);
    // The packed spectrum keeps DC in x[0] and the N/2 value in x[1], both real. As a pair in
    // Apply they would share one gain, though they belong to opposite ends of the curve.
    x[0] = f.Gain(x[0], 0);
    x[1] = f.Gain(x[1], static_cast<double>(N / 2));
    // The remaining 127 pairs start at x[2] and belong to bins 1 to 127; the count and the first
    // bin must match this offset.
    f.Apply(x.data() + 2, N / 2 - 1, 1);
    DSP::InverseRealFFT(x.data(), N);
    // Forward and inverse together scale the signal by N/2, which the factor 2 / N takes out.
    for (std::size_t i = 0; i < N; ++i)
        ASSERT_NEAR(x[i] * 2 / N, expected[i], 1e-9) << i;
}
