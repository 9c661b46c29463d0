// Reading a UFF text file into datasets and parsing dataset 58.
#pragma once

#include "Dastrel/ValueRuns.h"
#include "common/fast_stl/fast_vector.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Dastrel {

class LineStore;

// The lines of one dataset, each without its line end (LF or CR LF). They
// are views into the text of the whole file, kept once in one buffer: a
// dataset of millions of lines costs no allocation per line.
class Lines {
public:
    Lines() = default;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](std::size_t i) const;
    // Lines [first, last) will not be read again soon: where the text is a
    // mapped file, the memory of their pages is given back (they are read
    // from the file again if touched).
    void Drop(std::size_t first, std::size_t last) const;

    // Equal when the texts of the lines are.
    friend bool operator==(const Lines& a, const Lines& b);

private:
    friend class UffTextReader;
    Lines(std::shared_ptr<const LineStore> store, std::size_t first, std::size_t count)
        : store_(std::move(store)), first_(first), count_(count)
    {
    }

    std::shared_ptr<const LineStore> store_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

enum class DatasetForm : std::uint8_t {
    Text,
    Binary,  // "58b": its lines are not kept
    Damaged, // of a stream, cut short by a line far longer than any record: its lines are not kept
};

struct UffFile {
    std::vector<std::int64_t> numbers; // dataset numbers, in file order
    std::vector<DatasetForm> forms;    // how each dataset is written
    // The lines after each dataset-number line; a stream keeps those of
    // datasets 58 only.
    std::vector<Lines> datasets;
};

// "    -1", alone or followed by blanks only (80 columns in some files, 6 in
// others).
bool IsDelimiter(std::string_view line);

// Lines are read in pieces of at most 255 characters, as fixed-width UFF
// records never exceed that; a longer line counts as several lines. A piece
// ends at its first NUL character. The stream is read into one buffer,
// sized from the file where it can tell its size, that keeps the text of
// the datasets 58 and nothing else; the data bytes of a binary dataset are
// read past. So that a stream without end is neither held whole nor read
// for ever, its reading ends at a line longer than 1 MiB (no line of a UFF
// file), the dataset it stands in (if any) listed as damaged, and after a
// dataset 58 with more lines than its record 7 allows or more than 64 MiB
// of text, kept as far as it was read (it cannot be converted). False when
// the file ends inside a dataset or cannot be read.
bool ReadUFFFile(std::FILE* file, UffFile& out);
// The same for a file by name. A regular file is read in place (mapped), not
// copied, and whole, however long its lines; one that cannot be mapped (an
// address-space limit) is read into memory with the same verdicts, or fails
// where that memory cannot be had. Anything else is read as a stream.
bool ReadUFFFile(const std::string& path, UffFile& out);

// Takes each dataset as it closes: its number, its form and its lines.
using DatasetSink = std::function<void(std::int64_t number, DatasetForm form, const Lines& lines)>;

// A stream read as ReadUFFFile reads it, each dataset handed on as soon as
// it closes and its text let go once the sink returns: however long the
// stream, it holds one dataset at a time. The lines are good only during
// the call. False as ReadUFFFile, after the datasets that closed before.
bool ReadUFFStream(std::FILE* file, const DatasetSink& sink);
// By name: the datasets of a regular file are handed on only once it has
// read whole (none when it fails); anything else is read with ReadUFFStream.
bool ReadUFFFile(const std::string& path, const DatasetSink& sink);

struct DataCharacteristics {
    int specificDataType = 0;
    int lengthUnitsExponent = 0;
    int forceUnitsExponent = 0;
    int temperatureUnitsExponent = 0;
    std::string axisLabel;
    std::string axisUnitsLabel;
};

struct Dataset58 {
    int functionType = -1;
    int functionId = 0;
    int versionNumber = 0;
    int loadCaseId = 0;
    std::string responseEntityName;
    std::string responseNode;
    int responseDirection = 0;
    std::string referenceEntityName;
    std::string referenceNode;
    int referenceDirection = 0;
    int ordinateDataType = 0;
    int numberOfValues = 0;
    int abscissaSpacing = 0;
    double abscissaMinimum = 0;
    double abscissaIncrement = 0;
    double zAxisValue = 0;
    DataCharacteristics abscissa, ordinateNumerator, ordinateDenominator, zAxis;
    // Millions of values: their block is mapped with large pages.
    fast_stl::fast_vector<double> values;
};

// Result codes of ParseDataset58.
enum : std::int32_t {
    kParseOk = 0,
    kUnsupportedOrdinateType = 2,
    kUnsupportedSpacing = 3,
    kDenominatorInUse = 4,
    kZAxisInUse = 5,
    kWrongLineCount = 6,
    kInvalidValues = 7,
    kTooFewLines = static_cast<std::int32_t>(0x80000001u),
    kBadRecord6 = static_cast<std::int32_t>(0x80000002u),
    kBadRecord7 = static_cast<std::int32_t>(0x80000003u),
    kBadRecord8 = static_cast<std::int32_t>(0x80000004u),
};

// What ParseDataset58 does with the values (record 12).
enum class ValueReading : std::uint8_t {
    Scan,  // into out.values; a data line that does not scan gives kInvalidValues
    Defer, // left in the text for DatasetValues; out.values stays empty
};

std::int32_t ParseDataset58(const Lines& lines, Dataset58& out, ValueReading reading = ValueReading::Scan);

// How the values of a dataset lie on its data lines (record 12).
struct ValueLayout {
    std::size_t count;   // values in all
    std::size_t perLine; // on every line but the last
    int width;           // characters of a value field at most
    std::size_t lines;   // data lines
};

// The values of a dataset that ParseDataset58 accepted with
// ValueReading::Defer, scanned from its text a run of lines at a time: a
// dataset of millions of values is converted without being held whole. A
// data line that does not scan fails its run.
class DatasetValues : public IValueSource {
public:
    DatasetValues(const Lines& lines, const Dataset58& d);

    std::size_t Count() const override { return layout_.count; }
    std::size_t Grain() const override { return layout_.perLine; }
    bool Read(std::size_t first, std::size_t count, double* out) const override;
    // Gives back the memory of the text of those lines where it is a mapped
    // file.
    void Release(std::size_t first, std::size_t count) const override;

private:
    Lines lines_;
    ValueLayout layout_;
};
const char* GetSpecificDataTypeName(int code);

} // namespace Dastrel
