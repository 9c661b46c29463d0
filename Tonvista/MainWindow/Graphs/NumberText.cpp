/*
 * Turns numbers into edit texts and typed texts into numbers with the locale-independent
 * std::to_chars and std::from_chars. Both parsers begin at NumberStart and ignore whatever follows
 * the number, so "12 Hz" reads as 12.
 */
#include "MainWindow/Graphs/NumberText.h"

#include <charconv>
#include <limits>

namespace Dialog::NumberText {

namespace {

std::string Format(double value, int precision)
{
    // Ample for the general format at up to six digits, so the result needs no error check.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    return std::string(buffer, r.ptr);
}

// The start of the number: blanks skipped, a "+" sign dropped.
const char* NumberStart(const std::string& text)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // std::from_chars accepts no plus sign. In "+-5" the plus is kept, so the text fails to parse
    // and gives 0.
    if (*p == '+' && p[1] != '-')
        ++p;
    return p;
}

} // namespace

std::string FormatG(double value) { return Format(value, 6); }

std::string Format3g(double value) { return Format(value, 3); }

double ParseDouble(const std::string& text)
{
    const char* p = NumberStart(text);
    double value = 0;
    const auto r = std::from_chars(p, text.c_str() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range)
        return 0;
    return r.ec == std::errc() ? value : 0;
}

long long ParseInteger(const std::string& text)
{
    const char* p = NumberStart(text);
    long long value = 0;
    const auto r = std::from_chars(p, text.c_str() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range)
        return *p == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return r.ec == std::errc() ? value : 0;
}

} // namespace Dialog::NumberText
