// The numeric fields of the records must read exactly as std::from_chars
// reads them: the quick path may change the speed, never a bit.
#include "Dastrel/FieldScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

using Dastrel::FieldScanner;
using Dastrel::ParseDouble;

namespace {

// The field reader as it was written on std::from_chars alone.
class ReferenceScanner {
public:
    explicit ReferenceScanner(std::string_view s) : p_(s.data()), end_(s.data() + s.size()) {}

    bool Double(int width, double& out)
    {
        while (p_ < end_ && Dastrel::IsBlank(*p_))
            ++p_;
        const char* stop = p_ + std::min<std::ptrdiff_t>(width, end_ - p_);
        const char* first = p_;
        if (first < stop && *first == '+')
            ++first;
        auto [ptr, ec] = std::from_chars(first, stop, out);
        if (ec != std::errc() || (first != p_ && first < stop && *first == '-'))
            return false;
        p_ = ptr;
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

struct Scanned {
    bool ok;
    std::uint64_t bits;
    friend bool operator==(const Scanned&, const Scanned&) = default;
};

// Every field of the line as the scanner reads them one after another, so a
// field that ends one character off shows in the next.
template <class Scanner>
std::vector<Scanned> ScanAll(const std::string& line, int width)
{
    Scanner s(line);
    std::vector<Scanned> out;
    for (int i = 0; i < 8; ++i) {
        double v = -12345.0;
        const bool ok = s.Double(width, v);
        out.push_back({ok, ok ? std::bit_cast<std::uint64_t>(v) : 0});
        if (!ok)
            break;
    }
    return out;
}

void ExpectSameAsFromChars(const std::string& text)
{
    double want = -1.0, got = -2.0;
    const auto [wantEnd, ec] = std::from_chars(text.data(), text.data() + text.size(), want);
    const char* gotEnd = ParseDouble(text.data(), text.data() + text.size(), got);
    if (ec != std::errc()) {
        EXPECT_EQ(gotEnd, nullptr) << '"' << text << '"';
        return;
    }
    ASSERT_NE(gotEnd, nullptr) << '"' << text << '"';
    EXPECT_EQ(gotEnd - text.data(), wantEnd - text.data()) << '"' << text << '"';
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << '"' << text << '"';
}

} // namespace

TEST(FieldScanner, OddFormsReadAsFromCharsReadsThem)
{
    const char* const texts[] = {
        // What writers print, with 2 and 3 exponent digits.
        " 4.99998E-01",
        "-4.99998E-01",
        "-1.000000000000E+00",
        "5.00000E-005",
        "1.23456789012E+002",
        // Odd but readable, or not readable at all.
        "1.E+00",
        "+1",
        "1d0",
        "1D+00",
        "  7",
        "-0.0",
        "0",
        "-0",
        ".5",
        "-.5",
        "5.",
        "-5.",
        "0x1p3",
        "1.5E+0x",
        "00012.5",
        "1e",
        "1e+",
        "1E-",
        "e5",
        "E+05",
        "-",
        "+",
        "+-1",
        "-+1",
        ".",
        "-.",
        "",
        " ",
        "1..2",
        "1.2.3",
        "1,5",
        "inf",
        "-inf",
        "INF",
        "infinity",
        "nan",
        "NaN",
        "nan(123)",
        "-nan",
        // Mantissas on both sides of 2^53 and of 19 digits.
        "9007199254740992",
        "9007199254740993",
        "9007199254740993e-3",
        "1234567890123456789",
        "12345678901234567890",
        "0.00000000000000000001234",
        "00000000000000000000001.5",
        "123456789.123456789",
        "99999999999999999999999e-5",
        // Exponents at the edge of exact powers, and far beyond.
        "1e22",
        "1e23",
        "1e-22",
        "1e-23",
        "123e20",
        "4.5e-21",
        "1e308",
        "1e309",
        "1e-320",
        "1e-400",
        "2e-324",
        "1.7976931348623157e308",
        "1e000001",
        "1e0000000000000001",
        "0e99999999",
        "0.0E+999",
        // Values whose decimal form rounds halfway between two doubles.
        "9007199254740993.0",
        "2.2250738585072011e-308",
        "0.1",
        "0.3",
        "1.0000000000000002",
    };
    for (const char* text : texts)
        ExpectSameAsFromChars(text);
}

TEST(FieldScanner, FieldsReadAsTheFromCharsScannerReadsThem)
{
    // Fields cut by their width, touching each other, with a '+' the C
    // scanner allows and from_chars does not, and blanks the width does not
    // count.
    const struct {
        std::string line;
        int width;
    } cases[] = {
        {" 4.99998E-01-4.99998E-01 1.00000E+00", 13},
        {"-1.00000E+00-2.00000E+00-3.00000E+00", 13},
        {"    -1.000000000E+00 2.000000000000E-01", 20},
        {"1.2345678E-01", 6},
        {"1.2345678E-01", 9},
        {"1.2345678E-01", 10},
        {"+1.5E+00+2.5", 13},
        {"+-1.5", 13},
        {"  +  1", 13},
        {"1.0E+001-2.0E+001", 8},
        {"\t\n 3.25\r\v\f7.5", 13},
        {"12345678901234567890123", 13},
        {"5.00000E-005 1e", 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanAll<FieldScanner>(c.line, c.width), ScanAll<ReferenceScanner>(c.line, c.width))
            << '"' << c.line << "\" width " << c.width;
}

TEST(FieldScanner, PrintedValuesOfEveryMagnitudeReadAsFromCharsReadsThem)
{
    // Values of every binary exponent, printed the ways writers print them,
    // each line cut at every width a field may have.
    std::mt19937_64 random(58);
    std::uniform_int_distribution<std::uint64_t> bits;
    const char* const formats[] = {"%.5E", "%.12E", "%.17g", "%.3e", "%.20f", "%.0f", "%.1E", "%.16E"};
    char buf[512];
    for (int i = 0; i < 20000; ++i) {
        double v = std::bit_cast<double>(bits(random));
        if (i % 2 == 0) // plain magnitudes, where the quick path works
            v = std::ldexp(static_cast<double>(bits(random) >> 11), -53 - static_cast<int>(bits(random) % 40));
        if (!std::isfinite(v))
            continue;
        std::snprintf(buf, sizeof buf, formats[i % std::size(formats)], v);
        const std::string text = buf;
        ExpectSameAsFromChars(text);
        for (int width : {4, 9, 13, 20})
            ASSERT_EQ(ScanAll<FieldScanner>(text + text, width), ScanAll<ReferenceScanner>(text + text, width))
                << '"' << text << "\" width " << width;
        if (HasFailure())
            return;
    }
}
