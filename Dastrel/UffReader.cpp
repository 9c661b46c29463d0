#include "Dastrel/UffReader.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace Dastrel {

namespace {

constexpr std::size_t kLineBuffer = 256;

// Fixed-width numeric fields as the C scanner reads them: leading blanks are
// skipped and not counted, then at most `width` characters form the number.
// Parsing is locale-independent, so a user's decimal comma never interferes.
class FieldScanner {
public:
    explicit FieldScanner(const std::string& s) : p_(s.data()), end_(s.data() + s.size()) {}

    bool Double(int width, double& out)
    {
        SkipBlanks();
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

    bool Int(int width, int& out)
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
        while (q < stop && *q >= '0' && *q <= '9') {
            value = value * 10 + (*q - '0');
            if (value > 0x80000000LL)
                value = 0x80000000LL;
            ++q;
        }
        if (q == first)
            return false;
        value = negative ? -value : value;
        out =
            static_cast<int>(value < -0x7FFFFFFFLL - 1 ? -0x7FFFFFFFLL - 1 : (value > 0x7FFFFFFF ? 0x7FFFFFFF : value));
        p_ = q;
        return true;
    }

    bool String(int width, std::string& out)
    {
        SkipBlanks();
        const char* q = p_;
        while (q < end_ && q - p_ < width && !std::isspace(static_cast<unsigned char>(*q)))
            ++q;
        if (q == p_)
            return false;
        out.assign(p_, q);
        p_ = q;
        return true;
    }

    void SkipBlanks()
    {
        while (p_ < end_ && std::isspace(static_cast<unsigned char>(*p_)))
            ++p_;
    }

private:
    const char* p_;
    const char* end_;
};

int ScanRecord6(const std::string& line, Dataset58& d, int& functionType)
{
    FieldScanner s(line);
    int n = 0;
    if (!s.Int(5, functionType))
        return n;
    ++n;
    if (!s.Int(10, d.functionId))
        return n;
    ++n;
    if (!s.Int(5, d.versionNumber))
        return n;
    ++n;
    if (!s.Int(10, d.loadCaseId))
        return n;
    ++n;
    if (!s.String(10, d.responseEntityName))
        return n;
    ++n;
    if (!s.String(10, d.responseNode))
        return n;
    ++n;
    if (!s.Int(4, d.responseDirection))
        return n;
    ++n;
    if (!s.String(10, d.referenceEntityName))
        return n;
    ++n;
    if (!s.String(10, d.referenceNode))
        return n;
    ++n;
    if (!s.Int(4, d.referenceDirection))
        return n;
    return ++n;
}

int ScanRecord7(const std::string& line, Dataset58& d)
{
    FieldScanner s(line);
    int n = 0;
    for (int* v : {&d.ordinateDataType, &d.numberOfValues, &d.abscissaSpacing}) {
        if (!s.Int(10, *v))
            return n;
        ++n;
    }
    for (double* v : {&d.abscissaMinimum, &d.abscissaIncrement, &d.zAxisValue}) {
        if (!s.Double(13, *v))
            return n;
        ++n;
    }
    return n;
}

int ScanCharacteristics(const std::string& line, DataCharacteristics& c)
{
    FieldScanner s(line);
    int n = 0;
    if (!s.Int(10, c.specificDataType))
        return n;
    ++n;
    for (int* v : {&c.lengthUnitsExponent, &c.forceUnitsExponent, &c.temperatureUnitsExponent}) {
        if (!s.Int(5, *v))
            return n;
        ++n;
    }
    if (!s.String(20, c.axisLabel))
        return n;
    ++n;
    if (!s.String(20, c.axisUnitsLabel))
        return n;
    return ++n;
}

} // namespace

bool ReadLine(std::FILE* file, std::string& line)
{
    char buffer[kLineBuffer];
    if (!std::fgets(buffer, sizeof buffer, file))
        return false;
    std::size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n')
        --n;
    // Files written on Windows end their lines in CR LF.
    if (n > 0 && buffer[n - 1] == '\r')
        --n;
    line.assign(buffer, n);
    return true;
}

bool IsDelimiter(const std::string& line)
{
    // -1 in the six columns of the number field, then nothing but blanks:
    // writers pad the line to 80 columns or end it right there. A value
    // field that merely begins with "    -1" ("    -1.00E+00") has more
    // than blanks after it, so data lines never end a dataset early.
    if (line.size() < 6 || line.compare(0, 6, "    -1") != 0)
        return false;
    return line.find_first_not_of(' ', 6) == std::string::npos;
}

bool SkipToDelimiter(std::FILE* file)
{
    std::string line;
    while (ReadLine(file, line))
        if (IsDelimiter(line))
            return true;
    return false;
}

bool ReadDatasetLines(std::FILE* file, Lines& lines)
{
    std::string line;
    while (ReadLine(file, line)) {
        if (IsDelimiter(line))
            return true;
        lines.push_back(line);
    }
    return false;
}

namespace {

bool SkipBytes(std::FILE* file, std::uint64_t count)
{
    char buffer[1 << 16];
    while (count > 0) {
        const std::size_t want = count < sizeof buffer ? static_cast<std::size_t>(count) : sizeof buffer;
        if (std::fread(buffer, 1, want, file) != want)
            return false;
        count -= want;
    }
    return true;
}

bool SkipBinaryDataset(std::FILE* file, const char* header)
{
    // The header gives the byte order, the number format, the count of text
    // lines (records 1 to 11) and the count of data bytes that follow them.
    // The bytes are skipped by that count: binary data may hold anything,
    // delimiter lines included. Without the counts, the next delimiter line
    // is the best guess.
    int byteOrder = 0;
    int numberFormat = 0;
    long long textLines = -1;
    long long dataBytes = -1;
    if (std::sscanf(header, "%6d%6d%12lld%12lld", &byteOrder, &numberFormat, &textLines, &dataBytes) == 4 &&
        textLines >= 0 && dataBytes >= 0) {
        std::string line;
        for (long long i = 0; i < textLines; ++i)
            if (!ReadLine(file, line))
                return false;
        if (!SkipBytes(file, static_cast<std::uint64_t>(dataBytes)))
            return false;
    }
    return SkipToDelimiter(file);
}

} // namespace

bool ReadUFFFile(std::FILE* file, UffFile& out)
{
    while (SkipToDelimiter(file)) {
        std::string line;
        if (ReadLine(file, line)) {
            // A delimiter right after a delimiter closes nothing: look for the next one.
            if (IsDelimiter(line))
                continue;
            // Read in 64 bits: an int would wrap 2^32 + 58 to 58.
            long long number = 0;
            int end = 0;
            if (std::sscanf(line.c_str(), "%lld%n", &number, &end) == 1 && number != 0) {
                if (number == -1)
                    continue;
                // "58b": the same dataset with its values in binary.
                if (line[static_cast<std::size_t>(end)] == 'b') {
                    if (!SkipBinaryDataset(file, line.c_str() + end + 1))
                        return false;
                    out.numbers.push_back(number);
                    out.forms.push_back(DatasetForm::Binary);
                    out.datasets.emplace_back();
                    continue;
                }
                Lines lines;
                if (!ReadDatasetLines(file, lines))
                    return false;
                out.numbers.push_back(number);
                out.forms.push_back(DatasetForm::Text);
                out.datasets.push_back(std::move(lines));
                continue;
            }
        }
        // No dataset number here: skip the block up to its closing delimiter.
        if (!SkipToDelimiter(file))
            return false;
    }
    return true;
}

std::int32_t ParseDataset58(const Lines& lines, Dataset58& d)
{
    d.functionType = -1;
    d.values.clear();
    if (lines.size() < 12)
        return kTooFewLines;
    int functionType = -1;
    if (ScanRecord6(lines[5], d, functionType) < 10)
        return kBadRecord6;
    if (ScanRecord7(lines[6], d) < 6)
        return kBadRecord7;
    DataCharacteristics* records[] = {&d.abscissa, &d.ordinateNumerator, &d.ordinateDenominator, &d.zAxis};
    for (int i = 0; i < 4; ++i)
        if (ScanCharacteristics(lines[7 + i], *records[i]) < 6)
            return kBadRecord8 + i;
    d.functionType = functionType;

    if (d.ordinateDataType != 2 && d.ordinateDataType != 4)
        return kUnsupportedOrdinateType;
    if (d.abscissaSpacing != 1)
        return kUnsupportedSpacing;
    if (d.ordinateDenominator.specificDataType != 0)
        return kDenominatorInUse;
    if (d.zAxis.specificDataType != 0)
        return kZAxisInUse;

    // A negative count would reserve nonsense: refused like bad values.
    if (d.numberOfValues < 0)
        return kInvalidValues;
    const std::size_t n = static_cast<std::size_t>(d.numberOfValues);
    const std::size_t k = d.ordinateDataType == 2 ? 6 : 4;
    const int width = d.ordinateDataType == 2 ? 13 : 20;
    const std::size_t dataLines = (n + k - 1) / k;
    if (lines.size() != 11 + dataLines)
        return kWrongLineCount;

    d.values.reserve(n);
    for (std::size_t i = 0; i < dataLines; ++i) {
        const bool last = i + 1 == dataLines;
        const std::size_t expected = last && n % k != 0 ? n % k : k;
        FieldScanner s(lines[11 + i]);
        std::size_t got = 0;
        double v = 0;
        while (got < k && s.Double(width, v)) {
            d.values.push_back(v);
            ++got;
        }
        if (got != expected)
            return kInvalidValues;
    }
    return kParseOk;
}

const char* GetSpecificDataTypeName(int code)
{
    switch (code) {
    case 1:
        return "general";
    case 2:
        return "stress";
    case 3:
        return "strain";
    case 5:
        return "temperature";
    case 6:
        return "heat flux";
    case 8:
        return "displacement";
    case 9:
        return "reaction force";
    case 11:
        return "velocity";
    case 12:
        return "acceleration";
    case 13:
        return "excitation force";
    case 15:
        return "pressure";
    case 16:
        return "mass";
    case 17:
        return "time";
    case 18:
        return "frequency";
    case 19:
        return "rpm";
    case 20:
        return "order";
    case 21:
        return "sound pressure";
    case 22:
        return "sound intensity";
    case 23:
        return "sound power";
    default:
        return "unknown";
    }
}

} // namespace Dastrel
