/*
 * Integer and text fields are read from the current position, which moves past a field only on
 * success; a failure leaves just the blanks skipped.
 */
#include "Dastrel/FieldScanner.h"

#include <algorithm>
#include <charconv>

namespace Dastrel {

const char* ParseDoubleSlow(const char* first, const char* last, double& out)
{
    // A number beyond a double's range fails too, leaving out unchanged.
    const auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() ? ptr : nullptr;
}

bool FieldScanner::Int(int width, int& out)
{
    SkipBlanks();
    // The sign counts towards the width: width 5 on "-12345" gives -1234 and leaves the 5.
    const char* stop = p_ + std::min<std::ptrdiff_t>(width, end_ - p_);
    const char* first = p_;
    bool negative = false;
    if (first < stop && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    long long value = 0;
    const char* q = first;
    while (q < stop && *q >= '0' && *q <= '9') {
        value = value * 10 + (*q - '0');
        // Holding at 2^31 stops long digit runs overflowing, yet lets -2147483648 through;
        // +2147483648 becomes 2147483647.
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
    // A blank ends the field early: "AB CD" gives AB, and CD is left for the next field.
    while (q < end_ && q - p_ < width && !IsBlank(*q))
        ++q;
    if (q == p_)
        return false;
    out.assign(p_, q);
    p_ = q;
    return true;
}

} // namespace Dastrel
