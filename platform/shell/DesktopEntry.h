// Desktop entry files: their value escapes, the quoting of Exec lines and
// their expansion into an argument vector, and the keys of the
// [Desktop Entry] group.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// A value of type string as it is written: "\" as "\\", newline, tab and
// carriage return as "\n", "\t", "\r". Null when the text is no UTF-8 or
// holds another control character, which an entry cannot carry.
std::optional<std::string> EscapeValue(std::string_view text);
// The reverse: "\s" "\n" "\t" "\r" "\\"; an unknown escape stays as written.
std::string UnescapeValue(std::string_view value);

// One argument of an Exec line before the value escape: in double quotes,
// with '"', '`', '$' and '\' preceded by '\', and '%' doubled.
std::string QuoteExecArgument(std::string_view argument);

// The argument vector an Exec value (as it stands in the file) starts with
// files: %f and %u give the first file, %F and %U all of them, %% a '%', the
// other field codes nothing. Null when a quote is left open or a quoted
// argument ends in a lone '\'.
std::optional<std::vector<std::string>> ExpandExecValue(std::string_view value, const std::vector<std::string>& files);

// The keys of the [Desktop Entry] group with their values as written
// (not unescaped); comments, blank lines and other groups are left out.
std::map<std::string, std::string> ReadEntryKeys(std::string_view text);

// The items of a list value ("a;b;"), unescaped; empty items dropped.
std::vector<std::string> SplitList(std::string_view value);

} // namespace platform::shell
