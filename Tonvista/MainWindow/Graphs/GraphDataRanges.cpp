// The value ranges of the shown data for the auto-range items: the extremes
// of what a graph shows (of the shown frequencies only), then the margins
// of its settings section.
#include "MainWindow/Graphs/Graph.h"

#include <algorithm>
#include <cmath>

namespace Dialog {

namespace {

// Used for both the frequency scale and the value scale, where 0 is logarithmic.
constexpr int kScaleLogarithmic = 0;
constexpr int kFreqModeRealImaginary = 2;

// Extremes of the finite values; false when there are none.
bool FiniteExtremes(const fast_stl::fast_vector<double>& values, double& lo, double& hi)
{
    bool found = false;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        // The first finite value replaces whatever the caller had in lo and hi, so they need no
        // start value: NaN, 3, -1 gives -1 and 3. Without a finite value both are left untouched.
        lo = found ? std::min(lo, v) : v;
        hi = found ? std::max(hi, v) : v;
        found = true;
    }
    return found;
}

} // namespace

// Gives the vector behind series 0 of a graph, with the same choice between cursor and whole data
// as ShowSpectra. The sonograph has no such vector and yields null.
const fast_stl::fast_vector<double>* Graph::GetGraphData(std::uint32_t type) const
{
    switch (type) {
    case kTimeGraph:
        return &analysis.timeData;
    case kTimeGraph2:
        return &analysis.timeData2;
    case kFrequencyGraph:
        return cursorSet ? &analysis.cursorSpectrum : &analysis.spectrum;
    case kFrequencyGraph2:
        return cursorSet ? &analysis.cursorSpectrum2 : &analysis.spectrum2;
    default:
        return nullptr;
    }
}

// Adds the positions of the two frequency spin controls to the call, so that the auto-range
// considers the bins between the frequencies now chosen.
Analysis::BinRange Graph::GetVisibleBinRange(bool logarithmic, double discardLower, double discardUpper,
                                             std::uint64_t bins, double samplesPerSec)
{
    return Analysis::GetVisibleBinRange(logarithmic, discardLower, discardUpper, bins, samplesPerSec,
                                        frequencyMinSpin.GetPos32(), frequencyMaxSpin.GetPos32());
}

// Finds the value range for an auto-range item in steps: the extremes of the shown curve, widened
// by a snapshot that counts, then the margins. False means that there is nothing to fit, and the
// caller should not use lo and hi.
bool Graph::GetDataCodomainRange(std::uint32_t type, double& lo, double& hi)
{
    if (type == kSonograph)
        return GetDataCodomainRangeSonograph(lo, hi);
    const fast_stl::fast_vector<double>* data = GetGraphData(type);
    if (!data || data->empty())
        return false;
    if (type == kTimeGraph || type == kTimeGraph2) {
        if (!FiniteExtremes(*data, lo, hi))
            return false;
        const double margin = timeGraphSettings.AutoRangeMargin;
        Analysis::ApplyRangeMargins(lo, hi, margin, margin, false);
        return true;
    }
    const struct CSystemProfile::FrequencyGraph& s = frequencyGraphSettings;
    const bool logarithmicBins = s.FrequencyScale == kScaleLogarithmic;
    // Takes the rate as a parameter because the same bin number stands for another frequency when
    // the snapshot was made at a different rate.
    const auto visible = [&](const fast_stl::fast_vector<double>& values, double rate) {
        return GetVisibleBinRange(logarithmicBins, s.AutoRangeDiscardLower, s.AutoRangeDiscardUpper, values.size(),
                                  rate);
    };
    if (!Analysis::GetBinExtremes(*data, visible(*data, format.nSamplesPerSec), lo, hi))
        return false;
    // A snapshot counts when it covers at least the frequencies the span can show.
    const Analysis::CSpectrumSnapshots& snapshots = analysis.snapshots;
    const fast_stl::fast_vector<double>& snapshot =
        type == kFrequencyGraph ? snapshots.Snapshot() : snapshots.Snapshot2();
    int spinLow = 0, spinHigh = 0;
    frequencyMaxSpin.GetRange32(spinLow, spinHigh);
    double a = 0, b = 0;
    // Compared with the upper limit of the spin control, not its position: a snapshot at 44100 Hz
    // reaches 22050 Hz and is left out when the limit is 24000.
    if (!snapshot.empty() && static_cast<int>(snapshots.SnapshotRate() / 2) >= spinHigh &&
        Analysis::GetBinExtremes(snapshot, visible(snapshot, snapshots.SnapshotRate()), a, b)) {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
    // Real and imaginary parts can be negative, so that mode gets linear margins whatever the
    // scale setting says; so does the second graph.
    const bool logarithmicValues =
        type == kFrequencyGraph && s.ValueScale == kScaleLogarithmic && s.Mode != kFreqModeRealImaginary;
    Analysis::ApplyRangeMargins(lo, hi, s.AutoRangeMarginLower, s.AutoRangeMarginUpper, logarithmicValues);
    return true;
}

// The columns on the ring are not read back; the data is analysed again with a listener that
// gathers extremes and draws nothing. This makes the call as costly as a sonograph pass.
bool Graph::GetDataCodomainRangeSonograph(double& lo, double& hi)
{
    const Analysis::GraphAnalysisSettings settings = MakeAnalysisSettings();
    const bool limited = analysis.IsSonographTimeLimited(settings);
    double end = dataEnd;
    if (limited) {
        // A time-limited sonograph is computed around the cursor, so without one there are no
        // columns to measure.
        if (!cursorSet)
            return false;
        end = Analysis::GetLookAheadEnd(analysis.timing, dataStart, dataEnd, cursorTime,
                                        sonographSettings.LookAheadSizeOnTimeLimited, true);
    }
    Analysis::PcmSegments pcm;
    // The first test also protects the second: a duration of 0 would make GetDataSegments return
    // the whole range.
    if (!(end > dataStart) || !GetDataSegments(dataStart, end - dataStart, pcm))
        return false;
    DSP::CPCMAnalyzer analyzer = analysis.MakeAnalyzer(pcm);
    if (analyzer.FrameCount() < 2)
        return false;
    // A real transform of n points has n / 2 + 1 separate bins, from zero up to half the sample
    // rate: 4096 points give 2049.
    const std::uint64_t length = analysis.timing.fftLength / 2 + 1;
    const Analysis::BinRange bins = GetVisibleBinRange(
        sonographSettings.FrequencyScale == kScaleLogarithmic, sonographSettings.AutoRangeDiscardLower,
        sonographSettings.AutoRangeDiscardUpper, length, format.nSamplesPerSec);
    lo = hi = 0;
    Analysis::GetDataCodomainRangeSonographListener listener(bins, length, lo, hi);
    Analysis::SonographSource source = settings.sonograph;
    // The source must carry the same time limit as the display, or the data would be divided into
    // other columns than those shown.
    source.timeLimited = limited;
    analysis.sonograph.DivideAndProcessSonographData(analyzer, true, source, listener);
    Analysis::ApplyRangeMargins(lo, hi, sonographSettings.AutoRangeMarginLower, sonographSettings.AutoRangeMarginUpper,
                                sonographSettings.ValueScale == kScaleLogarithmic);
    return true;
}

} // namespace Dialog
