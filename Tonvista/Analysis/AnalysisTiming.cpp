/*
 * Turns a sample rate, a frame interval and a block length into derived timing values, and uses
 * them to place times and data on a grid of analysis columns. The free functions keep no state.
 * Those that take a timing divide by its interval, so a successful Set has to come first.
 * GetTimeLimitedSpan builds on GetLookAheadEnd to choose which data to analyse after a cursor
 * move.
 */
#include "Tonvista/Analysis/AnalysisTiming.h"

#include <algorithm>
#include <cmath>

#include "common/DSP/WaveFormat.h"

namespace Dialog::Analysis {

bool AnalysisTiming::Set(DWORD samplesPerSec, double intervalMs, double blockMs)
{
    // Written as a negation so that a NaN interval is refused as well.
    if (samplesPerSec == 0 || !(intervalMs > 0))
        return false;
    const double r = samplesPerSec;
    const double newInterval = intervalMs / 1000.0;
    const double newIntervalSamples = r * newInterval;
    const double newBlockSeconds = blockMs / 1000.0;
    if (newInterval == interval && newIntervalSamples == intervalSamples && newBlockSeconds == blockSeconds)
        return false;
    interval = newInterval;
    intervalSamples = newIntervalSamples;
    blockSeconds = newBlockSeconds;
    // Kept unrounded, and negative when the block is shorter than the interval.
    blockOverlapSamples = r * blockSeconds - intervalSamples;
    blockSamples = static_cast<std::uint64_t>(std::round(r * blockSeconds));
    fftLength = DSP::CeilPowerOfTwo(blockSamples);
    return true;
}

double GetLookAheadEnd(const AnalysisTiming& timing, double dataStart, double dataEnd, double cursorTime, int lookAhead,
                       bool withBlock)
{
    const double i = timing.interval;
    // Adding 0.5 before the floor rounds to the nearest column: with i 0.01, dataStart 0,
    // cursorTime 0.024 and lookAhead 2 this is floor(5.9) = 5, so t is 0.05.
    double t = dataStart + std::floor(((lookAhead + 1) * i + cursorTime - dataStart) / i + 0.5) * i;
    if (withBlock)
        t += timing.blockSeconds - i;
    return std::min(t, dataEnd);
}

double SnapToColumnGrid(const AnalysisTiming& timing, double dataStart, double time)
{
    return dataStart + std::round((time - dataStart) / timing.interval) * timing.interval;
}

DataSpan GetTimeLimitedSpan(const AnalysisTiming& timing, double dataStart, double dataEnd, double cursorTime,
                            double previousEnd, CursorMode mode, int lookAhead, int displaySize,
                            bool displayOnTimeLimited)
{
    if (mode == CursorMode::Full && !displayOnTimeLimited)
        mode = CursorMode::Drag;
    const double i = timing.interval;
    DataSpan span;
    span.end = GetLookAheadEnd(timing, dataStart, dataEnd, cursorTime, lookAhead, true);
    switch (mode) {
    // previousEnd is compared with an end that leaves out the block, so it has to be measured the
    // same way. Starting at dataEnd makes the span empty, because its end is capped there.
    case CursorMode::Step:
        // Less than half a column further: nothing new to show.
        span.start = GetLookAheadEnd(timing, dataStart, dataEnd, cursorTime, lookAhead, false) - previousEnd <= i / 2
                         ? dataEnd
                         : previousEnd;
        break;
    case CursorMode::Drag:
        span.start =
            displaySize < 1
                ? dataStart
                : std::max(dataStart, dataStart + std::round((span.end - displaySize * i - dataStart) / i) * i);
        break;
    case CursorMode::Full:
        span.start = dataStart;
        break;
    default:
        span.start = span.end;
        break;
    }
    return span;
}

SonographDivision GetSonographDivision(const AnalysisTiming& timing, std::uint64_t n, std::uint64_t columns)
{
    SonographDivision d;
    d.columns = columns;
    // With 1000 samples, an overlap of 100 and an interval of 100 there are 9 frames, and 4
    // columns then take (9 + 3) / 4 = 3 frames each. Data too short for one step still counts as
    // one frame.
    const double steps = (static_cast<double>(n) - timing.blockOverlapSamples) / timing.intervalSamples;
    d.frames = static_cast<std::uint64_t>(std::floor(std::max(1.0, steps)));
    d.framesPerColumn = columns == 0 ? 1 : std::max<std::uint64_t>(1, (d.frames + columns - 1) / columns);
    return d;
}

bool IsTimeLimited(bool limitTime, double maxTimeMs, std::uint64_t frameCount, DWORD samplesPerSec)
{
    if (!limitTime || samplesPerSec == 0)
        return false;
    return maxTimeMs < static_cast<double>(frameCount) / samplesPerSec * 1000.0;
}

} // namespace Dialog::Analysis
