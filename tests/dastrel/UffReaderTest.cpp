#include "Dastrel/UffReader.h"
#include "UffFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Dastrel;
using uff_fixture::Dataset;
using uff_fixture::Delimiter;
using uff_fixture::Render;

namespace {

struct MemFile {
    explicit MemFile(const std::string& text) : buf(text), f(fmemopen(buf.data(), buf.size(), "r")) {}
    ~MemFile() { std::fclose(f); }
    std::string buf;
    std::FILE* f;
};

bool Read(const std::string& text, UffFile& out)
{
    MemFile m(text);
    return ReadUFFFile(m.f, out);
}

std::vector<double> Ramp(int n, double scale = 0.001)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back((i - n / 2) * scale);
    return v;
}

} // namespace

TEST(UffReader, SplitsDatasetsAtExactDelimiters)
{
    Dataset a;
    a.number = 164;
    a.values = Ramp(3);
    Dataset b;
    b.values = Ramp(7);
    UffFile uff;
    ASSERT_TRUE(Read(Render(a) + "junk between\n" + Render(b), uff));
    ASSERT_EQ(uff.numbers.size(), 2u);
    EXPECT_EQ(uff.numbers[0], 164);
    EXPECT_EQ(uff.numbers[1], 58);
    EXPECT_EQ(uff.datasets[1].size(), 11u + 2u);

    // Short delimiter lines are no delimiters: nothing is found.
    std::string shortDelims = Render(b);
    for (std::size_t p; (p = shortDelims.find(Delimiter())) != std::string::npos;)
        shortDelims.replace(p, Delimiter().size(), "    -1");
    UffFile none;
    ASSERT_TRUE(Read(shortDelims, none));
    EXPECT_TRUE(none.numbers.empty());
}

TEST(UffReader, CrLfReadsExactlyLikeLf)
{
    Dataset d;
    d.values = Ramp(13);
    UffFile lf, crlf;
    ASSERT_TRUE(Read(Render(d, "\n"), lf));
    ASSERT_TRUE(Read(Render(d, "\r\n"), crlf));
    ASSERT_EQ(crlf.datasets.size(), 1u);
    EXPECT_EQ(lf.datasets, crlf.datasets);
    Dataset58 p;
    EXPECT_EQ(ParseDataset58(crlf.datasets[0], p), kParseOk);
    EXPECT_EQ(p.values.size(), 13u);
}

TEST(UffReader, SkipsNumbersZeroMinusOneAndNonNumbers)
{
    Dataset d;
    d.values = Ramp(2);
    const std::string skipped0 = Delimiter() + "\n     0\nstuff\n" + Delimiter() + "\n";
    const std::string skippedText = Delimiter() + "\nnot a number\n" + Delimiter() + "\n";
    UffFile uff;
    ASSERT_TRUE(Read(skipped0 + skippedText + Render(d), uff));
    ASSERT_EQ(uff.numbers.size(), 1u);
    EXPECT_EQ(uff.numbers[0], 58);
}

TEST(UffReader, DatasetNumbersAreReadInSixtyFourBits)
{
    // Numbers beyond 32 bits must not wrap onto 58 and be converted.
    Dataset d;
    d.values = Ramp(2);
    const std::string dataset58 = Render(d);
    const std::string numberLine = "\n    58\n";
    ASSERT_NE(dataset58.find(numberLine), std::string::npos);
    const struct {
        const char* line;
        std::int64_t number;
    } cases[] = {
        {"4294967354", 4294967354LL},   // 2^32 + 58
        {"-4294967238", -4294967238LL}, // 58 - 2^32
        {"8589934650", 8589934650LL},   // 2^33 + 58
    };
    for (const auto& c : cases) {
        std::string text = dataset58;
        text.replace(text.find(numberLine), numberLine.size(), std::string("\n") + c.line + "\n");
        UffFile uff;
        ASSERT_TRUE(Read(text, uff)) << c.line;
        ASSERT_EQ(uff.numbers.size(), 1u) << c.line;
        EXPECT_EQ(uff.numbers[0], c.number) << c.line;
    }
}

TEST(UffReader, EndOfFileInsideADatasetFailsTheRead)
{
    Dataset d;
    d.values = Ramp(6);
    std::string text = Render(d);
    text.resize(text.size() - Delimiter().size() - 1);
    UffFile uff;
    EXPECT_FALSE(Read(Render(d) + text, uff));
}

TEST(UffReader, ParsesRecordsAndValuesOfBothTypes)
{
    Dataset d2;
    d2.values = Ramp(13, 0.123456);
    UffFile uff;
    ASSERT_TRUE(Read(Render(d2), uff));
    Dataset58 p;
    ASSERT_EQ(ParseDataset58(uff.datasets[0], p), kParseOk);
    EXPECT_EQ(p.functionType, 1);
    EXPECT_EQ(p.ordinateDataType, 2);
    EXPECT_EQ(p.numberOfValues, 13);
    EXPECT_DOUBLE_EQ(p.abscissaIncrement, 1.25e-4);
    EXPECT_EQ(p.ordinateNumerator.specificDataType, 12);
    EXPECT_EQ(p.ordinateNumerator.axisLabel, "Accel");
    ASSERT_EQ(p.values.size(), 13u);
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_NEAR(p.values[i], d2.values[i], 1e-5 * std::fabs(d2.values[i]) + 1e-12);

    // Double precision values keep their full 13 significant digits.
    Dataset d4;
    d4.ordinateType = 4;
    d4.values = {M_PI, -M_E, 1.0 / 3.0, -1e-7, 12345.678901234};
    UffFile uff4;
    ASSERT_TRUE(Read(Render(d4), uff4));
    Dataset58 p4;
    ASSERT_EQ(ParseDataset58(uff4.datasets[0], p4), kParseOk);
    ASSERT_EQ(p4.values.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(p4.values[i], d4.values[i], 1e-12 * std::fabs(d4.values[i]));
}

TEST(UffReader, ParseResultCodes)
{
    struct Case {
        const char* name;
        Dataset d;
        std::int32_t code;
    };
    auto with = [](auto change) {
        Dataset d;
        d.values = Ramp(13);
        change(d);
        return d;
    };
    const Case cases[] = {
        {"ok", with([](Dataset&) {}), kParseOk},
        {"float type 3", with([](Dataset& d) { d.ordinateType = 3; }), kUnsupportedOrdinateType},
        {"uneven spacing", with([](Dataset& d) { d.spacing = 0; }), kUnsupportedSpacing},
        {"denominator", with([](Dataset& d) { d.denominatorType = 1; }), kDenominatorInUse},
        {"z axis", with([](Dataset& d) { d.zType = 17; }), kZAxisInUse},
        {"last line short", with([](Dataset& d) { d.declaredCount = 14; }), kInvalidValues},
        {"too many lines", with([](Dataset& d) { d.extraLines = 1; }), kWrongLineCount},
        {"zero values, more lines", with([](Dataset& d) { d.declaredCount = 0; }), kWrongLineCount},
        {"zero values, 11 lines", with([](Dataset& d) { d.values.clear(); }), kTooFewLines},
        {"negative count", with([](Dataset& d) { d.declaredCount = -5; }), kInvalidValues},
    };
    for (const Case& c : cases) {
        UffFile uff;
        ASSERT_TRUE(Read(Render(c.d), uff)) << c.name;
        Dataset58 p;
        EXPECT_EQ(ParseDataset58(uff.datasets[0], p), c.code) << c.name;
    }
}

TEST(UffReader, BlankAxisLabelMakesTheDatasetInvalid)
{
    Dataset d;
    d.values = Ramp(6);
    d.axisLabel = "";
    UffFile uff;
    ASSERT_TRUE(Read(Render(d), uff));
    Dataset58 p;
    EXPECT_EQ(ParseDataset58(uff.datasets[0], p), kBadRecord8 + 1);
}

TEST(UffReader, SpecificDataTypeNames)
{
    EXPECT_STREQ(GetSpecificDataTypeName(12), "acceleration");
    EXPECT_STREQ(GetSpecificDataTypeName(23), "sound power");
    EXPECT_STREQ(GetSpecificDataTypeName(0), "unknown");
    EXPECT_STREQ(GetSpecificDataTypeName(4), "unknown");
}
