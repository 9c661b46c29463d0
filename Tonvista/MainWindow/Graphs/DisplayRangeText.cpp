/*
 * Writes the display ranges of the three graphs as a short sectioned text, reads such text back,
 * and moves ranges so that they fit the data. The reader does not look keys up: it walks the text
 * in the order the writer uses, so a key changed, added or moved in one must be changed in the
 * other. The two fitting functions keep a range's width where the data is long enough and shift it
 * to the nearer end.
 */
#include "MainWindow/Graphs/DisplayRangeText.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace Dialog {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the text against the layout piece by piece, as scanf would.
class Scanner {
public:
    // Keeps only a view, so the text must outlive the scanner.
    explicit Scanner(std::string_view text) : rest(text) {}

    // Blanks of the layout take any run of blanks, other characters themselves.
    bool Expect(std::string_view layout)
    {
        for (char c : layout) {
            // A line break in the layout also matches none or several blanks, so CR LF line ends
            // and empty lines are accepted.
            if (IsBlank(c)) {
                SkipBlanks();
                continue;
            }
            if (rest.empty() || rest.front() != c)
                return false;
            rest.remove_prefix(1);
        }
        return true;
    }

    bool Read(double& value)
    {
        SkipBlanks();
        std::string_view digits = SignFree(rest);
        double v = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // Catches missing digits and overflow; the finite check is needed because from_chars also
        // accepts "inf" and "nan". The caller's value stays unchanged on failure.
        if (error != std::errc{} || !std::isfinite(v))
            return false;
        value = negative ? -v : v;
        // Measured from rest, not from digits, so the sign is consumed too: "-2.5" takes four
        // characters.
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        return true;
    }

    bool Read(int& value)
    {
        SkipBlanks();
        std::string_view digits = SignFree(rest);
        // Read wider than int because the sign is applied afterwards: 2147483648 fits no int, yet
        // its negative is INT_MIN. Reading stops at a decimal point, so "440.5" yields 440 and the
        // next Expect fails on ".5".
        long long v = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (error != std::errc{})
            return false;
        v = negative ? -v : v;
        if (v < INT_MIN || v > INT_MAX)
            return false;
        value = static_cast<int>(v);
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        return true;
    }

private:
    void SkipBlanks()
    {
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
    }
    // from_chars takes no sign of its own but "-"; scanf takes "+" too.
    std::string_view SignFree(std::string_view text)
    {
        // Set anew for each number, so a minus does not carry over to the next.
        negative = false;
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
            // A second sign is no number.
            if (!text.empty() && (text.front() == '+' || text.front() == '-'))
                return {};
        }
        return text;
    }

    std::string_view rest;
    bool negative = false;
};

} // namespace

// %g keeps six significant digits, so 1234.5678 is written as 1234.57 and does not come back
// exactly.
std::string FormatDisplayRanges(const DisplayRanges& r)
{
    return platform::FormatC("[TimeGraph]\nMinTime=%g\nMaxTime=%g\nMaxValue=%g\n"
                             "[FrequencyGraph]\nMinFrequency=%d\nMaxFrequency=%d\nMinValue=%g\nMaxValue=%g\n"
                             "[Sonograph]\nMinValue=%g\nMaxValue=%g\n",
                             r.minTime, r.maxTime, r.timeMaxValue, r.minFrequency, r.maxFrequency, r.frequencyMinValue,
                             r.frequencyMaxValue, r.sonographMinValue, r.sonographMaxValue);
}

// The chain stops at the first mismatch, and a partly filled result is never returned. Text after
// the last value is ignored, and the order of minimum and maximum is left to the caller.
std::optional<DisplayRanges> ParseDisplayRanges(std::string_view text)
{
    DisplayRanges r;
    Scanner s(text);
    const bool all = s.Expect("[TimeGraph]\nMinTime=") && s.Read(r.minTime) && s.Expect("\nMaxTime=") &&
                     s.Read(r.maxTime) && s.Expect("\nMaxValue=") && s.Read(r.timeMaxValue) &&
                     s.Expect("\n[FrequencyGraph]\nMinFrequency=") && s.Read(r.minFrequency) &&
                     s.Expect("\nMaxFrequency=") && s.Read(r.maxFrequency) && s.Expect("\nMinValue=") &&
                     s.Read(r.frequencyMinValue) && s.Expect("\nMaxValue=") && s.Read(r.frequencyMaxValue) &&
                     s.Expect("\n[Sonograph]\nMinValue=") && s.Read(r.sonographMinValue) && s.Expect("\nMaxValue=") &&
                     s.Read(r.sonographMaxValue);
    if (!all)
        return std::nullopt;
    return r;
}

// With a duration of 10, 8 to 12 becomes 6 to 10, -1 to 2 becomes 0 to 3, and -1 to 12 is cut to 0
// to 10.
std::pair<double, double> FitTimeRange(double from, double to, double duration)
{
    if (from >= 0 && to <= duration)
        return {from, to};
    const double width = std::min(to - from, duration);
    return from < 0 ? std::pair{0.0, width} : std::pair{duration - width, duration};
}

// The lowest frequency is 1, not 0, so the widest span is nyquist - 1. With a nyquist of 24000,
// 20000 to 26000 becomes 18000 to 24000, and 0 to 500 becomes 1 to 501.
std::pair<int, int> FitFrequencyRange(int minimum, int maximum, int nyquist)
{
    if (minimum > 0 && maximum <= nyquist)
        return {minimum, maximum};
    // Widths beyond int (a span from below zero to near INT_MAX) are cut at the data's.
    const long long width = std::min<long long>(static_cast<long long>(maximum) - minimum, nyquist - 1LL);
    const int w = static_cast<int>(width);
    return minimum <= 0 ? std::pair{1, w + 1} : std::pair{nyquist - w, nyquist};
}

} // namespace Dialog
