// UFF files as Dastrel reads them: the datasets, then each text dataset 58
// parsed and its sample spacing turned into a rate.
#include "FuzzInput.h"

#include "Dastrel/Convert.h"
#include "Dastrel/UffReader.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0; // fmemopen refuses an empty buffer
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file)
        std::abort();
    Dastrel::UffFile uff;
    Dastrel::ReadUFFFile(file, uff);
    std::fclose(file);
    if (uff.numbers.size() != uff.forms.size() || uff.numbers.size() != uff.datasets.size())
        std::abort();
    for (std::size_t i = 0; i < uff.datasets.size(); ++i) {
        if (uff.forms[i] == Dastrel::DatasetForm::Binary)
            continue;
        Dastrel::Dataset58 d;
        if (Dastrel::ParseDataset58(uff.datasets[i], d) != Dastrel::kParseOk)
            continue;
        if (d.values.size() != static_cast<std::size_t>(d.numberOfValues))
            std::abort();
        Dastrel::GetSpecificDataTypeName(d.ordinateNumerator.specificDataType);
        for (const bool standard : {false, true}) {
            Dastrel::RateChoice rate;
            if (Dastrel::ChooseSampleRate(d.abscissaIncrement, standard, rate) && rate.rate == 0)
                std::abort();
        }
    }
    return 0;
}
