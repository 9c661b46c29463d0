// Timing of the analysis, the look-ahead end and the sonograph's division,
// against values worked out from their definitions.

#include <gtest/gtest.h>

#include "Tonvista/Analysis/AnalysisTiming.h"

using namespace Dialog::Analysis;

namespace {

struct TimingCase {
    DWORD rate, intervalMs, blockMs;
    double intervalSamples, overlap;
    std::uint64_t blockSamples, fftLength;
};

TEST(AnalysisTiming, DerivesSamplesAndTransformLength)
{
    const TimingCase cases[] = {
        {44100, 46, 93, 2028.6, 2072.7, 4101, 8192},
        {48000, 20, 20, 960, 0, 960, 1024},
        {8000, 1, 2, 8, 8, 16, 16},
        {44100, 10, 30, 441, 882, 1323, 2048},
    };
    for (const auto& c : cases) {
        AnalysisTiming t;
        ASSERT_TRUE(t.Set(c.rate, c.intervalMs, c.blockMs)) << c.rate;
        EXPECT_NEAR(t.intervalSamples, c.intervalSamples, 1e-9) << c.rate;
        EXPECT_NEAR(t.blockOverlapSamples, c.overlap, 1e-9) << c.rate;
        EXPECT_EQ(t.blockSamples, c.blockSamples) << c.rate;
        EXPECT_EQ(t.fftLength, c.fftLength) << c.rate;
    }
}

TEST(AnalysisTiming, RefusesZeroAndUnchangedSettings)
{
    AnalysisTiming t;
    EXPECT_FALSE(t.Set(0, 46, 93));
    EXPECT_FALSE(t.Set(44100, 0, 93));
    EXPECT_EQ(t.fftLength, 0u);
    EXPECT_TRUE(t.Set(44100, 46, 93));
    EXPECT_FALSE(t.Set(44100, 46, 93));
    EXPECT_TRUE(t.Set(44100, 46, 100));
    EXPECT_TRUE(t.Set(48000, 46, 100));
}

TEST(AnalysisTiming, LookAheadEndIsOnTheColumnGridAndWithinTheData)
{
    AnalysisTiming t;
    t.Set(1000, 100, 250); // interval 0.1 s, block 0.25 s
    // Cursor 1.02 s after the start, 3 columns ahead: the grid point 1.4 s after it.
    EXPECT_NEAR(GetLookAheadEnd(t, 1.0, 10.0, 2.02, 3, false), 2.4, 1e-12);
    EXPECT_NEAR(GetLookAheadEnd(t, 1.0, 10.0, 2.02, 3, true), 2.55, 1e-12);
    EXPECT_DOUBLE_EQ(GetLookAheadEnd(t, 1.0, 2.5, 2.02, 3, true), 2.5);
    EXPECT_NEAR(SnapToColumnGrid(t, 1.0, 2.04), 2.0, 1e-12);
    EXPECT_NEAR(SnapToColumnGrid(t, 1.0, 2.06), 2.1, 1e-12);
}

TEST(AnalysisTiming, SonographDivision)
{
    AnalysisTiming t;
    t.Set(8000, 1, 2); // 8 samples per step, 8 of overlap
    struct {
        std::uint64_t n, columns, F, K;
    } cases[] = {
        {10000 * 8 + 8, 1000, 10000, 10},
        {10005 * 8 + 8, 1000, 10005, 11},
        {500 * 8 + 8, 1000, 500, 1},
        {12, 1000, 1, 1}, // shorter than one block: one frame
        {0, 1000, 1, 1},
        {1000 * 8 + 8, 0, 1000, 1},
    };
    for (const auto& c : cases) {
        const SonographDivision d = GetSonographDivision(t, c.n, c.columns);
        EXPECT_EQ(d.frames, c.F) << c.n;
        EXPECT_EQ(d.framesPerColumn, c.K) << c.n;
    }
}

TEST(AnalysisTiming, TimeLimitHoldsOnlyForLongerData)
{
    EXPECT_FALSE(IsTimeLimited(false, 1000, 48000, 8000));
    EXPECT_TRUE(IsTimeLimited(true, 1000, 8001, 8000));
    EXPECT_FALSE(IsTimeLimited(true, 1000, 8000, 8000));
    EXPECT_FALSE(IsTimeLimited(true, 1000, 8001, 0));
}

} // namespace

namespace {

TEST(AnalysisTiming, TimeLimitedSpanByCursorMove)
{
    AnalysisTiming t;
    t.Set(1000, 100, 270); // interval 0.1 s, block 0.27 s
    // Data 0 … 60 s, cursor at 10.02 s, 3 columns ahead: look-ahead end 10.4,
    // with block 10.57.
    struct {
        CursorMode mode;
        double previousEnd;
        int displaySize;
        bool displayAll;
        double start, end;
    } cases[] = {
        {CursorMode::Step, 10.2, 20, false, 10.2, 10.57},  // the new columns only
        {CursorMode::Step, 10.36, 20, false, 60.0, 10.57}, // under half a column: nothing
        {CursorMode::Drag, 0, 20, false, 8.6, 10.57},      // the last 20 columns
        {CursorMode::Drag, 0, 200, false, 0.0, 10.57},     // not before the data start
        {CursorMode::Drag, 0, 0, false, 0.0, 10.57},       // no display size: all
        {CursorMode::Full, 0, 20, true, 0.0, 10.57},       // everything shown
        {CursorMode::Full, 0, 20, false, 8.6, 10.57},      // else as a drag
        {static_cast<CursorMode>(0), 0, 20, true, 10.57, 10.57},
    };
    for (const auto& c : cases) {
        const DataSpan s =
            GetTimeLimitedSpan(t, 0.0, 60.0, 10.02, c.previousEnd, c.mode, 3, c.displaySize, c.displayAll);
        EXPECT_NEAR(s.start, c.start, 1e-9) << int(c.mode) << " " << c.previousEnd << " " << c.displaySize;
        EXPECT_NEAR(s.end, c.end, 1e-9) << int(c.mode);
    }
}

} // namespace
