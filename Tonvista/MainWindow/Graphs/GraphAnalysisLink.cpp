// The graph part's link to the analysis: shown data in, series and columns
// out to the controls; the data cursor and the clearing of the displays.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "MainWindow/Graphs/Graph.h"
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/MessageBox.h"
#include "ui/WindowUtility/Monitors.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Dialog {

namespace {

constexpr UINT kSpectrumTooLargeText = 9300;
constexpr int kScaleLinear = 1;

// Packs the non-empty stretches to the front of the three slots: sizes 0, 400, 800 become 400, 800
// and an empty third. Just the pointers are taken over, so the caller's bytes must stay in place
// while the result is in use.
Analysis::PcmSegments ToPcm(const std::vector<ByteSegment>& segments)
{
    Analysis::PcmSegments pcm;
    std::size_t n = 0;
    for (const ByteSegment& s : segments) {
        if (s.size == 0)
            continue;
        if (n == 3) {
            // The live view and the recordings give at most three stretches;
            // more would be read as fewer frames than there are.
            break;
        }
        pcm.data[n] = s.data;
        pcm.size[n] = s.size;
        ++n;
    }
    return pcm;
}

// The way back from ToPcm, again by pointer and with empty slots left out, so that data fetched by
// GetDataSegments can go through ProcessData like a live block.
std::vector<ByteSegment> ToByteSegments(const Analysis::PcmSegments& pcm)
{
    std::vector<ByteSegment> segments;
    for (int i = 0; i < 3; ++i)
        if (pcm.size[i])
            segments.push_back({pcm.data[i], static_cast<std::size_t>(pcm.size[i])});
    return segments;
}

std::uint64_t TotalBytes(const Analysis::PcmSegments& pcm) { return pcm.size[0] + pcm.size[1] + pcm.size[2]; }

// Milliseconds of the monotonic clock cut to 32 bits, which wrap after about 49.7 days. The value
// means something as a difference between two calls, not as a time of day. Snapshots and the peak
// decay both take their time from here, so that their stamps can be compared.
DWORD TickCount()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Each column onto the sonograph's ring, and, while the colour editor drags,
// kept for it so that a new colour range repaints without analysing.
class DisplayColumnsListener : public Analysis::DivideAndProcessSonographDataListener {
public:
    DisplayColumnsListener(Control::CSonographCtrl& sonograph, CSonographColorEditor* editor)
        : m_sonograph(sonograph), m_editor(editor)
    {
    }
    void OnColumn(fast_stl::fast_vector<double>& column) override
    {
        // The control gets the column before the editor's copy is made; RepaintSonograph later
        // plays these copies back in the same order.
        m_sonograph.AddColumn(column);
        if (m_editor)
            m_editor->columns.push_back(column);
    }

private:
    Control::CSonographCtrl& m_sonograph;
    CSonographColorEditor* m_editor;
};

} // namespace

// Describes the sonograph's needs to the division of the data. Both sizes are raised to at least
// 1, so a missing control or a zero width setting still gives a usable column count.
Analysis::SonographSource Graph::MakeSonographSource() const
{
    Analysis::SonographSource source;
    source.storedData = storedDataShown;
    // The widest plot shows the ring's width in pixels at the column width:
    // columns beyond that would never be drawn.
    const int ring = sonograph ? sonograph->ColumnsAcross(static_cast<int>(sonograph->columnImage.size.cx)) : 0;
    source.ringColumns = static_cast<std::uint64_t>(std::max(ring, 1));
    source.width = static_cast<std::uint64_t>(std::max(sonographSettings.Width, 1));
    return source;
}

// Gathers what the analysis must know of the dialog into one value, built afresh for each pass, so
// that changed settings and visibility take effect with the next call.
Analysis::GraphAnalysisSettings Graph::MakeAnalysisSettings() const
{
    Analysis::GraphAnalysisSettings s;
    // The graph types are bit flags: the loop sets the bit of each graph on view, and a hidden
    // graph's bit stays 0.
    s.visible = 0;
    for (std::uint32_t type : {kTimeGraph, kTimeGraph2, kFrequencyGraph, kFrequencyGraph2, kSonograph})
        if (IsGraphVisible(type))
            s.visible |= type;
    // The limit follows the largest monitor's width instead of the present window's, so it does
    // not change when the window is resized.
    s.timeLimit = Analysis::TimeGraphLimit(timeGraphSettings.SampleDisplay, timeGraphSettings.SamplingParameter,
                                           WindowUtility::GetLargestMonitorSize().cx);
    s.growingData = storedDataShown;
    s.mode = static_cast<Analysis::FrequencyMode>(frequencyGraphSettings.Mode);
    s.frequencyLimitTime = frequencyGraphSettings.LimitTime;
    s.frequencyMaxTimeMs = frequencyGraphSettings.MaxTime;
    s.sonographLimitTime = sonographSettings.LimitTime;
    s.sonographMaxTimeMs = sonographSettings.MaxTime;
    s.sonograph = MakeSonographSource();
    s.peakDecay.linearScale = frequencyGraphSettings.ValueScale == kScaleLinear;
    s.peakDecay.acceleration = frequencyGraphSettings.PeakLevelAcceleration;
    s.now = TickCount();
    // Zero means no override: the limit that the settings object starts with then stays in force.
    if (spectrumMemoryLimit)
        s.spectrumMemoryLimit = spectrumMemoryLimit;
    return s;
}

bool Graph::IsSonographTimeLimited() const { return analysis.IsSonographTimeLimited(MakeAnalysisSettings()); }

// An empty vector is passed on as null, so the control has no series rather than one without
// points. The series is set even on a hidden graph, which then has its data when it comes into
// view; just the redraw is saved.
void Graph::ShowSeries(std::uint32_t type, const fast_stl::fast_vector<double>* values, bool now)
{
    Control::CGraphCtrl* g = GraphControl(type);
    if (!g)
        return;
    g->SetSeries(0, values && !values->empty() ? values : nullptr);
    if (IsGraphVisible(type))
        RedrawGraph(type, false, now);
}

void Graph::ShowSpectra(bool now)
{
    // With the cursor set, the spectra of the block at the cursor are shown instead of those of
    // the whole data. GetGraphData makes the same choice, and the two must agree, or auto-range
    // and snapshots would work on a curve that is not on screen.
    const bool atCursor = cursorSet;
    const fast_stl::fast_vector<double>& first = atCursor ? analysis.cursorSpectrum : analysis.spectrum;
    const fast_stl::fast_vector<double>& second = atCursor ? analysis.cursorSpectrum2 : analysis.spectrum2;
    // Series 1 again too: a peak hold follows each new spectrum.
    ShowSnapshots();
    ShowSeries(kFrequencyGraph, &first, now);
    ShowSeries(kFrequencyGraph2, &second, now);
}

// Series 1 of the frequency graphs is the snapshot, beside the current spectrum in series 0.
// Nothing is redrawn here; that is left to the callers.
void Graph::ShowSnapshots()
{
    const Analysis::CSpectrumSnapshots& s = analysis.snapshots;
    const double nyquist = s.SnapshotRate() / 2;
    const std::pair<Control::CGraphCtrl*, const fast_stl::fast_vector<double>*> shown[] = {
        {frequencyGraph.get(), &s.Snapshot()}, {frequencyGraph2.get(), &s.Snapshot2()}};
    for (const auto& [g, values] : shown) {
        if (values->empty()) {
            g->SetSeries(1, nullptr);
            continue;
        }
        g->SetSeries(1, values);
        // The X range comes from the rate at which the snapshot was taken, not from the present
        // format: one taken at 48000 Hz spans 0 to 24000 Hz even after data of another rate is
        // loaded.
        g->SetDataXRange(0, nyquist, 1, false);
    }
}

void Graph::SetSnapshot(bool take, bool peak, bool decay)
{
    // The snapshot is taken from the spectra now on show, so with the cursor set it holds the
    // cursor's block. This comes before the check for the controls, so the state is kept even when
    // they do not exist yet.
    analysis.snapshots.Set(take, peak, decay, GetGraphData(kFrequencyGraph), GetGraphData(kFrequencyGraph2),
                           format.nSamplesPerSec, TickCount());
    if (!frequencyGraph)
        return;
    ShowSnapshots();
    RedrawGraph(kFrequencyGraph | kFrequencyGraph2, true, false);
}

// Warns once, then stays silent until ResetData clears the flag; otherwise each further pass over
// the same data would raise the box again.
void Graph::ReportSpectrumTooLarge()
{
    if (spectrumRefused)
        return;
    spectrumRefused = true;
    // Shown from the analysis, which may run inside a timer: the box must
    // not let the next tick in and ask again, hence the flag first.
    const std::wstring text = GenericUtility::Utf8ToWide(GenericUtility::LoadResourceString(kSpectrumTooLargeText));
    ::MessageBox(dlg, text, L"", MB_OK | MB_ICONWARNING);
}

// The main path for new data: the analysis runs for the graphs in mask, then each part it reports
// as updated goes to its control. The cursor comes last, since its block is analysed on top of the
// new state.
void Graph::ProcessData(const WAVEFORMATEX& dataFormat, const std::vector<ByteSegment>& segments, int mask)
{
    const Analysis::PcmSegments pcm = ToPcm(segments);
    // Without bytes or a block size there are no frames to count, so the graphs asked for are
    // emptied and the former format stays in place.
    if (TotalBytes(pcm) == 0 || dataFormat.nBlockAlign == 0) {
        ClearGraphs(mask);
        return;
    }
    format = dataFormat;
    const struct CSystemProfile::Analysis& options = CSystemProfile::GetCurrent().Analysis;
    analysis.options = {options.StereoOperation, options.WindowFunction};
    Analysis::GraphAnalysisSettings settings = MakeAnalysisSettings();
    // The summary holds only data that grew at its end: a range that starts
    // elsewhere (or a buffer that moved) starts it over.
    if (settings.growingData && pcm.data[0] != summaryOrigin) {
        analysis.timeSummary.Reset();
        summaryOrigin = pcm.data[0];
    }
    CSonographColorEditor* editor = ColumnKeeper();
    DisplayColumnsListener columns(*sonograph, editor);
    const Analysis::ProcessResult result =
        analysis.ProcessData(dataFormat, pcm, static_cast<unsigned>(mask), settings, &columns);
    // Taken over before the time range is set, as the sonograph's span is worked out from this
    // count.
    frameCount = analysis.frameCount;
    if (result.updated & (kFrequencyGraph | kFrequencyGraph2))
        ShowSpectra(false);
    // Done even when no column was added, because the length of the data or the limits may have
    // changed while the columns did not.
    SetSonographTimeRange(frameCount);
    if (result.updated & kSonograph) {
        RedrawGraph(kSonograph, false, editor != nullptr);
    }
    if (result.updated & kTimeGraph)
        ShowSeries(kTimeGraph, &analysis.timeData, false);
    if (result.spectrum == Analysis::SpectrumResult::TooLarge)
        ReportSpectrumTooLarge();
    // New data makes the cursor's block and spectra stale. Setting the cursor again at the same
    // time, in Full mode, computes them anew and also rebuilds a time-limited sonograph.
    if (cursorSet)
        SetCursorTime(cursorTime, mask, static_cast<int>(Analysis::CursorMode::Full), false, false);
}

// Chooses how columns map to time: stretched over the whole stored data, tied to the cursor when
// the time is limited, or at one interval per column otherwise, as in the live view. The previous
// values are kept to see whether the axis has to be drawn again.
void Graph::SetSonographTimeRange(std::uint64_t n)
{
    Control::CSonographCtrl& s = *sonograph;
    const Analysis::GraphAnalysisSettings settings = MakeAnalysisSettings();
    const bool limited = analysis.IsSonographTimeLimited(settings);
    const double oldLo = s.timeLo, oldHi = s.timeHi, oldStep = s.secondsPerColumn;
    if (storedDataShown && !limited) {
        const Analysis::SonographDivision d =
            Analysis::GetSonographDivision(analysis.timing, n, analysis.sonograph.Columns(settings.sonograph));
        // Rounded up, so a last, partly filled column counts too: 1001 frames at 4 per column give
        // (1001 + 3) / 4 = 251 columns. When there are no more frames than columns, each frame has
        // its own column, and at least 1 is counted to keep the division below valid.
        const std::uint64_t shownColumns = d.frames > d.columns ? (d.frames + d.framesPerColumn - 1) / d.framesPerColumn
                                                                : std::max<std::uint64_t>(d.frames, 1);
        s.timeLo = dataStart;
        s.timeHi = dataStart + static_cast<double>(d.frames) * interval;
        // The columns are stretched over the span.
        s.secondsPerColumn = shownColumns ? (s.timeHi - s.timeLo) / static_cast<double>(shownColumns) : interval;
        // Written as a negation so that a NaN bound also falls back to the reset range, as an
        // empty span does.
        if (!(s.timeHi > s.timeLo))
            s.ResetTimeRange(false);
    } else if (limited && cursorSet) {
        const double end = Analysis::GetLookAheadEnd(analysis.timing, dataStart, dataEnd, cursorTime,
                                                     sonographSettings.LookAheadSizeOnTimeLimited, false);
        // Only the columns around the cursor are computed: the newest ends at
        // the right edge and each keeps its own width, so their times stay true.
        s.secondsPerColumn = interval;
        s.timeLo = s.timeHi = end;
    } else {
        // Before any data has set an interval, the control keeps the column time it has.
        if (interval > 0)
            s.secondsPerColumn = interval;
        s.ResetTimeRange(false);
    }
    if (oldLo != s.timeLo || oldHi != s.timeHi || oldStep != s.secondsPerColumn)
        s.InvalidateAxis();
    if (IsGraphVisible(kSonograph))
        RedrawGraph(kSonograph, false, false);
}

// Finds the bytes of a span of the current recording, or of its whole range when duration is not
// above 0. Callers with a computed duration must therefore rule out zero first if they do not mean
// everything. The result points into the recording and is emptied at the start, so after an early
// false it holds no bytes.
bool Graph::GetDataSegments(double start, double duration, Analysis::PcmSegments& segments) const
{
    segments = {};
    if (!storedDataShown || !dlg)
        return false;
    SoundData::CRecordDataEx& recordings = dlg->GetRecordings();
    SoundData::CRecordDataCore& current = recordings.GetCurrent();
    if (!current.HasData())
        return false;
    std::uint64_t first = 0, end = 0;
    current.GetRangeBytes(first, end);
    const WAVEFORMATEX& f = current.GetFormat();
    std::uint64_t from = first, to = end;
    if (duration > 0) {
        const std::uint64_t align = std::max<WORD>(f.nBlockAlign, 1);
        // Going through the frame number keeps the offset on a frame boundary: frame 96000 at 4
        // bytes each is byte 384000. Both ends are then clamped to the current range, so a span
        // reaching past the end is shortened, not refused.
        from = std::clamp<std::uint64_t>(recordings.SecondsToFrame(std::max(start, 0.0)) * align, first, end);
        to = std::clamp<std::uint64_t>(from + static_cast<std::uint64_t>(DSP::SecondsToBytes(f, duration)), from, end);
    }
    const unsigned char *p1 = nullptr, *p2 = nullptr;
    std::uint64_t n1 = 0, n2 = 0;
    // The range may lie in two separate pieces of memory, hence two pointers; the third slot stays
    // empty.
    if (!current.MapRangeToSegments(from, to, p1, n1, p2, n2))
        return false;
    segments.data[0] = p1;
    segments.size[0] = n1;
    segments.data[1] = p2;
    segments.size[1] = n2;
    return true;
}

// Analyses the stored data again for the graphs in mask, for instance after a setting changed. The
// live view returns at once, as its blocks are not kept here.
void Graph::UpdateDataGraphs(int mask)
{
    if (!storedDataShown)
        return;
    const double rate = format.nSamplesPerSec ? format.nSamplesPerSec : 1.0;
    // The end is exclusive, so the last frame lies one sample period before it: 1 s at 48000 Hz
    // ends at 47999/48000 s. The maximum keeps an empty range from ending before its start.
    SetTimeRange(shownStart, std::max(shownStart, shownEnd - 1 / rate), storedDuration);
    Analysis::PcmSegments pcm;
    if (!GetDataSegments(0, 0, pcm) || TotalBytes(pcm) == 0) {
        ClearGraphs(mask);
        return;
    }
    // ProcessData adds columns to those already on the ring, so the old ones must go first or the
    // data would appear twice.
    if (mask & kSonograph)
        ClearGraphs(kSonograph);
    ProcessData(format, ToByteSegments(pcm), mask);
}

CSonographColorEditor* Graph::ColumnKeeper()
{
    // The live view's columns scroll away: a drag there keeps none.
    return colorEditor.IsDragging() && storedDataShown ? &colorEditor : nullptr;
}

// During a drag in the colour editor the first repaint analyses and fills the editor's columns;
// the following ones replay them, which is fast enough to follow the mouse.
void Graph::RepaintSonograph()
{
    if (!sonograph)
        return;
    // The colours are laid down as each column is added: new ones need the
    // columns again. The live view and a take in progress start over.
    if (!dlg || !dlg->HasShownData()) {
        ClearGraphs(kSonograph);
        return;
    }
    const CSonographColorEditor* editor = ColumnKeeper();
    if (editor && !editor->columns.empty()) {
        // Just the columns are dropped, not the cursors and the time range as ClearSonograph would
        // do, since the replayed columns cover the same time.
        sonograph->ClearColumns();
        for (const fast_stl::fast_vector<double>& column : editor->columns)
            sonograph->AddColumn(column);
        RedrawGraph(kSonograph, false, true);
        return;
    }
    UpdateDataGraphs(kSonograph);
}

void Graph::SetCursorGraphRange(bool follow)
{
    double s = 0, w = blockSeconds;
    if (follow) {
        s = timeGraphSettings.DisplayActualTimeInCursor ? cursorTime : 0;
        w = std::min(blockSeconds, dataEnd - cursorTime);
    }
    // A cursor at or past the end leaves no width, so the full block is used, or 1 s when there is
    // no block size either; the axis then has a positive span.
    if (!(w > 0))
        w = blockSeconds > 0 ? blockSeconds : 1;
    timeGraph2->SetDataXRange(s, s + w, 0, false);
    timeGraph2->SetXRange(s, s + w, false);
}

// Moves the cursor to x seconds and brings the graphs in mask up to date. The mode tells the
// sonograph whether to start over or go on from the last position, and now is passed on to the
// redraws.
void Graph::SetCursorTime(double x, int mask, int mode, bool now, bool follow)
{
    // Must be read before cursorTime is overwritten: it marks how far the time-limited sonograph
    // had been filled. Without an earlier cursor, filling starts at the beginning of the data.
    const double previousEnd = cursorSet
                                   ? Analysis::GetLookAheadEnd(analysis.timing, dataStart, dataEnd, cursorTime,
                                                               sonographSettings.LookAheadSizeOnTimeLimited, false)
                                   : dataStart;
    cursorSet = true;
    cursorTime = x;
    // The analysis holds its own copy of the cursor state; both are written together here, in
    // ClearCursor and in ResetData.
    analysis.cursorSet = true;
    analysis.cursorTime = x;
    Analysis::PcmSegments block;
    // The result needs no check: when no data can be mapped, the block is empty and is handed on
    // as such.
    GetDataSegments(x, blockSeconds, block);
    const Analysis::GraphAnalysisSettings settings = MakeAnalysisSettings();
    if ((mask & kTimeGraph) && IsGraphVisible(kTimeGraph)) {
        timeGraph->rangeCursors[0].SetRange(x, blockSeconds);
        // A Step leaves the axis where it is unless follow asks for it; the other modes set it
        // anew.
        if (IsGraphVisible(kTimeGraph2))
            SetCursorGraphRange(mode != static_cast<int>(Analysis::CursorMode::Step) || follow);
    }
    const Analysis::ProcessResult result = analysis.AnalyseCursorBlock(block, static_cast<unsigned>(mask), settings);
    if (result.updated & kTimeGraph2)
        ShowSeries(kTimeGraph2, &analysis.timeData2, now);
    if (result.updated & (kFrequencyGraph | kFrequencyGraph2))
        ShowSpectra(now);
    if ((mask & kSonograph) && IsGraphVisible(kSonograph)) {
        if (analysis.IsSonographTimeLimited(settings))
            UpdateTimeLimitedSonograph(mode, previousEnd, now);
        else
            sonograph->timeCursors[0].SetRange(x, interval);
    }
}

// Fills the sonograph around the cursor. Drag and Full start from an empty ring, while the
// remaining modes add what lies beyond previousEnd.
void Graph::UpdateTimeLimitedSonograph(int mode, double previousEnd, bool now)
{
    using Analysis::CursorMode;
    if (mode == static_cast<int>(CursorMode::Drag) || mode == static_cast<int>(CursorMode::Full)) {
        ClearSonograph();
        if (!sonographSettings.DisplayOnTimeLimited)
            mode = static_cast<int>(CursorMode::Drag);
    }
    // Has to follow ClearSonograph, which resets the time range that is set here.
    SetSonographTimeRange(frameCount);
    // Modes outside 1 to 3 add no columns; for them the time axis has been moved and that is all.
    if (mode < 1 || mode > 3)
        return;
    const Analysis::DataSpan span = Analysis::GetTimeLimitedSpan(
        analysis.timing, dataStart, dataEnd, cursorTime, previousEnd, static_cast<CursorMode>(mode),
        sonographSettings.LookAheadSizeOnTimeLimited, sonographSettings.DisplaySizeOnTimeLimited,
        sonographSettings.DisplayOnTimeLimited);
    if (!span.Empty()) {
        Analysis::PcmSegments pcm;
        if (GetDataSegments(span.start, span.end - span.start, pcm)) {
            DSP::CPCMAnalyzer analyzer = analysis.MakeAnalyzer(pcm);
            // One frame is not enough for a column pass; the auto-range of the sonograph sets the
            // same minimum.
            if (analyzer.FrameCount() > 1) {
                Analysis::SonographSource source = MakeSonographSource();
                source.timeLimited = true;
                CSonographColorEditor* editor = ColumnKeeper();
                DisplayColumnsListener columns(*sonograph, editor);
                analysis.sonograph.DivideAndProcessSonographData(analyzer, true, source, columns);
                RedrawGraph(kSonograph, false, now || editor);
            }
        }
    }
    if (sonographSettings.LookAheadSizeOnTimeLimited >= 1) {
        // A cursor between two columns is marked at its place on the column grid, so the mark
        // lines up with a drawn column.
        const double snapped = Analysis::SnapToColumnGrid(analysis.timing, dataStart, cursorTime);
        sonograph->timeCursors[0].SetRange(snapped, interval);
    }
}

// Returns the displays to the whole data. The flags are cleared first, because ShowSpectra and
// ProcessData below read cursorSet: left set, they would show the cursor's spectrum again or set
// the cursor anew.
void Graph::ClearCursor()
{
    cursorSet = false;
    cursorTime = 0;
    analysis.cursorSet = false;
    analysis.cursorTime = 0;
    if (!timeGraph)
        return;
    if (IsGraphVisible(kTimeGraph)) {
        timeGraph->rangeCursors[0].SetRange(0, 0);
        SetCursorGraphRange(false);
        ClearGraphs(kTimeGraph2);
    }
    if (IsGraphVisible(kFrequencyGraph)) {
        const Analysis::GraphAnalysisSettings settings = MakeAnalysisSettings();
        Analysis::PcmSegments pcm;
        // Three outcomes: stored data without a time limit gets its whole-data spectrum back, from
        // the cache or by analysis; the live view shows its last spectrum; anything else is left
        // with empty graphs.
        if (frameCount > 0 && !analysis.IsFrequencyTimeLimited(settings) && GetDataSegments(0, 0, pcm)) {
            // The whole-data spectrum is still cached unless the data changed.
            analysis.cursorSpectrum.clear();
            analysis.cursorSpectrum2.clear();
            if (analysis.spectrum.empty()) {
                ProcessData(format, ToByteSegments(pcm), kFrequencyGraph);
            } else {
                ShowSpectra(false);
            }
        } else if (frameCount > 0 && !storedDataShown && !analysis.spectrum.empty()) {
            ShowSpectra(false);
        } else {
            ClearFrequencyGraphs();
        }
    }
    if (IsGraphVisible(kSonograph)) {
        // Time-limited columns were computed for the cursor's place and lose their meaning without
        // it; otherwise the columns stay and just the mark is removed.
        if (IsSonographTimeLimited())
            ClearSonograph();
        else
            sonograph->timeCursors[0].SetRange(0, 0);
    }
}

void Graph::ClearGraphs(int mask)
{
    if (!timeGraph)
        return;
    // Clearing the first time graph takes the second with it, since the block at the cursor is
    // part of the same data; the second can also be cleared alone.
    if (mask & kTimeGraph) {
        // Swapping with an empty temporary gives the memory back, which clear() need not do; for
        // long recordings this can be a large vector.
        fast_stl::fast_vector<double>().swap(analysis.timeData);
        fast_stl::fast_vector<double>().swap(analysis.timeData2);
        analysis.timeSummary.Reset();
        // With no origin the next stored data is taken as new, and ProcessData starts the summary
        // again from its address.
        summaryOrigin = nullptr;
        for (Control::CGraphCtrl* g : {timeGraph.get(), timeGraph2.get()}) {
            g->SetSeries(0, nullptr);
            g->rangeCursors[0].SetRange(0, 0);
            g->rangeCursors[1].SetRange(0, 0);
        }
        RedrawGraph(kTimeGraph | kTimeGraph2, true, false);
    } else if (mask & kTimeGraph2) {
        analysis.timeData2.clear();
        timeGraph2->SetSeries(0, nullptr);
        if (IsGraphVisible(kTimeGraph2))
            RedrawGraph(kTimeGraph2, false, false);
    }
    if (mask & (kFrequencyGraph | kFrequencyGraph2))
        ClearFrequencyGraphs();
    if (mask & kSonograph)
        ClearSonograph();
}

void Graph::ClearFrequencyGraphs()
{
    analysis.ClearFrequencyGraphs();
    for (Control::CGraphCtrl* g : {frequencyGraph.get(), frequencyGraph2.get()}) {
        // Series 0 alone is taken off the controls, so a snapshot in series 1 remains visible for
        // comparison with the next data.
        g->SetSeries(0, nullptr);
        g->rangeCursors[0].SetRange(0, 0);
        g->rangeCursors[1].SetRange(0, 0);
    }
    RedrawGraph(kFrequencyGraph | kFrequencyGraph2, true, false);
}

void Graph::ClearSonograph()
{
    Control::CSonographCtrl& s = *sonograph;
    s.ClearColumns();
    for (auto& c : s.freqCursors)
        c.SetRange(0, 0);
    for (auto& c : s.timeCursors)
        c.SetRange(0, 0);
    s.ResetTimeRange(false);
    RedrawGraph(kSonograph, true, false);
}

// Forgets the data and what was derived from it. The state is reset before the check for the
// controls, so it also holds when the window has not been created.
void Graph::ResetData()
{
    analysis.ResetData();
    frameCount = 0;
    summaryOrigin = nullptr;
    // New data may again be too large, so the warning is allowed once more.
    spectrumRefused = false;
    dataReset = true;
    cursorSet = analysis.cursorSet = false;
    cursorTime = analysis.cursorTime = 0;
    if (!timeGraph)
        return;
    for (Control::CGraphCtrl* g : {timeGraph.get(), timeGraph2.get(), frequencyGraph.get(), frequencyGraph2.get()}) {
        g->SetSeries(0, nullptr);
        g->rangeCursors[0].SetRange(0, 0);
    }
    sonograph->timeCursors[0].SetRange(0, 0);
    RedrawGraph(kAllGraphs, true, false);
}

} // namespace Dialog
