/*
 * Formats and parses numbers under one shared "C" locale object. Formatting switches the calling
 * thread to that locale around vsnprintf and then back, while parsing hands it straight to
 * strtod_l, and both ParseDoubleC forms differ only in how they judge the length ParsePrefix
 * consumed.
 */
#include "platform/core/Numbers.h"

#include <locale.h>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

locale_t CLocale()
{
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// strtod_l over a terminated copy; `end` is how many characters it took.
double ParsePrefix(std::string_view text, std::size_t& used)
{
    // strtod_l needs a terminating zero, which a string_view need not have.
    const std::string copy(text);
    char* end = nullptr;
    const double v = ::strtod_l(copy.c_str(), &end, CLocale());
    used = static_cast<std::size_t>(end - copy.c_str());
    return used == 0 ? 0.0 : v;
}

} // namespace

std::string FormatCV(const char* format, va_list args)
{
    if (!format)
        return {};
    const locale_t c = CLocale();
    const locale_t previous = c ? ::uselocale(c) : static_cast<locale_t>(nullptr);
    char small[256];
    // The first pass uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string out;
    // n leaves out the terminator: 255 characters still fit, 256 take the second pass. A format
    // error (negative n) gives an empty string.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    if (previous)
        ::uselocale(previous);
    return out;
}

std::string FormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatCV(format, args);
    va_end(args);
    return out;
}

std::string FormatDoubleC(double value) { return FormatC("%.15g", value); }

double ParseDoubleC(std::string_view text)
{
    std::size_t used = 0;
    return ParsePrefix(text, used);
}

bool ParseDoubleC(std::string_view text, double& value)
{
    // Empty text would otherwise pass the length check below, as 0 equals 0.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return false;
    std::size_t used = 0;
    const double v = ParsePrefix(text, used);
    // "1.5x" uses 3 of 4 characters and fails; " 1.5" passes, since skipped leading blanks count
    // as used.
    if (used != text.size())
        return false;
    value = v;
    return true;
}

} // namespace platform
