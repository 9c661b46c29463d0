#include "Dastrel/UffReader.h"
#include "UffFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <span>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Memory that cannot be had under a lowered address-space limit must come
// back as a failed read, as in Dastrel itself, not end the test program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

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

// Written with 6 significant digits and read back.
void ExpectValues(std::span<const double> got, const std::vector<double>& expected, const char* name)
{
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-5 * std::fabs(expected[i])) << name << " " << i;
}

} // namespace

TEST(UffReader, DelimiterIsMinusOneInTheNumberFieldAndBlanks)
{
    const struct {
        std::string line;
        bool delimiter;
    } cases[] = {
        {Delimiter(), true},
        {"    -1", true},
        {"    -1   ", true},
        {"    -1" + std::string(200, ' '), true},
        {"   -1", false},   // not in the six columns
        {"     -1", false}, // nor further right
        {"-1", false},
        {"    -10", false},
        {"    -1.00E+00", false},        // a value field that begins like one
        {"    -1.000000000E+00", false}, // the same in 20 columns
        {Delimiter() + "x", false},
        {"    -1" + std::string(20, ' ') + "2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDelimiter(c.line), c.delimiter) << '"' << c.line << '"';
}

TEST(UffReader, SplitsDatasetsAtDelimitersOfEveryWidth)
{
    // Each file shows one way writers end their datasets; all hold the same
    // datasets 164 and 58 with junk between them.
    auto file = [](const std::string& delimiter, const char* eol) {
        Dataset a;
        a.number = 164;
        a.values = Ramp(3);
        a.delimiter = delimiter;
        Dataset b;
        b.values = Ramp(7);
        b.delimiter = delimiter;
        return Render(a, eol) + "junk between" + eol + Render(b, eol);
    };
    Dataset shortEnd;
    shortEnd.values = Ramp(7);
    shortEnd.delimiter = "    -1";
    Dataset longEnd = shortEnd;
    longEnd.delimiter = Delimiter();
    Dataset mixed164 = shortEnd;
    mixed164.number = 164;
    mixed164.values = Ramp(3);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"80 columns", file(Delimiter(), "\n")},
        {"6 columns", file("    -1", "\n")},
        {"6 columns, CR LF", file("    -1", "\r\n")},
        {"trailing blanks", file("    -1   ", "\n")},
        // One file, both widths: every dataset counts, whichever closes it.
        {"both widths", Render(mixed164) + "junk between\n" + Render(longEnd)},
        {"long then short", Render(Dataset{.number = 164, .values = Ramp(3)}) + "junk between\n" + Render(shortEnd)},
    };
    for (const auto& c : cases) {
        UffFile uff;
        ASSERT_TRUE(Read(c.text, uff)) << c.name;
        ASSERT_EQ(uff.numbers.size(), 2u) << c.name;
        EXPECT_EQ(uff.numbers[0], 164) << c.name;
        EXPECT_EQ(uff.numbers[1], 58) << c.name;
        Dataset58 p;
        ASSERT_EQ(ParseDataset58(uff.datasets[1], p), kParseOk) << c.name;
        ExpectValues(p.values, Ramp(7), c.name);
    }
}

TEST(UffReader, ValueFieldsThatBeginLikeADelimiterStayData)
{
    // Values of -1 printed with fewer digits than usual fill their fields
    // as "    -1.00E+00" (13 columns) or "    -1.000000000E+00" (20): the
    // lines begin with the delimiter's six characters, the last one holds
    // nothing else. The dataset behind must still be found.
    Dataset single;
    single.values = {-1, -1, -1, -1, -1, -1, -1};
    single.valuePrecision = 2;
    single.delimiter = "    -1";
    Dataset dbl = single;
    dbl.ordinateType = 4;
    dbl.values = {-1, -1, -1, -1, -1};
    dbl.valuePrecision = 9;
    Dataset after;
    after.values = Ramp(2);
    after.delimiter = "    -1";
    for (const Dataset& d : {single, dbl}) {
        const std::string text = Render(d) + Render(after);
        ASSERT_NE(text.find("\n    -1.00"), std::string::npos);
        UffFile uff;
        ASSERT_TRUE(Read(text, uff)) << d.ordinateType;
        ASSERT_EQ(uff.numbers.size(), 2u) << d.ordinateType;
        Dataset58 p;
        ASSERT_EQ(ParseDataset58(uff.datasets[0], p), kParseOk) << d.ordinateType;
        EXPECT_TRUE(std::ranges::equal(p.values, d.values)) << d.ordinateType;
        ASSERT_EQ(ParseDataset58(uff.datasets[1], p), kParseOk) << d.ordinateType;
        ExpectValues(p.values, after.values, "after");
    }
}

TEST(UffReader, ThreeDigitExponentsAndALastLineOfOneValue)
{
    // As some C libraries print them: "5.00000E-005", with negative values
    // filling all 13 columns, so neighbouring fields touch.
    for (int type : {2, 4}) {
        Dataset d;
        d.ordinateType = type;
        d.exponentDigits = 3;
        d.dx = 5e-5;
        d.delimiter = "    -1";
        d.values = Ramp(type == 2 ? 13 : 9, -0.0123);
        const std::string text = Render(d, "\r\n");
        ASSERT_NE(text.find(" 5.00000E-005"), std::string::npos);
        ASSERT_NE(text.find(type == 2 ? "E-002-" : "E-002\r\n"), std::string::npos);
        UffFile uff;
        ASSERT_TRUE(Read(text, uff)) << type;
        ASSERT_EQ(uff.datasets.size(), 1u) << type;
        Dataset58 p;
        ASSERT_EQ(ParseDataset58(uff.datasets[0], p), kParseOk) << type;
        EXPECT_DOUBLE_EQ(p.abscissaIncrement, 5e-5) << type;
        EXPECT_EQ(p.abscissaMinimum, 0.0) << type;
        ASSERT_EQ(p.values.size(), d.values.size()) << type;
        for (std::size_t i = 0; i < d.values.size(); ++i)
            EXPECT_NEAR(p.values[i], d.values[i], 1e-5 * std::fabs(d.values[i])) << type << " " << i;
    }
}

TEST(UffReader, BinaryDatasetsAreSkippedByTheirByteCount)
{
    Dataset d;
    d.values = Ramp(4);
    // Bytes that look like a delimiter and a dataset number, and a long run
    // without a line end: only the count tells where the values end.
    const std::string bytes = std::string("\n    -1\n    58\n") + std::string(300, '\0') + "\x01\xff\r\n";
    const std::string binary = uff_fixture::RenderBinary(d, bytes);
    UffFile uff;
    ASSERT_TRUE(Read(Render(d) + binary + Render(d), uff));
    ASSERT_EQ(uff.numbers.size(), 3u);
    EXPECT_EQ(uff.numbers[1], 58);
    const std::vector<DatasetForm> forms = {DatasetForm::Text, DatasetForm::Binary, DatasetForm::Text};
    EXPECT_EQ(uff.forms, forms);
    Dataset58 p;
    ASSERT_EQ(ParseDataset58(uff.datasets[2], p), kParseOk);
    ExpectValues(p.values, d.values, "after binary");

    // Values cut short by the end of the file end the read like any dataset.
    UffFile cut;
    EXPECT_FALSE(Read(Render(d) + binary.substr(0, binary.size() - 200), cut));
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

namespace {

// The lines of the first dataset, read from a stream and from a file by name
// (mapped in place); both must split the text alike.
std::vector<std::string> LinesOf(const Lines& lines)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out.emplace_back(lines[i]);
    return out;
}

} // namespace

TEST(UffReader, LinesSplitAsTheLineReaderOf255CharactersDoes)
{
    const std::string x254(254, 'x');
    const std::string x255(255, 'x');
    const std::string x300(300, 'y');
    const struct {
        const char* name;
        std::string body;
        std::vector<std::string> lines;
    } cases[] = {
        {"plain and CR LF", "a\nb\r\nc\n", {"a", "b", "c"}},
        {"a CR inside a line stays", "a\rb\n", {"a\rb"}},
        {"255 characters fill a piece; the line end is a piece of its own", x255 + "\n", {x255, ""}},
        {"a longer line counts as several", x300 + "\n", {x300.substr(0, 255), x300.substr(255)}},
        {"CR LF across the piece edge", x254 + "\r\n", {x254, ""}},
        {"a NUL ends its piece", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},
        {"a CR before the NUL goes too", std::string("ab\r\0cd\n", 7), {"ab"}},
        // Line ends and NULs on both sides of the steps a scan may take.
        {"line ends about 16-byte steps",
         x300.substr(0, 15) + "\n" + x300.substr(0, 16) + "\n" + x300.substr(0, 17) + "\n" + x300.substr(0, 33) +
             "\r\n",
         {x300.substr(0, 15), x300.substr(0, 16), x300.substr(0, 17), x300.substr(0, 33)}},
        {"a NUL past a 16-byte step",
         std::string(20, 'a') + '\0' + std::string(20, 'b') + "\nc\n",
         {std::string(20, 'a'), "c"}},
        {"a NUL in the last bytes of a full piece", x254 + '\0' + "tail\n", {x254, "tail"}},
        {"a NUL-ended long piece",
         std::string(10, 'z') + '\0' + std::string(300, 'w') + "\n",
         {std::string(10, 'z'), std::string(56, 'w')}},
    };
    korvex_test::TempFolder folder("dastrel-lines");
    for (const auto& c : cases)
        for (const char* end : {"    -1\n", "    -1"}) { // the last line with and without its line end
            const std::string text = "    -1\n    58\n" + c.body + end;
            UffFile streamed;
            ASSERT_TRUE(Read(text, streamed)) << c.name;
            ASSERT_EQ(streamed.datasets.size(), 1u) << c.name;
            EXPECT_EQ(LinesOf(streamed.datasets[0]), c.lines) << c.name;

            const std::string path = folder.File("lines.unv");
            std::ofstream(path, std::ios::binary) << text;
            UffFile mapped;
            ASSERT_TRUE(ReadUFFFile(path, mapped)) << c.name;
            ASSERT_EQ(mapped.datasets.size(), 1u) << c.name;
            EXPECT_EQ(LinesOf(mapped.datasets[0]), c.lines) << c.name;
        }
}

TEST(UffReader, FilesByNameEmptyMissingAndNotRegular)
{
    korvex_test::TempFolder folder("dastrel-files");
    const std::string empty = folder.File("empty.unv");
    std::ofstream(empty, std::ios::binary).flush();
    UffFile uff;
    EXPECT_TRUE(ReadUFFFile(empty, uff));
    EXPECT_TRUE(uff.numbers.empty());
    EXPECT_FALSE(ReadUFFFile(folder.File("missing.unv"), uff));

    // A pipe has no size to map: it is read as a stream.
    Dataset d;
    d.values = Ramp(7);
    const std::string fifo = folder.File("pipe.unv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = Render(d);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
    UffFile piped;
    const bool ok = ReadUFFFile(fifo, piped);
    writer.join();
    ASSERT_TRUE(ok);
    ASSERT_EQ(piped.datasets.size(), 1u);
    Dataset58 p;
    ASSERT_EQ(ParseDataset58(piped.datasets[0], p), kParseOk);
    ExpectValues(p.values, d.values, "piped");
}

namespace {

// The three ways a text reaches the reader: a stream of known size, a pipe
// (read a buffer at a time, as a stream of unknown size) and a file by name
// (mapped).
enum class Way { Stream, Pipe, Mapped };
constexpr Way kWays[] = {Way::Stream, Way::Pipe, Way::Mapped};

const char* Name(Way way) { return way == Way::Stream ? "stream" : way == Way::Pipe ? "pipe" : "mapped"; }

bool ReadBy(Way way, const std::string& text, UffFile& out)
{
    if (way == Way::Stream)
        return Read(text, out);
    korvex_test::TempFolder folder("dastrel-ways");
    const std::string path = folder.File("in.unv");
    if (way == Way::Mapped) {
        std::ofstream(path, std::ios::binary) << text;
        return ReadUFFFile(path, out);
    }
    // A pipe closed by a reader that stopped early must not end the test.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(path, std::ios::binary) << text; });
    const bool ok = ReadUFFFile(path, out);
    writer.join();
    ::sigaction(SIGPIPE, &previous, nullptr);
    return ok;
}

} // namespace

// A line of a stream far longer than any record (more than 1 MiB) ends the
// read where it stands, the dataset it is in kept as damaged, so that a
// stream without line ends is not read on and on; one of 1 MiB is still read
// as pieces. A mapped file is read whole: its long lines count as lines of
// 255 characters, and the datasets after them are read. The data bytes of a
// binary dataset are no line, however long they run without a line end.
TEST(UffReader, ALineFarLongerThanAnyRecordEndsTheReadOfAStreamThere)
{
    constexpr std::size_t kLongest = std::size_t{1} << 20;
    Dataset d;
    d.values = Ramp(4);
    const std::string good = Render(d);
    const auto withLine = [](int number, std::size_t length) {
        return Delimiter() + "\n" + std::to_string(number) + "\n" + std::string(length, 'x') + "\n" + Delimiter() +
               "\n";
    };
    using F = DatasetForm;
    const std::vector<F> all = {F::Text, F::Text, F::Text};
    const struct {
        const char* name;
        std::string text;
        std::vector<DatasetForm> streamed; // read as a stream or a pipe
        std::vector<DatasetForm> mapped;
    } cases[] = {
        // In a dataset a stream does not keep, so that only the line counts.
        {"a line of 1 MiB", good + withLine(164, kLongest) + good, all, all},
        {"a line one byte longer", good + withLine(164, kLongest + 1) + good, {F::Text, F::Damaged}, all},
        {"in a dataset 58", good + withLine(58, 2 * kLongest) + good, {F::Text, F::Damaged}, all},
        {"before any dataset", std::string(kLongest + 1, '\0') + "\n" + good, {}, {F::Text}},
        {"binary data without a line end",
         good + uff_fixture::RenderBinary(d, std::string(2 * kLongest, '\0')) + good,
         {F::Text, F::Binary, F::Text},
         {F::Text, F::Binary, F::Text}},
    };
    for (const auto& c : cases)
        for (const Way way : kWays) {
            SCOPED_TRACE(std::string(c.name) + ", " + Name(way));
            UffFile uff;
            ASSERT_TRUE(ReadBy(way, c.text, uff));
            const std::vector<DatasetForm>& forms = way == Way::Mapped ? c.mapped : c.streamed;
            ASSERT_EQ(uff.forms, forms);
            if (forms == all)
                for (const std::size_t i : {0, 2}) {
                    Dataset58 p;
                    ASSERT_EQ(ParseDataset58(uff.datasets[i], p), kParseOk);
                    ExpectValues(p.values, d.values, "around the long line");
                }
        }
}

// A stream keeps a dataset 58 only as far as its record 7 allows: with one
// line more it is known not to convert (the same outcome as whole), and the
// read ends there, so that an endless one is not read for ever. A mapped file
// is read on to the datasets behind.
TEST(UffReader, ADatasetOfAStreamEndsTheReadWhereItOverrunsItsRecord7)
{
    Dataset d;
    d.values = Ramp(13);
    Dataset twoMore = d;
    twoMore.extraLines = 2;
    Dataset negative = d;
    negative.declaredCount = -1;
    std::string noRecord7 = Render(d);
    noRecord7.replace(noRecord7.find("         2        13"), 20, std::string(20, 'y'));
    using F = DatasetForm;
    const struct {
        const char* name;
        std::string overrun;
        std::int32_t code;
        std::size_t linesKept; // on a stream
    } cases[] = {
        {"two data lines too many", Render(twoMore), kWrongLineCount, 11 + 3 + 1},
        {"a negative count", Render(negative), kInvalidValues, 12},
        {"a record 7 that does not scan", noRecord7, kBadRecord7, 12},
    };
    for (const auto& c : cases)
        for (const Way way : kWays) {
            SCOPED_TRACE(std::string(c.name) + ", " + Name(way));
            UffFile uff;
            ASSERT_TRUE(ReadBy(way, Render(d) + c.overrun + Render(d), uff));
            const std::vector<F> forms(way == Way::Mapped ? 3 : 2, F::Text);
            ASSERT_EQ(uff.forms, forms);
            if (way != Way::Mapped) {
                EXPECT_EQ(uff.datasets[1].size(), c.linesKept);
            }
            Dataset58 p;
            EXPECT_EQ(ParseDataset58(uff.datasets[1], p), c.code);
            for (std::size_t i = 0; i < uff.datasets.size(); i += 2) {
                ASSERT_EQ(ParseDataset58(uff.datasets[i], p), kParseOk) << i;
                ExpectValues(p.values, d.values, "beside it");
            }
        }
}

TEST(UffReader, LongDatasetsScanAlikeWhereverALineFails)
{
    // Enough lines for the values to be scanned in parts on several
    // threads: every part must keep its values in place and report its
    // faults.
    constexpr std::size_t kLines = 150000;
    Dataset d;
    for (std::size_t i = 0; i < kLines * 6 - 3; ++i)
        d.values.push_back(0.5 * std::sin(static_cast<double>(i) * 0.01));
    const std::string text = Render(d);
    const std::size_t firstData = [&] {
        std::size_t at = 0;
        for (int i = 0; i < 13; ++i)
            at = text.find('\n', at) + 1;
        return at;
    }();
    constexpr std::size_t kLine = 6 * 13 + 1;
    const struct {
        const char* name;
        std::size_t line; // the data line to spoil; kLines for none
        std::int32_t code;
    } cases[] = {
        {"whole", kLines, kParseOk},
        {"first line", 0, kInvalidValues},
        {"middle", kLines / 2 + 7, kInvalidValues},
        {"last full line", kLines - 2, kInvalidValues},
    };
    for (const auto& c : cases) {
        std::string spoilt = text;
        if (c.line < kLines)
            spoilt.replace(firstData + c.line * kLine + 13, 13, "     garbage ");
        UffFile uff;
        ASSERT_TRUE(Read(spoilt, uff)) << c.name;
        Dataset58 p;
        ASSERT_EQ(ParseDataset58(uff.datasets[0], p), c.code) << c.name;
        if (c.code == kParseOk)
            ExpectValues(p.values, d.values, c.name);
        else
            EXPECT_TRUE(p.values.empty()) << c.name;
    }
}

TEST(UffReader, DatasetsFarApartKeepTheirLines)
{
    // Lines are found by offsets from the first line of their dataset, and a
    // stream's buffer gives up the text between datasets as it is read on,
    // also while a dataset is read: skipped text of many sizes, and a long
    // dataset of another number, must not shift them.
    Dataset a;
    a.values = Ramp(13);
    Dataset b;
    b.values = Ramp(30001, 1e-5);
    Dataset other = b;
    other.number = 164;
    const auto junk = [](int lines) {
        std::string s = Delimiter() + "\n";
        for (int i = 0; i < lines; ++i)
            s += "junk\n";
        return s + Delimiter() + "\n";
    };
    for (const int lines : {1000, 13000, 20000, 50000})
        for (const Way way : kWays) {
            SCOPED_TRACE(std::to_string(lines) + " lines between, " + Name(way));
            UffFile uff;
            ASSERT_TRUE(
                ReadBy(way, Render(a) + junk(lines) + Render(b) + junk(lines) + Render(other) + Render(a), uff));
            ASSERT_EQ(uff.numbers, (std::vector<std::int64_t>{58, 58, 164, 58}));
            for (const std::size_t i : {0, 1, 3}) {
                Dataset58 p;
                ASSERT_EQ(ParseDataset58(uff.datasets[i], p), kParseOk) << i;
                ExpectValues(p.values, (i == 1 ? b : a).values, "far apart");
            }
        }
}

TEST(UffReader, DeferredValuesReadAsScannedOnesAlsoAfterTheirTextIsReleased)
{
    // The conversion reads a dataset's values from the mapped text in runs,
    // gives the text back behind it, and reads it all again when a write
    // fails: every read must give the values a scan gives.
    Dataset d;
    for (std::size_t i = 0; i < 200'003; ++i)
        d.values.push_back(0.5 * std::sin(static_cast<double>(i) * 0.01));
    korvex_test::TempFolder folder("dastrel-release");
    const std::string path = folder.File("long.unv");
    std::ofstream(path, std::ios::binary) << Render(d);
    UffFile uff;
    ASSERT_TRUE(ReadUFFFile(path, uff));
    ASSERT_EQ(uff.datasets.size(), 1u);
    Dataset58 scanned, deferred;
    ASSERT_EQ(ParseDataset58(uff.datasets[0], scanned), kParseOk);
    ASSERT_EQ(ParseDataset58(uff.datasets[0], deferred, ValueReading::Defer), kParseOk);
    EXPECT_TRUE(deferred.values.empty());
    const DatasetValues values(uff.datasets[0], deferred);
    ASSERT_EQ(values.Count(), scanned.values.size());
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> read;
        ASSERT_EQ(ForEachRun(
                      values,
                      [&](const double* run, std::size_t n) {
                          read.insert(read.end(), run, run + n);
                          return true;
                      },
                      AfterRun::Release),
                  RunsEnd::Done)
            << pass;
        EXPECT_TRUE(std::ranges::equal(read, scanned.values)) << pass;
    }
    // Runs that are no whole lines are refused, not read out of place.
    std::vector<double> out(12);
    EXPECT_FALSE(values.Read(3, 6, out.data()));
    EXPECT_FALSE(values.Read(0, 7, out.data()));
    EXPECT_TRUE(values.Read(6, 12, out.data()));
}

namespace {

// How the read of a file by name ended in a child whose address space was
// capped at what it used plus `slack` bytes.
enum class CappedRead { Whole, Failed, Cut, ChildDied };

std::ostream& operator<<(std::ostream& out, CappedRead r)
{
    const char* names[] = {"read whole", "failed", "cut short", "child died"};
    return out << names[static_cast<int>(r)];
}

CappedRead ReadWithAddressSpaceCap(const std::string& path, std::size_t slack, std::size_t lines,
                                   const std::string& lastLine)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::ifstream status("/proc/self/status");
        std::size_t usedKiB = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                usedKiB = std::stoul(line.substr(7));
        const rlimit cap{usedKiB * 1024 + slack, RLIM_INFINITY};
        if (usedKiB == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(10);
        std::size_t handed = 0;
        bool whole = false;
        bool read = false;
        try {
            read = ReadUFFFile(path, [&](std::int64_t, DatasetForm form, const Lines& l) {
                ++handed;
                whole = form == DatasetForm::Text && l.size() == lines && l[lines - 1] == lastLine;
            });
        } catch (const std::bad_alloc&) {
        }
        ::_exit(read && handed == 1 && whole ? 0 : !read && handed == 0 ? 1 : 2);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return CappedRead::ChildDied;
    switch (WEXITSTATUS(status)) {
    case 0:
        return CappedRead::Whole;
    case 1:
        return CappedRead::Failed;
    case 2:
        return CappedRead::Cut;
    }
    return CappedRead::ChildDied;
}

} // namespace

// A regular file that cannot be mapped (no room left under an address-space
// limit) is still a file: read into memory, a dataset 58 of more text than a
// stream may hold comes whole, or the read fails where that memory cannot be
// had. Never a dataset cut at a stream's bound, which would be reported as
// invalid values.
TEST(UffReader, AFileThatCannotBeMappedIsReadAsAFileOrFailsNeverAsAStream)
{
    korvex_test::TempFolder folder("dastrel-unmapped");
    const std::string path = folder.File("long.unv");
    std::size_t lines = 0;
    std::string lastLine;
    {
        // Some 71 MB of text, past the 64 MiB a stream's dataset may hold.
        Dataset d;
        d.values.resize(5'400'000);
        for (std::size_t i = 0; i < d.values.size(); ++i)
            d.values[i] = static_cast<double>(i % 100) / 100.0;
        const std::string text = Render(d);
        std::ofstream(path, std::ios::binary) << text;
        lines = 11 + d.values.size() / 6;
        lastLine = uff_fixture::FieldE(d.values[d.values.size() - 6], 13, 5, 2);
        for (std::size_t i = d.values.size() - 5; i < d.values.size(); ++i)
            lastLine += uff_fixture::FieldE(d.values[i], 13, 5, 2);
    }
    // A file of 512 MiB: the text and a hole of zeros that costs no disk,
    // nor memory to read past.
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    std::filesystem::resize_file(path, 512 * kMiB);
    const struct {
        const char* name;
        std::size_t slack;
        CappedRead expected;
    } cases[] = {
        {"room for the text but not for the map", 320 * kMiB, CappedRead::Whole},
        {"room for neither", 96 * kMiB, CappedRead::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadWithAddressSpaceCap(path, c.slack, lines, lastLine), c.expected);
    }
}
