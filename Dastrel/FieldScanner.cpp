#include "Dastrel/FieldScanner.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace Dastrel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

const char* ParseDoubleSlow(const char* first, const char* last, double& out)
{
    const auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() ? ptr : nullptr;
}

} // namespace

namespace {

// Eight ASCII digits in a little-endian word.
bool AllDigits(std::uint64_t v)
{
    return (((v & 0xF0F0F0F0F0F0F0F0) | (((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) == 0x3333333333333333);
}

std::uint64_t EightDigits(std::uint64_t v)
{
    v = (v & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
    v = (v & 0x00FF00FF00FF00FF) * 6553601 >> 16;
    return (v & 0x0000FFFF0000FFFF) * 42949672960001 >> 32;
}

// Appends the digits at p to mantissa; returns where they end.
const char* Digits(const char* p, const char* last, std::uint64_t& mantissa)
{
    while (last - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        if (!AllDigits(v))
            break;
        mantissa = mantissa * 100000000 + EightDigits(v);
        p += 8;
    }
    for (unsigned d; p < last && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
        mantissa = mantissa * 10 + d;
    return p;
}

} // namespace

const char* ParseDouble(const char* first, const char* last, double& out)
{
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
        // Without digits the 'e' is no part of the number.
        if (e < last && static_cast<unsigned char>(*e) - unsigned{'0'} <= 9) {
            int exponent = 0;
            const char* exponentDigits = e;
            for (unsigned d; e < last && (d = static_cast<unsigned char>(*e) - unsigned{'0'}) <= 9; ++e) {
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

bool FieldScanner::Double(int width, double& out)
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

bool FieldScanner::Int(int width, int& out)
{
    SkipBlanks();
    const char* stop = p_ + std::min<std::ptrdiff_t>(width, end_ - p_);
    const char* first = p_;
    bool negative = false;
    if (first < stop && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    long long value = 0;
    const char* q = first;
    while (q < stop && IsDigit(*q)) {
        value = value * 10 + (*q - '0');
        if (value > 0x80000000LL)
            value = 0x80000000LL;
        ++q;
    }
    if (q == first)
        return false;
    value = negative ? -value : value;
    out = static_cast<int>(value < -0x7FFFFFFFLL - 1 ? -0x7FFFFFFFLL - 1 : (value > 0x7FFFFFFF ? 0x7FFFFFFF : value));
    p_ = q;
    return true;
}

bool FieldScanner::String(int width, std::string& out)
{
    SkipBlanks();
    const char* q = p_;
    while (q < end_ && q - p_ < width && !IsBlank(*q))
        ++q;
    if (q == p_)
        return false;
    out.assign(p_, q);
    p_ = q;
    return true;
}

} // namespace Dastrel
