// Turning one parsed dataset 58 into a mono WAV file.
#pragma once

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

} // namespace Dastrel
