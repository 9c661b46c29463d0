// Reading a UFF text file into datasets and parsing dataset 58.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Dastrel {

// One line of a UFF file without its line end (LF or CR LF).
using Lines = std::vector<std::string>;

enum class DatasetForm : std::uint8_t {
    Text,
    Binary, // "58b": its lines are not kept
};

struct UffFile {
    std::vector<std::int64_t> numbers; // dataset numbers, in file order
    std::vector<DatasetForm> forms;    // how each dataset is written
    std::vector<Lines> datasets;       // the lines after each dataset-number line
};

// Lines are read in pieces of at most 255 characters, as fixed-width UFF
// records never exceed that; a longer line counts as several lines.
bool ReadLine(std::FILE* file, std::string& line);
// "    -1", alone or followed by blanks only (80 columns in some files, 6 in
// others).
bool IsDelimiter(const std::string& line);
bool SkipToDelimiter(std::FILE* file);
bool ReadDatasetLines(std::FILE* file, Lines& lines);
// False when the file ends inside a dataset.
bool ReadUFFFile(std::FILE* file, UffFile& out);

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
    std::vector<double> values;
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

std::int32_t ParseDataset58(const Lines& lines, Dataset58& out);
const char* GetSpecificDataTypeName(int code);

} // namespace Dastrel
