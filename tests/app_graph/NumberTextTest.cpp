// The range edits' numbers: printf's "%g" and "%.3g" whatever the locale, and
// typed text read back with non-numbers as 0.
#include "MainWindow/Graphs/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>

using namespace Dialog::NumberText;

TEST(NumberText, FormatsAsPrintfInTheCLocale)
{
    const double values[] = {0, 1, 0.1, 1e-5, 1234.567, 0.017783, 123456789, -2.5, 1e-300};
    for (double v : values) {
        char g[64], g3[64];
        std::snprintf(g, sizeof g, "%g", v);
        std::snprintf(g3, sizeof g3, "%.3g", v);
        EXPECT_EQ(FormatG(v), g) << v;
        EXPECT_EQ(Format3g(v), g3) << v;
    }
    // A locale with a decimal comma leaves the texts alone.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(FormatG(2.5), "2.5");
        EXPECT_DOUBLE_EQ(ParseDouble("2.5"), 2.5);
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(NumberText, ReadsTheLeadingNumberAndZeroForAnythingElse)
{
    struct Case {
        const char* text;
        double real;
        long long integer;
    };
    const Case cases[] = {
        {"12", 12, 12},
        {" +7.5", 7.5, 7},
        {"-3e2", -300, -3},
        {"4000Hz", 4000, 4000},
        {"abc", 0, 0},
        {"", 0, 0},
        {".5", 0.5, 0},
        {"1e999", 0, 1},
        {"99999999999999999999", 1e20, std::numeric_limits<long long>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.real) << c.text;
        EXPECT_EQ(ParseInteger(c.text), c.integer) << c.text;
    }
}
