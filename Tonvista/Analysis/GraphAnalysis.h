#pragma once
// The computing side of the main window's graphs: one analysis of the shown
// PCM data (up to three segments read as one stream) for the time graph,
// the frequency graphs and the sonograph, and the analysis of the block at
// the data cursor. The graph part draws what this holds.

#include <cstdint>

#include "Tonvista/Analysis/AnalysisTiming.h"
#include "Tonvista/Analysis/FrequencyAnalysis.h"
#include "Tonvista/Analysis/SonographColumns.h"
#include "Tonvista/Analysis/SpectrumSnapshots.h"
#include "Tonvista/Analysis/TimeGraphReduction.h"
#include "common/DSP/PCMAnalyzer.h"
#include "platform/core/WinTypes.h"

namespace Dialog::Analysis {

// Graph types, also the bits of an analysis mask.
enum GraphType : unsigned { TimeGraph = 1, TimeGraph2 = 2, FrequencyGraph = 4, FrequencyGraph2 = 8, Sonograph = 16 };

struct PcmSegments {
    const BYTE* data[3] = {nullptr, nullptr, nullptr};
    std::uint64_t size[3] = {0, 0, 0};
};

// What the displays and settings ask of one analysis.
struct GraphAnalysisSettings {
    unsigned visible = TimeGraph | TimeGraph2 | FrequencyGraph | FrequencyGraph2 | Sonograph;
    std::uint64_t timeLimit = 0; // TimeGraphLimit
    // The shown data only grows between analyses (a recording or a file, not
    // the live view's newest block): the time graph keeps a summary of it.
    bool growingData = false;
    FrequencyMode mode = FrequencyMode::Amplitude;
    bool frequencyLimitTime = false;
    double frequencyMaxTimeMs = 0;
    bool sonographLimitTime = false;
    double sonographMaxTimeMs = 0;
    SonographSource sonograph;
    PeakDecay peakDecay;
    DWORD now = 0; // tick count (ms) of this analysis, for a decaying peak
    std::uint64_t spectrumMemoryLimit = DefaultSpectrumMemoryLimit();
};

struct ProcessResult {
    unsigned updated = 0; // graph types whose data changed
    SpectrumResult spectrum = SpectrumResult::Cached;
};

class CGraphAnalysis {
public:
    CGraphAnalysis() : sonograph(timing) {}

    // The displays in mask from the data. The sonograph's columns go to
    // sonographListener (none: not computed). A whole-data spectrum too
    // large for memory leaves the frequency graphs empty and answers
    // SpectrumResult::TooLarge for the caller to tell the user.
    ProcessResult ProcessData(const WAVEFORMATEX& dataFormat, const PcmSegments& segments, unsigned mask,
                              const GraphAnalysisSettings& settings,
                              DivideAndProcessSonographDataListener* sonographListener);

    // The block at the cursor (its segments): the second time graph and the
    // cursor spectra. Fewer than two frames clear the cursor spectra.
    ProcessResult AnalyseCursorBlock(const PcmSegments& block, unsigned mask, const GraphAnalysisSettings& settings);

    bool IsFrequencyTimeLimited(const GraphAnalysisSettings& settings) const;
    bool IsSonographTimeLimited(const GraphAnalysisSettings& settings) const;

    // Other data is shown: nothing analysed, buffers freed.
    void ResetData();
    void ClearFrequencyGraphs();
    // An analyser over the segments in `format` with `options`.
    DSP::CPCMAnalyzer MakeAnalyzer(const PcmSegments& segments) const;

    DSP::AnalysisOptions options{2, 1};
    AnalysisTiming timing;
    WAVEFORMATEX format{};
    std::uint64_t frameCount = 0;
    bool cursorSet = false;
    double cursorTime = 0;
    fast_stl::fast_vector<double> timeData, timeData2;
    fast_stl::fast_vector<double> spectrum, spectrum2;
    fast_stl::fast_vector<double> cursorSpectrum, cursorSpectrum2;
    CSpectrumSnapshots snapshots;
    CTimeGraphSummary timeSummary;
    CSonographColumns sonograph;
};

} // namespace Dialog::Analysis
