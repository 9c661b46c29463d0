#pragma once
// Decoded samples handed on from an analyser, and the spectra the frequency
// graphs show: amplitudes, amplitudes with phases, or real and imaginary
// parts, from one block (at the cursor) or from the whole shown data.

#include <cstdint>

#include "common/DSP/AnalysisOptions.h"
#include "common/DSP/PCMAnalyzer.h"
#include "common/fast_stl/fast_vector.h"

namespace Dialog::Analysis {

// The analyser's decoded samples into vector. With swap the two exchange
// their storage (the analyser is then no longer cached): only for the last
// user of the samples. Else a copy; with pad the vector is reserved to the
// next power of two so that the transform's zero padding needs no new block.
void TakeDecodedData(fast_stl::fast_vector<double>& vector, DSP::CPCMAnalyzer& analyzer, bool swap, bool pad);

// FrequencyGraph Mode.
enum class FrequencyMode : int { Amplitude = 0, AmplitudePhase = 1, RealImaginary = 2 };

enum class SpectrumResult {
    Computed, // the vectors were filled now
    Cached,   // the first vector was filled before and is shown unchanged
    TooLarge, // refused: the transform would not fit in memory (vectors emptied)
};

// Bytes the transform of `frames` samples needs at its peak: the padded
// vector plus the analyser's cache it is copied from.
std::uint64_t SpectrumWorkingBytes(std::uint64_t frames);

// What a whole-data spectrum may use: a quarter of the physical memory.
std::uint64_t DefaultSpectrumMemoryLimit();

// The spectra of all the analyser's frames into first (and second for the
// two-curve modes). A first vector that is not empty is kept as it is.
// Data whose transform would need more than memoryLimit bytes is refused:
// the caller tells the user instead of failing the allocation.
SpectrumResult UpdateSpectra(FrequencyMode mode, const DSP::AnalysisOptions& options, DSP::CPCMAnalyzer& analyzer,
                             bool swap, fast_stl::fast_vector<double>& first, fast_stl::fast_vector<double>& second,
                             std::uint64_t memoryLimit);

} // namespace Dialog::Analysis
