// Fixed-width numeric and text fields of UFF records, read as the C scanner
// reads them. The number reader is inline: it runs for every value of
// datasets of millions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Dastrel {

// The blanks of the "C" locale, the only locale the program reads in.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The number at the start of [first, last) as std::from_chars reads it in
// the general format: the same value to the bit and the same end, or
// nullptr where from_chars fails.
inline const char* ParseDouble(const char* first, const char* last, double& out);

// std::from_chars itself, for the forms ParseDouble leaves to it.
const char* ParseDoubleSlow(const char* first, const char* last, double& out);

// Leading blanks are skipped and not counted, then at most `width`
// characters form the field. Parsing is locale-independent, so a user's
// decimal comma never interferes.
class FieldScanner {
public:
    explicit FieldScanner(std::string_view s) : p_(s.data()), end_(s.data() + s.size()) {}

    // A floating-point number as std::from_chars reads it, after an optional
    // '+' that no '-' follows.
    bool Double(int width, double& out)
    {
        SkipBlanks();
        const char* stop = p_ + std::min<std::ptrdiff_t>(width, end_ - p_);
        const char* first = p_;
        if (first < stop && *first == '+')
            ++first;
        double value = 0;
        const char* ptr = ParseDouble(first, stop, value);
        if (!ptr || (first != p_ && first < stop && *first == '-'))
            return false;
        out = value;
        p_ = ptr;
        return true;
    }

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

namespace number_detail {

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Eight ASCII digits in a little-endian word.
inline bool AllDigits(std::uint64_t v)
{
    return (((v & 0xF0F0F0F0F0F0F0F0) | (((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) == 0x3333333333333333);
}

inline std::uint64_t EightDigits(std::uint64_t v)
{
    v = (v & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
    v = (v & 0x00FF00FF00FF00FF) * 6553601 >> 16;
    return (v & 0x0000FFFF0000FFFF) * 42949672960001 >> 32;
}

inline bool IsDigit(char c, unsigned& value)
{
    value = static_cast<unsigned char>(c) - unsigned{'0'};
    return value <= 9;
}

// Appends the digits at p to mantissa; returns where they end.
inline const char* Digits(const char* p, const char* last, std::uint64_t& mantissa)
{
    while (last - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        if (!AllDigits(v))
            break;
        mantissa = mantissa * 100000000 + EightDigits(v);
        p += 8;
    }
    for (unsigned d; p < last && IsDigit(*p, d); ++p)
        mantissa = mantissa * 10 + d;
    return p;
}

} // namespace number_detail

inline const char* ParseDouble(const char* first, const char* last, double& out)
{
    using namespace number_detail;
    // The usual fields ("-4.99998E-01") are decimal mantissas of at most 19
    // digits with a small exponent. When the mantissa fits the 53 bits of a
    // double and the power of ten is exact, one multiplication or division
    // rounds once, correctly, so it gives the bits from_chars gives. Every
    // other form goes to from_chars itself.
    const char* p = first;
    const bool negative = p < last && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t mantissa = 0;
    const char* integer = p;
    p = Digits(p, last, mantissa);
    std::ptrdiff_t digits = p - integer;
    int scale = 0; // decimal exponent of the mantissa's last digit
    if (p < last && *p == '.') {
        const char* fraction = ++p;
        p = Digits(p, last, mantissa);
        scale = -static_cast<int>(p - fraction);
        digits += p - fraction;
    }
    // No digits ("inf", "nan", ".") or more than 64 bits surely hold.
    if (digits == 0 || digits > 19)
        return ParseDoubleSlow(first, last, out);
    if (p < last && (*p | 0x20) == 'e') {
        const char* e = p + 1;
        const bool negativeExponent = e < last && *e == '-';
        e += e < last && (*e == '-' || *e == '+') ? 1 : 0;
        unsigned d = 0;
        // Without digits the 'e' is no part of the number.
        if (e < last && IsDigit(*e, d)) {
            int exponent = 0;
            const char* exponentDigits = e;
            for (; e < last && IsDigit(*e, d); ++e) {
                if (e - exponentDigits >= 6)
                    return ParseDoubleSlow(first, last, out);
                exponent = exponent * 10 + static_cast<int>(d);
            }
            scale += negativeExponent ? -exponent : exponent;
            p = e;
        }
    }
    if (mantissa > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) {
        if (mantissa != 0)
            return ParseDoubleSlow(first, last, out);
        scale = 0;
    }
    double value = static_cast<double>(mantissa);
    value = scale < 0 ? value / kExactPowers[-scale] : value * kExactPowers[scale];
    out = negative ? -value : value;
    return p;
}

} // namespace Dastrel
