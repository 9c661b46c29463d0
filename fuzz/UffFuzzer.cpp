// UFF files as Dastrel reads them, as a stream and as a file mapped by name:
// the datasets, then each text dataset 58 parsed and its sample spacing
// turned into a rate. The values read in runs must be those read at once, and
// the quick number reader must agree with from_chars.
#include "FuzzInput.h"

#include "Dastrel/Convert.h"
#include "Dastrel/FieldScanner.h"
#include "Dastrel/UffReader.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

// Parses each text dataset twice, once with its values read at once and once with them deferred to
// ForEachRun, and aborts when the two ways disagree.
void CheckDatasets(const Dastrel::UffFile& uff)
{
    // The three lists run in parallel, one entry per dataset, so the loop may use one index for
    // all.
    if (uff.numbers.size() != uff.forms.size() || uff.numbers.size() != uff.datasets.size())
        std::abort();
    for (std::size_t i = 0; i < uff.datasets.size(); ++i) {
        if (uff.forms[i] == Dastrel::DatasetForm::Binary)
            continue;
        Dastrel::Dataset58 d;
        Dastrel::Dataset58 deferred;
        const std::int32_t code = Dastrel::ParseDataset58(uff.datasets[i], d);
        const std::int32_t deferredCode =
            Dastrel::ParseDataset58(uff.datasets[i], deferred, Dastrel::ValueReading::Defer);
        if (deferredCode == Dastrel::kParseOk) {
            const Dastrel::DatasetValues values(uff.datasets[i], deferred);
            std::vector<double> read;
            const bool all = Dastrel::ForEachRun(values, [&](const double* run, std::size_t n) {
                                 read.insert(read.end(), run, run + n);
                                 return true;
                             }) == Dastrel::RunsEnd::Done;
            // The runs get to their end exactly when the full parse succeeded; if they stop early,
            // its code must be kInvalidValues and no other.
            if (all != (code == Dastrel::kParseOk) || (!all && code != Dastrel::kInvalidValues))
                std::abort();
            // Compared as bits, since == would take 0.0 for -0.0 and never match a NaN with
            // itself.
            for (std::size_t j = 0; all && j < read.size(); ++j)
                if (std::bit_cast<std::uint64_t>(read[j]) != std::bit_cast<std::uint64_t>(d.values[j]))
                    std::abort();
        } else if (deferredCode != code) {
            // A failure before the values must give the same code both ways.
            std::abort();
        }
        if (code != Dastrel::kParseOk)
            continue;
        if (d.values.size() != static_cast<std::size_t>(d.numberOfValues))
            std::abort();
        Dastrel::GetSpecificDataTypeName(d.ordinateNumerator.specificDataType);
        for (const bool standard : {false, true}) {
            Dastrel::RateChoice rate;
            // A zero rate is accepted only together with a false return.
            if (Dastrel::ChooseSampleRate(d.abscissaIncrement, standard, rate) && rate.rate == 0)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0; // fmemopen refuses an empty buffer
    {
        const char* text = reinterpret_cast<const char*>(data);
        double quick = 0, exact = 0;
        const char* end = Dastrel::ParseDouble(text, text + size, quick);
        const auto [exactEnd, ec] = std::from_chars(text, text + size, exact);
        // Both must accept or both refuse: a null end goes with any from_chars error, out of range
        // included. On success they must also stop at the same character with the same bits;
        // "1.5x" ends at the x with 1.5 in both.
        if ((end != nullptr) != (ec == std::errc()) ||
            (end && (end != exactEnd || std::bit_cast<std::uint64_t>(quick) != std::bit_cast<std::uint64_t>(exact))))
            std::abort();
    }
    // fmemopen takes a non-const pointer, but mode "rb" only reads the input.
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file)
        std::abort();
    Dastrel::UffFile streamed;
    Dastrel::ReadUFFFile(file, streamed);
    std::fclose(file);
    CheckDatasets(streamed);

    static fuzz::InputFile input(".unv");
    Dastrel::UffFile mapped;
    Dastrel::ReadUFFFile(input.Write(data, size), mapped);
    CheckDatasets(mapped);
    return 0;
}
