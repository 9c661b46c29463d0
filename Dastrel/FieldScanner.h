// Fixed-width numeric and text fields of UFF records, read as the C scanner
// reads them.
#pragma once

#include <string>
#include <string_view>

namespace Dastrel {

// The blanks of the "C" locale, the only locale the program reads in.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading blanks are skipped and not counted, then at most `width`
// characters form the field. Parsing is locale-independent, so a user's
// decimal comma never interferes.
class FieldScanner {
public:
    explicit FieldScanner(std::string_view s) : p_(s.data()), end_(s.data() + s.size()) {}

    // A floating-point number as std::from_chars reads it, after an optional
    // '+' that no '-' follows.
    bool Double(int width, double& out);
    bool Int(int width, int& out);
    bool String(int width, std::string& out);

    void SkipBlanks()
    {
        while (p_ < end_ && IsBlank(*p_))
            ++p_;
    }

private:
    const char* p_;
    const char* end_;
};

// The number at the start of [first, last) as std::from_chars reads it in
// the general format: the same value to the bit and the same end, or
// nullptr where from_chars fails.
const char* ParseDouble(const char* first, const char* last, double& out);

} // namespace Dastrel
