/*
 * Runs the command line converter. Run sorts the arguments and hands the reader a callback, which
 * receives the datasets one by one in file order. HandleDataset turns away what cannot be
 * converted, from the cheapest test to the dearest, and passes the rest to ConvertDataset. The
 * position of a dataset, counted from 0 and including rejected ones, links the messages, the
 * output names and the exit code.
 */
#include "Dastrel/Dastrel.h"

#include "Dastrel/Convert.h"
#include "Dastrel/UffReader.h"

#include <cstdio>
#include <new>

namespace Dastrel {

// The result is the position of the last converted dataset plus one, not the number converted: if
// only datasets 0 and 4 were written it is 5. With -1, meaning none, it is 0.
int ExitCodeForLastPosition(long long lastConvertedPosition)
{
    if (lastConvertedPosition < 0)
        return 0;
    // Positions from kExitCodeMany - 1 upwards share one code, which also keeps the narrowing cast
    // below in range.
    if (lastConvertedPosition + 1 >= kExitCodeMany)
        return kExitCodeMany;
    return static_cast<int>(lastConvertedPosition + 1);
}

std::string DefaultBaseName(const std::string& uffPath)
{
    // Both searches run over the whole path, so a dot in a directory name is found too. For
    // "run.1/data" the last dot lies before nameStart and the path is returned whole, while
    // "run.1/data.uff" gives "run.1/data".
    const std::size_t slash = uffPath.find_last_of('/');
    const std::size_t dot = uffPath.find_last_of('.');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart)
        return uffPath;
    return uffPath.substr(0, dot);
}

void PrintUsage()
{
    std::fputs("Dastrel version 1.0.0\n"
               "usage:\n"
               "  Dastrel [<option> ...] <UFF file> [<wav file>] \n"
               "    convert a UFF (Universal File Format) file to wav files.\n"
               "    option :\n"
               "      -p : output 16 bits PCM format with normalization.\n"
               "           (by default output 32 bits IEEE Float format without normalization)\n"
               "      -s : use the standard sampling rate. (8000,11025,12000...)\n"
               "           (by default use the nearest sampling rate)\n"
               "    description :\n"
               "      Only the following datasets are converted.\n"
               "      - Dataset Number is 58.\n"
               "      - Function Type is Time Response.\n"
               "      - Ordinate Data Type is real.\n"
               "      - Abscissa Spacing is even.\n"
               "      - Neither Ordinate Denominator Data nor Z-axis Data are used.\n"
               "      Output file names are <wav file>_<number>.wav,\n"
               "      where <number> is the dataset order in <UFF file>.\n"
               "      If <wav file> is not specified, <UFF file> (except extension) is used.\n",
               stderr);
}

namespace {

// An option that is not given keeps its default here: float output at the nearest rate.
struct Options {
    bool pcm = false;
    bool standardRate = false;
    std::string base;
};

// Reports dataset j and converts it where it can be; true when it was.
bool HandleDataset(std::size_t j, std::int64_t number, DatasetForm form, const Lines& lines, const Options& o)
{
    // No newline yet: every path below finishes this line with exactly one outcome.
    std::fprintf(stderr, "dataset %zu: ", j);
    if (form == DatasetForm::Damaged) {
        std::fputs("invalid dataset\n", stderr);
        return false;
    }
    // The b is printed right after the number, so a binary dataset 58 reads as "58b".
    if (form == DatasetForm::Binary) {
        std::fprintf(stderr, "binary dataset %lldb is not supported\n", static_cast<long long>(number));
        return false;
    }
    if (number != 58) {
        std::fprintf(stderr, "unsupported dataset number %lld\n", static_cast<long long>(number));
        return false;
    }
    // Filled in by the parser even when it refuses the dataset, since the messages below print the
    // offending field from it.
    Dataset58 d;
    // The values stay in the text until the conversion reads them.
    const std::int32_t code = ParseDataset58(lines, d, ValueReading::Defer);
    // Negative codes mean the dataset is malformed; the others name a well-formed feature that is
    // not handled, or faulty values.
    if (code < 0) {
        std::fputs("invalid dataset\n", stderr);
        return false;
    }
    switch (code) {
    case kParseOk:
        break;
    case kUnsupportedOrdinateType:
        std::fprintf(stderr, "unsupported ordinate data type %d\n", d.ordinateDataType);
        return false;
    case kUnsupportedSpacing:
        std::fprintf(stderr, "unsupported abscissa spacing %d\n", d.abscissaSpacing);
        return false;
    case kDenominatorInUse:
        std::fputs("ordinate denominator is not supported\n", stderr);
        return false;
    case kZAxisInUse:
        std::fputs("Z-axis is not supported\n", stderr);
        return false;
    default:
        std::fputs("invalid data values\n", stderr);
        return false;
    }
    // Reads through lines and d, so it is used only while both are alive, within this call.
    const DatasetValues values(lines, d);
    RateChoice rate;
    // The rate chosen here is only a test that the spacing is usable; ConvertDataset works it out
    // again from the same arguments.
    if (d.functionType != 1 || !ChooseSampleRate(d.abscissaIncrement, o.standardRate, rate)) {
        // Faulty values are reported before anything else is judged.
        if (!AllValuesRead(values))
            std::fputs("invalid data values\n", stderr);
        else if (d.functionType != 1)
            std::fprintf(stderr, "unsupported function type %d\n", d.functionType);
        else
            std::fprintf(stderr, "unsupported abscissa increment %g\n", d.abscissaIncrement);
        return false;
    }
    // The number is the position in the input, so names can have gaps: with base "run" and dataset
    // 1 rejected, the files are run_0.wav and run_2.wav.
    const std::string fileName = o.base + "_" + std::to_string(j) + ".wav";
    // Faulty values and a failed write get different messages, and both count as not converted.
    switch (ConvertDataset(values, d.abscissaIncrement, fileName, o.pcm, o.standardRate)) {
    case ConvertEnd::Written:
        std::fprintf(stderr, "%s data (axis label \"%s\") has been converted to \"%s\"\n",
                     GetSpecificDataTypeName(d.ordinateNumerator.specificDataType),
                     d.ordinateNumerator.axisLabel.c_str(), fileName.c_str());
        return true;
    case ConvertEnd::InvalidValues:
        std::fputs("invalid data values\n", stderr);
        break;
    case ConvertEnd::WriteFailed:
        std::fprintf(stderr, "failed to write %s\n", fileName.c_str());
        break;
    }
    return false;
}

} // namespace

int Run(const std::vector<std::string>& args)
{
    Options o;
    std::vector<std::string> positional;
    // Options may stand before, between or after the file names. An unknown one such as "-x" is
    // taken as a file name.
    for (const std::string& a : args) {
        if (a == "-p")
            o.pcm = true;
        else if (a == "-s")
            o.standardRate = true;
        else
            positional.push_back(a);
    }
    // One or two names are accepted; with none or more than two the usage is printed and nothing
    // is read.
    if (positional.empty() || positional.size() > 2) {
        PrintUsage();
        return 0;
    }
    const std::string& uffPath = positional[0];
    o.base = positional.size() == 2 ? positional[1] : DefaultBaseName(uffPath);

    // A stream's datasets are converted as they close, so the messages of
    // the first ones may come before its read fails.
    std::size_t count = 0;
    // Stays -1 until a dataset is converted. Later successes overwrite it, and as positions only
    // grow it ends as the highest one.
    long long lastConverted = -1;
    const auto handle = [&](std::int64_t number, DatasetForm form, const Lines& lines) {
        // Printed with the first dataset rather than before reading, so a file without any shows
        // only the message for that case.
        if (count == 0)
            std::fprintf(stderr, "processing \"%s\"...\n", uffPath.c_str());
        if (HandleDataset(count, number, form, lines, o))
            lastConverted = static_cast<long long>(count);
        // Counted whether or not the conversion succeeded, so a rejected dataset still uses up its
        // number.
        ++count;
    };
    // Stays false when the read throws, which leads to the same message as an ordinary read
    // failure.
    bool read = false;
    try {
        read = ReadUFFFile(uffPath, handle);
    } catch (const std::bad_alloc&) {
        // Memory that cannot be had fails the read, as a file that cannot
        // be read does.
    }
    // Datasets converted before the read failed keep their files, and the exit code still reports
    // the last of them.
    if (!read) {
        std::fprintf(stderr, "failed to read \"%s\"\n", uffPath.c_str());
        return ExitCodeForLastPosition(lastConverted);
    }
    if (count == 0) {
        std::fprintf(stderr, "no dataset found in \"%s\"\n", uffPath.c_str());
        return 0;
    }
    return ExitCodeForLastPosition(lastConverted);
}

} // namespace Dastrel
