// The display-range text of Copy Range and Paste Range: its exact layout, the
// reading of foreign text, and the fitting of pasted spans to the data.
#include "MainWindow/Graphs/DisplayRangeText.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using Dialog::DisplayRanges;
using Dialog::FitFrequencyRange;
using Dialog::FitTimeRange;
using Dialog::FormatDisplayRanges;
using Dialog::ParseDisplayRanges;

// Key names repeat between the sections: MaxValue stands in all three and MinValue in two, so only
// the section tells which value is meant. The edits made to this text further down must pick their
// place with that in mind.
const char* const kLive8000 = "[TimeGraph]\nMinTime=0\nMaxTime=0\nMaxValue=1\n[FrequencyGraph]\nMinFrequency=20\n"
                              "MaxFrequency=4000\nMinValue=1e-05\nMaxValue=0.1\n[Sonograph]\nMinValue=0.0001\n"
                              "MaxValue=0.1\n";

// The nine numbers stand in the order of the text above, so the two must be changed together.
DisplayRanges Live8000() { return {0, 0, 1, 20, 4000, 1e-05, 0.1, 0.0001, 0.1}; }

// Compares without any tolerance, so a single digit lost in writing or reading fails. A field
// added to DisplayRanges needs its own line here, or the round trip would not check it.
void ExpectSame(const DisplayRanges& a, const DisplayRanges& b)
{
    EXPECT_EQ(a.minTime, b.minTime);
    EXPECT_EQ(a.maxTime, b.maxTime);
    EXPECT_EQ(a.timeMaxValue, b.timeMaxValue);
    EXPECT_EQ(a.minFrequency, b.minFrequency);
    EXPECT_EQ(a.maxFrequency, b.maxFrequency);
    EXPECT_EQ(a.frequencyMinValue, b.frequencyMinValue);
    EXPECT_EQ(a.frequencyMaxValue, b.frequencyMaxValue);
    EXPECT_EQ(a.sonographMinValue, b.sonographMinValue);
    EXPECT_EQ(a.sonographMaxValue, b.sonographMaxValue);
}

TEST(DisplayRangeText, LiveViewAt8000HzIsExactEvenUnderADecimalCommaLocale)
{
    EXPECT_EQ(FormatDisplayRanges(Live8000()), kLive8000);
    // The locale stays in force until the test ends, so both the formatting and the parsing below
    // run under it.
    const korvex_test::CommaLocale comma(LC_NUMERIC);
    // Stops the test here, since without a decimal comma the checks below would pass and prove
    // nothing.
    ASSERT_EQ(korvex_test::CommaLocale::PlainHalf(), "0,5") << "no locale with a decimal comma could be made";
    EXPECT_EQ(FormatDisplayRanges(Live8000()), kLive8000);
    // The times are fractions on purpose: a reader that follows the locale would stop at the point
    // and take 0.5 as 0.
    const auto read = ParseDisplayRanges("[TimeGraph]\nMinTime=0.5\nMaxTime=1.25\nMaxValue=1\n[FrequencyGraph]\n"
                                         "MinFrequency=20\nMaxFrequency=4000\nMinValue=1e-05\nMaxValue=0.1\n"
                                         "[Sonograph]\nMinValue=0.0001\nMaxValue=0.1\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->minTime, 0.5);
    EXPECT_EQ(read->maxTime, 1.25);
}

TEST(DisplayRangeText, CopiedTextReadsBackToTheSameNineValues)
{
    // Integers at the edges of int: 8 bytes read into 4 would lose them.
    const DisplayRanges wide{-0.25, 12345.5, 0.75, INT_MIN, INT_MAX, 2.5e-7, 3e+08, 1e-300, 1e300};
    // Values such as 0.1 have no exact binary form, so the text must carry enough digits to lead
    // back to the very same double.
    for (const DisplayRanges& r : {Live8000(), wide}) {
        const auto read = ParseDisplayRanges(FormatDisplayRanges(r));
        ASSERT_TRUE(read) << FormatDisplayRanges(r);
        ExpectSame(*read, r);
    }
}

TEST(DisplayRangeText, ForeignTextIsReadAsScanningWouldOrRefusedWhole)
{
    const std::string good = kLive8000;
    // Changes the first match only, and text.replace throws when there is none. A repeated key
    // therefore needs its surroundings: "MaxValue=0.1\n[Sonograph]" reaches the frequency graph's
    // maximum, as the sonograph's has no section after it.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        bool read;
    };
    // The missing maximum is cut nine characters after the last "MaxValue=" begins, which keeps
    // the key and drops its number. 4294967296 is 2^32, which would become 0 if cut down to 32
    // bits.
    const Case cases[] = {
        {"CR LF line ends",
         "[TimeGraph]\r\nMinTime=0\r\nMaxTime=0\r\nMaxValue=1\r\n[FrequencyGraph]\r\n"
         "MinFrequency=20\r\nMaxFrequency=4000\r\nMinValue=1e-05\r\nMaxValue=0.1\r\n"
         "[Sonograph]\r\nMinValue=0.0001\r\nMaxValue=0.1\r\n",
         true},
        {"blanks and plus signs", replaced("MinTime=0\n", "MinTime= +0 \n\n  "), true},
        {"no final line end", good.substr(0, good.size() - 1), true},
        {"empty", "", false},
        {"no [Sonograph] part", good.substr(0, good.find("[Sonograph]")), false},
        {"sonograph maximum missing", good.substr(0, good.rfind("MaxValue=") + 9), false},
        {"infinite value", replaced("MaxValue=0.1\n[Sonograph]", "MaxValue=inf\n[Sonograph]"), false},
        {"not a number", replaced("MinValue=0.0001", "MinValue=nan"), false},
        {"overflowing value", replaced("MaxValue=1\n", "MaxValue=1e999\n"), false},
        {"frequency beyond int", replaced("MaxFrequency=4000", "MaxFrequency=4294967296"), false},
        {"fractional frequency", replaced("MinFrequency=20", "MinFrequency=20.5"), false},
        {"double sign", replaced("MinTime=0", "MinTime=-+0"), false},
        {"other section name", replaced("[TimeGraph]", "[TimeGraf]"), false},
        {"lower-case key", replaced("MaxTime", "maxtime"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDisplayRanges(c.text).has_value(), c.read) << c.what << ":\n" << c.text;
}

TEST(DisplayRangeText, PastedSpansAreMovedInsideTheDataKeepingTheirWidth)
{
    // The pasted span, the length of the data, then the span expected.
    struct TimeCase {
        double from, to, duration, a, b;
    };
    // In the last case the width is 1 and the data ends at 2, so the span becomes 1 to 2. All the
    // numbers are exact in binary, which lets the pairs be compared for equality.
    const TimeCase times[] = {
        {0.5, 1.5, 1, 0, 1},         // wider than the data: all of it
        {-1, 0.5, 1, 0, 1},          // starts before: from 0
        {0.25, 0.75, 1, 0.25, 0.75}, // inside: as it is
        {0, 0.5, 1, 0, 0.5},
        {0.5, 1, 1, 0.5, 1},      // inside up to an edge: as it is
        {0, 1, 1, 0, 1},          // exactly the data
        {-0.25, 0.25, 1, 0, 0.5}, // starts before, inside after: width kept
        {0.75, 1.25, 2, 0.75, 1.25},
        {1.5, 2.5, 2, 1, 2}, // ends after: up to the end
    };
    for (const TimeCase& c : times)
        EXPECT_EQ(FitTimeRange(c.from, c.to, c.duration), std::pair(c.a, c.b)) << c.from << ".." << c.to;

    struct FrequencyCase {
        int min, max, nyquist, a, b;
    };
    // The lowest frequency allowed is 1, not 0, so 0 to 100 moves to 1 to 101. At the upper end,
    // 10000 to 30000 is 20000 wide and moves down to 2050 to 22050. INT_MIN to INT_MAX has a width
    // that int cannot hold, so it must be worked out in a wider type.
    const FrequencyCase frequencies[] = {
        {0, 30000, 22050, 1, 22050},
        {10000, 30000, 22050, 2050, 22050},
        {20, 4000, 22050, 20, 4000},
        {0, 100, 22050, 1, 101},
        {INT_MIN, INT_MAX, 22050, 1, 22050}, // a width beyond int
        {-5, 10, 4000, 1, 16},
        {1, 100, 22050, 1, 100}, // from the first line: as it is
        {20, 22050, 22050, 20, 22050},
    };
    for (const FrequencyCase& c : frequencies)
        EXPECT_EQ(FitFrequencyRange(c.min, c.max, c.nyquist), std::pair(c.a, c.b)) << c.min << ".." << c.max;
}

} // namespace
