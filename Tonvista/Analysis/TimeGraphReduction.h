#pragma once
// The time graph's series: the decoded samples themselves, or, for data
// longer than the graph can show sample by sample, minimum/maximum pairs
// over equal frame ranges so that the envelope survives.

#include <cstdint>
#include <vector>

#include "common/DSP/PCMAnalyzer.h"
#include "common/fast_stl/fast_vector.h"

namespace Dialog::Analysis {

// d = SamplingParameter × width of the largest monitor with SampleDisplay
// on, else 0 (no reduction).
std::uint64_t TimeGraphLimit(bool sampleDisplay, int samplingParameter, int monitorWidth);

// Extremes of a growing sound kept per block of frames and per block of
// blocks, so that the extremes of any long frame range cost a bounded
// number of reads however long the sound is. The owner resets it when other
// data is shown; a sound that shrank or is decoded another way starts over.
class CTimeGraphSummary {
public:
    static constexpr std::uint64_t kFan = 64; // frames per block, blocks per upper block

    void Reset();
    // Summarises the analyser's whole blocks not yet summarised.
    void Update(const DSP::CPCMAnalyzer& analyzer);
    // Extremes of frames [first, end) (within what Update saw plus the
    // analyser's frames); false for an empty range.
    bool MinMax(const DSP::CPCMAnalyzer& analyzer, std::uint64_t first, std::uint64_t end, double& minimum,
                double& maximum) const;
    std::uint64_t SummarisedFrames() const;

private:
    struct Key {
        int stereoOperation = -1;
        DWORD formatTag = 0;
        DWORD channels = 0;
        DWORD bits = 0;
        DWORD blockAlign = 0;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(const DSP::CPCMAnalyzer& analyzer);
    void Combine(std::size_t level, std::uint64_t lo, std::uint64_t hi, double& minimum, double& maximum) const;
    // Widens by frames [first, end) lying in one block, decoding that block
    // once for the two ranges that share it.
    void WidenByFrames(const DSP::CPCMAnalyzer& analyzer, std::uint64_t first, std::uint64_t end, double& minimum,
                       double& maximum) const;

    Key m_key;
    // m_levels[L] holds (minimum, maximum) pairs, each over kFan^(L+1) frames.
    std::vector<std::vector<double>> m_levels;
    mutable fast_stl::fast_vector<double> m_edge; // the frames of block m_edgeBlock
    mutable std::uint64_t m_edgeBlock = ~std::uint64_t(0);
};

// The time graph's series of the analyser's frames into vector. With d > 0
// and more than d frames: m = d rounded down to even values, pair j the
// minimum and maximum of frames [floor(2f·j/m), floor(2f·(j+1)/m)), 0 and 0
// for an empty range. Else the decoded samples (swap as TakeDecodedData).
// A summary, when given, is brought up to date and answers the long ranges.
void ReduceTimeGraph(DSP::CPCMAnalyzer& analyzer, std::uint64_t d, bool swap, fast_stl::fast_vector<double>& vector,
                     CTimeGraphSummary* summary = nullptr);

} // namespace Dialog::Analysis
