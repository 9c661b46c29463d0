// Numbers as text in the "C" locale, whatever locale the process runs in: a
// decimal point, never a comma, so that files and messages read the same
// everywhere. Every formatting and parsing of numbers goes through here.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace platform {

// printf into a std::string in the "C" locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatCV(const char* format, va_list args);

// "%.15g": enough digits for settings to read back what was written.
std::string FormatDoubleC(double value);

// strtod in the "C" locale: leading blanks skipped, then the longest number
// prefix (also "inf"/"nan"); text that is no number gives 0. Out of range
// gives +-inf or a value near zero, as strtod does.
double ParseDoubleC(std::string_view text);
// The whole text must be one number (no blanks after it); false, with
// `value` untouched, otherwise.
bool ParseDoubleC(std::string_view text, double& value);

} // namespace platform
