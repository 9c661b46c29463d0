/*
 * Takes decoded samples from an analyser and transforms them in place into the curves of a
 * frequency graph. UpdateSpectra checks the memory estimate, lets TakeDecodedData fill the first
 * vector and then picks the transform by mode. An empty first vector is the request to compute, so
 * a caller has to clear it when the data changes.
 */
#include "Tonvista/Analysis/FrequencyAnalysis.h"

#include <algorithm>

#include "common/DSP/Spectrum.h"
#include "common/DSP/WaveFormat.h"
#include "platform/core/Memory.h"

namespace Dialog::Analysis {

void TakeDecodedData(fast_stl::fast_vector<double>& vector, DSP::CPCMAnalyzer& analyzer, bool swap, bool pad)
{
    analyzer.Cache();
    if (swap) {
        // The analyser is left with the old contents of vector, so its cache must no longer count
        // as valid.
        vector.swap(analyzer.cache);
        analyzer.cached = false;
        return;
    }
    vector.clear();
    if (pad)
        vector.reserve(DSP::CeilPowerOfTwo(analyzer.cache.size()));
    vector.assign(analyzer.cache.begin(), analyzer.cache.end());
}

std::uint64_t SpectrumWorkingBytes(std::uint64_t frames)
{
    // 1000 frames come to (1024 + 1000) * 8 = 16192 bytes with 8-byte doubles.
    return (DSP::CeilPowerOfTwo(frames) + frames) * sizeof(double);
}

std::uint64_t DefaultSpectrumMemoryLimit()
{
    // A reported size of 0 falls back to a limit of 1 GiB.
    const std::uint64_t physical = platform::GetPhysicalMemorySize();
    return physical ? physical / 4 : std::uint64_t(1) << 30;
}

SpectrumResult UpdateSpectra(FrequencyMode mode, const DSP::AnalysisOptions& options, DSP::CPCMAnalyzer& analyzer,
                             bool swap, fast_stl::fast_vector<double>& first, fast_stl::fast_vector<double>& second,
                             std::uint64_t memoryLimit)
{
    if (!first.empty())
        return SpectrumResult::Cached;
    // The size is judged before TakeDecodedData is reached, so refused data is neither cached nor
    // copied here.
    const std::uint64_t frames = analyzer.cached ? analyzer.cache.size() : analyzer.FrameCount();
    second.clear();
    if (SpectrumWorkingBytes(frames) > memoryLimit)
        return SpectrumResult::TooLarge;
    TakeDecodedData(first, analyzer, swap, true);
    const std::size_t n = first.size();
    switch (mode) {
    case FrequencyMode::AmplitudePhase:
        DSP::ApplyWindowAndFFT(options, first);
        DSP::AmplitudePhaseSpectrum(n, first, second);
        break;
    case FrequencyMode::RealImaginary:
        DSP::ApplyWindowAndFFT(options, first);
        DSP::RealImagSpectrum(n, first, second);
        break;
    default:
        DSP::AmplitudeSpectrum(options, first);
        break;
    }
    return SpectrumResult::Computed;
}

} // namespace Dialog::Analysis
