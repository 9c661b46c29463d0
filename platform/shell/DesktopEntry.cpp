/*
 * Converts between plain text and the escaped, quoted forms used in desktop entry files. An Exec
 * value carries two layers: a writer applies QuoteExecArgument first and EscapeValue second, and
 * ExpandExecValue undoes them in the opposite order. ReadEntryKeys hands out values as written;
 * UnescapeValue, SplitList and ExpandExecValue each remove the value escapes themselves, so a
 * value must go through just one of them. The functions keep no state between calls, and those
 * that can reject their input return nullopt.
 */
#include "platform/shell/DesktopEntry.h"

#include <sstream>

namespace platform::shell {

namespace {

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values
// above U+10FFFF).
bool IsUtf8(std::string_view text)
{
    std::size_t k = 0;
    while (k < text.size()) {
        const auto c = static_cast<unsigned char>(text[k]);
        int extra = 0;
        unsigned value = 0;
        if (c < 0x80) {
            ++k;
            continue;
        }
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, so the two-byte range begins at
        // 0xC2 and needs no later check of its value.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        // k + extra is the index of the last continuation byte. A three-byte lead at index 4 of a
        // 6-byte text needs index 6, which is past the end.
        if (k + extra >= text.size())
            return false;
        for (int i = 1; i <= extra; ++i) {
            const auto t = static_cast<unsigned char>(text[k + i]);
            if ((t & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (t & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, an overlong form,
        // and ED A0 80 to 0xD800, a surrogate.
        if ((extra == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
            (extra == 3 && (value < 0x10000 || value > 0x10FFFF)))
            return false;
        k += extra + 1;
    }
    return true;
}

} // namespace

std::optional<std::string> EscapeValue(std::string_view text)
{
    if (!IsUtf8(text))
        return std::nullopt;
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // The cast matters where char is signed: bytes of multi-byte characters would be
            // negative there, hence below 0x20, and all non-ASCII text would be refused.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return std::nullopt;
            out += c;
        }
    }
    return out;
}

std::string UnescapeValue(std::string_view value)
{
    std::string out;
    for (std::size_t k = 0; k < value.size(); ++k) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[k] != '\\' || k + 1 == value.size()) {
            out += value[k];
            continue;
        }
        switch (value[++k]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += value[k];
        }
    }
    return out;
}

// Gives the quoting layer alone; the result still needs EscapeValue before it goes into a file.
// The argument a$b becomes "a\$b" here and "a\\$b" in the entry.
std::string QuoteExecArgument(std::string_view argument)
{
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        else if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

std::optional<std::vector<std::string>> ExpandExecValue(std::string_view value, const std::vector<std::string>& files)
{
    // The value escapes go first, over the whole line, so that the loop below sees the backslashes
    // that belong to the quoting.
    const std::string line = UnescapeValue(value);
    std::vector<std::string> args;
    std::string current;
    // An argument made only of field codes that gave nothing is dropped;
    // quotes or any literal character keep it, empty or not.
    bool literal = false, inArgument = false;
    // Ends the argument being built. For "app %i %f" without files, both codes leave current empty
    // and literal false, so the result is just "app".
    auto finish = [&] {
        if (inArgument && (literal || !current.empty()))
            args.push_back(current);
        current.clear();
        literal = inArgument = false;
    };
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (c == ' ' || c == '\t' || c == '\n') {
            finish();
            continue;
        }
        inArgument = true;
        if (c == '"') {
            literal = true;
            for (++k;; ++k) {
                if (k >= line.size())
                    return std::nullopt;
                if (line[k] == '"')
                    break;
                // Inside quotes a backslash makes the next character literal, whichever it is, so
                // an escaped quote does not close the argument.
                if (line[k] == '\\') {
                    if (++k >= line.size())
                        return std::nullopt;
                } else if (line[k] == '%' && k + 1 < line.size() && line[k + 1] == '%') {
                    // Skips the first of a doubled '%', so that one is added. Field codes are not
                    // expanded in quotes: "%f" there stays as text.
                    ++k;
                }
                current += line[k];
            }
            continue;
        }
        // A '%' that ends the line has no code after it and counts as an ordinary character.
        if (c != '%' || k + 1 == line.size()) {
            literal = true;
            current += c;
            continue;
        }
        const char code = line[++k];
        if (code == '%') {
            literal = true;
            current += '%';
        } else if (code == 'f' || code == 'u') {
            // The path is added whole and the split looks at the line alone, so spaces in a file
            // name do not break the argument.
            if (!files.empty())
                current += files.front();
        } else if ((code == 'F' || code == 'U') && current.empty() && !literal) {
            // A list code stands alone: each file is an argument of its own.
            args.insert(args.end(), files.begin(), files.end());
            // The files are already in args; clearing this keeps finish from treating the code as
            // one more argument.
            inArgument = false;
        }
    }
    finish();
    return args;
}

std::map<std::string, std::string> ReadEntryKeys(std::string_view text)
{
    std::map<std::string, std::string> keys;
    std::istringstream lines{std::string(text)};
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Needs the exact header, so the keys of action groups such as [Desktop Action x] do
            // not mix with the entry's own.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inGroup || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::size_t start = equals + 1;
        while (start < line.size() && line[start] == ' ')
            ++start;
        // emplace does not overwrite: when a key is repeated, its first value stands. "Name = Foo"
        // is stored as "Name" with "Foo", the spaces around '=' gone.
        keys.emplace(key, line.substr(start));
    }
    return keys;
}

std::vector<std::string> SplitList(std::string_view value)
{
    std::vector<std::string> items;
    std::string current;
    for (std::size_t k = 0; k < value.size(); ++k) {
        // An escaped separator belongs to the item: "a\;b;c;" gives "a;b" and "c". It is resolved
        // here because UnescapeValue does not know "\;" and would keep the backslash.
        if (value[k] == '\\' && k + 1 < value.size() && value[k + 1] == ';') {
            current += ';';
            ++k;
        } else if (value[k] == ';') {
            if (!current.empty())
                items.push_back(UnescapeValue(current));
            current.clear();
        } else {
            current += value[k];
        }
    }
    // The last item counts even when the list lacks its closing ';'.
    if (!current.empty())
        items.push_back(UnescapeValue(current));
    return items;
}

} // namespace platform::shell
