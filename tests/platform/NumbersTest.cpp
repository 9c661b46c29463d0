/*
 * Checks that number formatting and parsing give the same results whatever locale the process has
 * set. The same table of cases runs first under the C locale and then under one with a decimal
 * comma, where the plain C functions would write 0,5. The locale is process-wide state, so the
 * test sets it back to C before it ends.
 */
#include "platform/core/Numbers.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Switches the process to a locale with a decimal comma, compiling one into
// a private folder when none is installed; false when neither works.
bool UseCommaLocale(const korvex_test::TempFolder& folder)
{
    // setlocale returns null and changes nothing when a locale is missing, so the first installed
    // spelling wins.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_ALL, name))
            return true;
    if (folder.Path().empty() || ::access("/usr/bin/localedef", X_OK) != 0)
        return false;
    // LOCPATH makes the C library look in this folder, so the compiled locale has to carry the
    // name given to setlocale below.
    const std::string out = folder.File("de_DE.UTF-8");
    const std::string cmd = "/usr/bin/localedef -i de_DE -f UTF-8 " + korvex_test::ShellQuote(out) + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return false;
    ::setenv("LOCPATH", folder.Path().c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

void CheckNumbers(const std::string& where)
{
    // The 300 characters show that long results are not cut. One third comes out with 15
    // significant digits.
    struct Format {
        std::string text;
        std::string expected;
    } formats[] = {
        {platform::FormatC("%.2f", 1.5), "1.50"},
        {platform::FormatC("%g|%e", 0.5, 1e-3), "0.5|1.000000e-03"},
        {platform::FormatC("%d %s", -7, "x"), "-7 x"},
        {platform::FormatC("%s", std::string(300, 'y').c_str()), std::string(300, 'y')},
        {platform::FormatC("%s", ""), ""},
        {platform::FormatDoubleC(46.4399092870522), "46.4399092870522"},
        {platform::FormatDoubleC(1.0 / 3.0), "0.333333333333333"},
    };
    for (const Format& f : formats)
        EXPECT_EQ(f.text, f.expected) << where;

    // "2,25" tells the two forms apart: the lenient one reads 2 and stops at the comma, the strict
    // one refuses because text is left over. A leading blank is accepted, a trailing one is not,
    // and 1e-400 underflows to an accepted 0.
    struct Parse {
        const char* text;
        bool whole;   // the strict form accepts it
        double value; // what either form reads
    } parses[] = {
        {"2.25", true, 2.25}, {" -2.5e3", true, -2500}, {"+1", true, 1}, {"2,25", false, 2}, {"3.5abc", false, 3.5},
        {"1 ", false, 1},     {"abc", false, 0},        {"", false, 0},  {"--1", false, 0},  {"1e-400", true, 0},
    };
    for (const Parse& p : parses) {
        EXPECT_EQ(platform::ParseDoubleC(p.text), p.value) << where << ": " << p.text;
        // No case parses to -99, so finding it afterwards proves that a refused text left the
        // variable alone.
        double v = -99;
        EXPECT_EQ(platform::ParseDoubleC(p.text, v), p.whole) << where << ": " << p.text;
        EXPECT_EQ(v, p.whole ? p.value : -99) << where << ": " << p.text << " (untouched when refused)";
    }
    EXPECT_TRUE(std::isinf(platform::ParseDoubleC("1e400"))) << where;
    EXPECT_TRUE(std::isnan(platform::ParseDoubleC("nan"))) << where;
    double v = 0;
    // The length of 3 keeps the NUL and the 5 in the view. The literal is split because "\05"
    // would be a single octal escape.
    EXPECT_FALSE(platform::ParseDoubleC(std::string_view("1\0"
                                                         "5",
                                                         3),
                                        v))
        << where << ": a NUL inside";
}

} // namespace

TEST(NumbersC, TheProcessLocaleDoesNotLeakIn)
{
    CheckNumbers("C locale");
    korvex_test::TempFolder folder("korvex-locale");
    if (!UseCommaLocale(folder)) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed and none could be compiled";
    }
    // Plain snprintf follows the locale; without this probe the second round could pass with no
    // comma in force.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the comma locale really is active";
    CheckNumbers("comma locale");
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
}
