#pragma once
// What the analysis of the main window's graphs takes from the data: the step
// between analysis frames, the block each frame covers and the transform
// length, plus the sonograph's division of data into frames and columns.

#include <cstdint>

#include "platform/core/WinTypes.h"

namespace Dialog::Analysis {

struct AnalysisTiming {
    double interval = 0;            // seconds between analysis frames
    double intervalSamples = 0;     // the same in samples (not rounded)
    double blockSeconds = 0;        // length of one analysed block
    double blockOverlapSamples = 0; // block samples beyond one interval
    std::uint64_t blockSamples = 0; // the block rounded to whole samples
    std::uint64_t fftLength = 0;    // smallest power of two not below blockSamples

    // From the rate (samples/s), the interval and the block length (ms; the
    // block of a line count is seldom whole milliseconds).
    // False, nothing changed, when the rate or the interval is 0 or when
    // interval, interval samples and block seconds come out as they were.
    bool Set(DWORD samplesPerSec, double intervalMs, double blockMs);
};

// The column grid time lookAhead + 1 steps after the cursor; withBlock adds
// the rest of the block that column's frame needs. Never beyond dataEnd.
double GetLookAheadEnd(const AnalysisTiming& timing, double dataStart, double dataEnd, double cursorTime, int lookAhead,
                       bool withBlock);

// The cursor time snapped to the column grid that starts at dataStart.
double SnapToColumnGrid(const AnalysisTiming& timing, double dataStart, double time);

// How the cursor of a time-limited sonograph moved.
enum class CursorMode : int {
    Step = 1, // a step forward (playback, wheel): only the new columns
    Drag = 2, // the cursor dragged: the last DisplaySizeOnTimeLimited columns
    Full = 3, // everything from the data start
};

struct DataSpan {
    double start = 0;
    double end = 0;
    bool Empty() const { return !(end > start); }
};

// The data a time-limited sonograph analyses after the cursor moved to
// cursorTime; previousEnd is the look-ahead end before the move. A full
// redraw analyses only the displayed columns unless displayOnTimeLimited.
DataSpan GetTimeLimitedSpan(const AnalysisTiming& timing, double dataStart, double dataEnd, double cursorTime,
                            double previousEnd, CursorMode mode, int lookAhead, int displaySize,
                            bool displayOnTimeLimited);

struct SonographDivision {
    std::uint64_t columns = 0;         // C: columns the display takes
    std::uint64_t frames = 0;          // F: whole analysis steps in the data
    std::uint64_t framesPerColumn = 1; // K = ceil(F / C), at least 1
};

// n data frames over at most `columns` columns.
SonographDivision GetSonographDivision(const AnalysisTiming& timing, std::uint64_t n, std::uint64_t columns);

// A display limited to maxTimeMs shows only what is around the cursor once
// the data runs longer than that.
bool IsTimeLimited(bool limitTime, double maxTimeMs, std::uint64_t frameCount, DWORD samplesPerSec);

} // namespace Dialog::Analysis
