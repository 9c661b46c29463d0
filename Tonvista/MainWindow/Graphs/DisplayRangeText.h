// The display ranges of all graphs as the text that Copy Range puts on the
// clipboard and Paste Range reads back, and the fitting of pasted spans to
// the shown data. Headless: numbers in the "C" locale whatever the process's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Dialog {

struct DisplayRanges {
    double minTime = 0, maxTime = 0; // seconds
    double timeMaxValue = 0;
    int minFrequency = 0, maxFrequency = 0; // whole Hz
    double frequencyMinValue = 0, frequencyMaxValue = 0;
    double sonographMinValue = 0, sonographMaxValue = 0;
};

// "[TimeGraph]\nMinTime=..." with every line ended by "\n".
std::string FormatDisplayRanges(const DisplayRanges& ranges);

// All nine values, or nothing. Text is matched as the C library's scanning
// would match it ("\n" of the layout takes any run of white space, so "\r\n"
// line ends pass), but a number that is not finite, or an integer out of
// range, ends the match: pasted text is foreign input.
std::optional<DisplayRanges> ParseDisplayRanges(std::string_view text);

// A time span (seconds) moved inside [0, duration], keeping its width where
// it fits. The span must be non-empty (to > from).
std::pair<double, double> FitTimeRange(double from, double to, double duration);
// A frequency span (Hz) moved inside [1, nyquist], keeping its width where it
// fits. The span must be non-empty (max > min).
std::pair<int, int> FitFrequencyRange(int minimum, int maximum, int nyquist);

} // namespace Dialog
