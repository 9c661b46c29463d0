// Numbers of the range edits, always in the "C" locale whatever the process
// locale is: "%g" and "%.3g" texts, and reading back what was typed.
#pragma once

#include <string>

namespace Dialog::NumberText {

// printf's "%g" (six significant digits).
std::string FormatG(double value);
// printf's "%.3g".
std::string Format3g(double value);
// The number at the start of the text (leading blanks and "+" allowed);
// text that does not start with a number reads as 0.
double ParseDouble(const std::string& text);
// A decimal integer read the same way; out-of-range values saturate.
long long ParseInteger(const std::string& text);

} // namespace Dialog::NumberText
