/*
 * Runs the analyses behind the time graph, the frequency graphs and the sonograph and keeps the
 * time and frequency results as members, while sonograph columns go straight to a listener.
 * ProcessData handles the whole data and stores its format and frame count; AnalyseCursorBlock
 * then works on one block with that stored format, so ProcessData belongs first. In both, the
 * graphs share one analyser, and the order of the steps decides which of them may take the decoded
 * samples away.
 */
#include "Tonvista/Analysis/GraphAnalysis.h"

namespace Dialog::Analysis {

namespace {
// The temporary takes over the storage and releases it when it is destroyed; clear() would only
// drop the elements.
void Free(fast_stl::fast_vector<double>& vector) { fast_stl::fast_vector<double>().swap(vector); }
} // namespace

// The analyser points to this object's options and format and to the caller's bytes, so it must
// not outlive any of them.
DSP::CPCMAnalyzer CGraphAnalysis::MakeAnalyzer(const PcmSegments& segments) const
{
    DSP::CPCMAnalyzer analyzer;
    analyzer.options = &options;
    analyzer.format = &format;
    analyzer.data1 = segments.data[0];
    analyzer.size1 = segments.size[0];
    analyzer.data2 = segments.data[1];
    analyzer.size2 = segments.size[1];
    analyzer.data3 = segments.data[2];
    analyzer.size3 = segments.size[2];
    return analyzer;
}

bool CGraphAnalysis::IsFrequencyTimeLimited(const GraphAnalysisSettings& settings) const
{
    return IsTimeLimited(settings.frequencyLimitTime, settings.frequencyMaxTimeMs, frameCount, format.nSamplesPerSec);
}

bool CGraphAnalysis::IsSonographTimeLimited(const GraphAnalysisSettings& settings) const
{
    return IsTimeLimited(settings.sonographLimitTime, settings.sonographMaxTimeMs, frameCount, format.nSamplesPerSec);
}

ProcessResult CGraphAnalysis::ProcessData(const WAVEFORMATEX& dataFormat, const PcmSegments& segments, unsigned mask,
                                          const GraphAnalysisSettings& settings,
                                          DivideAndProcessSonographDataListener* sonographListener)
{
    // The spectrum result stays Cached when no spectrum is computed, so only TooLarge calls for a
    // message.
    ProcessResult result;
    format = dataFormat;
    DSP::CPCMAnalyzer analyzer = MakeAnalyzer(segments);
    // Must be set before the two time-limit checks below, which compare this count with the
    // allowed time.
    frameCount = analyzer.FrameCount();
    const unsigned shown = settings.visible & mask;
    const bool doTime = (shown & TimeGraph) != 0;
    const bool doSonograph = (shown & Sonograph) && sonographListener && !IsSonographTimeLimited(settings);

    // Frequency, sonograph, time: the last user of the decoded samples takes
    // them without a copy.
    if (shown & FrequencyGraph) {
        if (IsFrequencyTimeLimited(settings)) {
            ClearFrequencyGraphs();
        } else {
            // UpdateSpectra leaves a filled vector alone, so without clearing it the old spectrum
            // would stay.
            spectrum.clear();
            spectrum2.clear();
            // With a cursor set the whole-data spectra stay empty; the cursor spectra come from
            // AnalyseCursorBlock.
            if (!cursorSet) {
                result.spectrum = UpdateSpectra(settings.mode, options, analyzer, !doTime && !doSonograph, spectrum,
                                                spectrum2, settings.spectrumMemoryLimit);
                if (result.spectrum != SpectrumResult::TooLarge)
                    snapshots.UpdatePeakHold(spectrum, format.nSamplesPerSec, settings.mode, settings.peakDecay,
                                             settings.now);
            }
        }
        result.updated |= FrequencyGraph | FrequencyGraph2;
    }
    if (doSonograph) {
        // Changed on a copy because the settings are const. A time-limited sonograph was already
        // excluded by doSonograph.
        SonographSource source = settings.sonograph;
        source.timeLimited = false;
        sonograph.DivideAndProcessSonographData(analyzer, !doTime, source, *sonographListener);
        result.updated |= Sonograph;
    }
    if (doTime) {
        // Last in the order, so it may take the samples. The summary is passed only for growing
        // data, where earlier samples stay as they were.
        ReduceTimeGraph(analyzer, settings.timeLimit, true, timeData, settings.growingData ? &timeSummary : nullptr);
        result.updated |= TimeGraph;
    }
    return result;
}

// The second time graph comes first and takes the samples only if no spectrum follows. The mask
// asks for it with the TimeGraph bit, while TimeGraph2 only has to be visible.
ProcessResult CGraphAnalysis::AnalyseCursorBlock(const PcmSegments& block, unsigned mask,
                                                 const GraphAnalysisSettings& settings)
{
    ProcessResult result;
    DSP::CPCMAnalyzer analyzer = MakeAnalyzer(block);
    const std::uint64_t f = analyzer.FrameCount();
    const unsigned shown = settings.visible & mask;
    const bool doFrequency = (shown & FrequencyGraph) != 0;
    if ((shown & TimeGraph) && (settings.visible & TimeGraph2)) {
        // Without a frame there is nothing to reduce, but the old curve still has to go.
        if (f > 0)
            ReduceTimeGraph(analyzer, settings.timeLimit, !doFrequency || f < 2, timeData2);
        else
            timeData2.clear();
        result.updated |= TimeGraph2;
    }
    if (doFrequency) {
        cursorSpectrum.clear();
        cursorSpectrum2.clear();
        if (f >= 2) {
            result.spectrum = UpdateSpectra(settings.mode, options, analyzer, true, cursorSpectrum, cursorSpectrum2,
                                            settings.spectrumMemoryLimit);
            // The peak hold is shared with the whole-data spectrum. After a refusal the vector is
            // empty and the held peak is left alone.
            if (result.spectrum != SpectrumResult::TooLarge)
                snapshots.UpdatePeakHold(cursorSpectrum, format.nSamplesPerSec, settings.mode, settings.peakDecay,
                                         settings.now);
        }
        result.updated |= FrequencyGraph | FrequencyGraph2;
    }
    return result;
}

void CGraphAnalysis::ClearFrequencyGraphs()
{
    Free(spectrum);
    Free(spectrum2);
    Free(cursorSpectrum);
    Free(cursorSpectrum2);
}

// The format, the cursor and the snapshots are kept; only the analysed data and its summary go.
void CGraphAnalysis::ResetData()
{
    frameCount = 0;
    Free(timeData);
    Free(timeData2);
    ClearFrequencyGraphs();
    timeSummary.Reset();
}

} // namespace Dialog::Analysis
