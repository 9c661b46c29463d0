// Turning one parsed dataset 58 into a mono WAV file.
#pragma once

#include "Dastrel/ValueRuns.h"

#include <cstdint>
#include <span>
#include <string>

namespace Dastrel {

struct RateChoice {
    std::uint32_t rate = 0;
    bool matching = false; // the data's own spacing fits the rate: no resampling
};

// Picks the whole-number rate for a sample spacing dx in seconds. False for a
// spacing that gives no usable rate: dx <= 0, not finite, or a rate that does
// not fit the 32 bits of a wave format.
bool ChooseSampleRate(double dx, bool standardRate, RateChoice& out);

// True when the file was written; a failed write leaves no file behind.
bool ConvertDataset(std::span<const double> values, double dx, const std::string& fileName, bool pcm,
                    bool standardRate);

enum class ConvertEnd : std::uint8_t {
    Written,
    InvalidValues, // the source holds a fault: nothing is written
    WriteFailed,   // every value reads, yet no file could be written
};

// The same file as ConvertDataset with every value of the source, which is
// read a run at a time where the samples are the values themselves (no
// resampling): the values are never held whole. A fault in the source wins
// over a failed write, as when the values are read before writing.
ConvertEnd ConvertDataset(const IValueSource& values, double dx, const std::string& fileName, bool pcm,
                          bool standardRate);

} // namespace Dastrel
