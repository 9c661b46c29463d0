// The display-range text pasted from the clipboard, which any program may
// have put there: read, written again, and its spans fitted to the data.
#include "FuzzInput.h"

#include "Tonvista/MainWindow/Graphs/DisplayRangeText.h"

#include <cstdlib>

namespace {

constexpr double kDuration = 10.0;
constexpr int kNyquist = 4000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Dialog::DisplayRanges> ranges = Dialog::ParseDisplayRanges(fuzz::Text(data, size));
    if (!ranges)
        return 0;
    // What was read can be copied and pasted again, and then stays as it is.
    const std::string copied = Dialog::FormatDisplayRanges(*ranges);
    const std::optional<Dialog::DisplayRanges> again = Dialog::ParseDisplayRanges(copied);
    if (!again || Dialog::FormatDisplayRanges(*again) != copied)
        std::abort();

    if (ranges->maxTime > ranges->minTime) {
        const auto [from, to] = Dialog::FitTimeRange(ranges->minTime, ranges->maxTime, kDuration);
        if (!(from >= 0 && to <= kDuration && from <= to))
            std::abort();
    }
    if (ranges->maxFrequency > ranges->minFrequency) {
        const auto [low, high] = Dialog::FitFrequencyRange(ranges->minFrequency, ranges->maxFrequency, kNyquist);
        if (!(low >= 1 && high <= kNyquist && low <= high))
            std::abort();
    }
    return 0;
}
