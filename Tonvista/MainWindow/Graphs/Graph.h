// The graph part of the main window: the four line graphs, the sonograph and
// its colour bar, the edits and up-downs of the time span, the frequency span
// and the value ranges, and the part's own copies of the graph sections of
// the settings, from which it decides what is visible.
#pragma once

#include "MainWindow/LiveSound/LiveSegments.h"

#include "MainWindow/Frame/DlgInternal.h"
#include "MainWindow/Graphs/SonographColorEditor.h"
#include "Settings/SystemProfile.h"
#include "Tonvista/Analysis/AutoRange.h"
#include "Tonvista/Analysis/GraphAnalysis.h"
#include "common/SoundData/DataProfile.h"
#include "common/fast_stl/fast_vector.h"
#include "platform/ui/Controls.h"
#include "ui/Control/ColorBar.h"
#include "ui/Control/GraphCtrl.h"
#include "ui/Control/SonographCtrl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Dialog {

class Graph : public DlgInternal {
public:
    // One display as a bit; masks combine them (31: all five).
    enum GraphType : std::uint32_t {
        kTimeGraph = 1,
        kTimeGraph2 = 2,
        kFrequencyGraph = 4,
        kFrequencyGraph2 = 8,
        kSonograph = 16,
        kAllGraphs = 31,
    };
    // Which value a display-range change concerns.
    enum CodomainType : std::uint32_t {
        kTimeMax = 1,
        kFrequencyMin = 2,
        kFrequencyMax = 4,
        kSonographMin = 8,
        kSonographMax = 16,
    };

    static constexpr UINT kTimeGraphId = 1001, kTimeGraph2Id = 1002, kFrequencyGraphId = 1010,
                          kFrequencyGraph2Id = 1011, kSonographId = 1019, kColorBarId = 1044;
    static constexpr UINT kTimeStartEdit = 1004, kTimeStartSpin = 1005, kTimeEndEdit = 1007, kTimeEndSpin = 1008;
    static constexpr UINT kFreqMinEdit = 1013, kFreqMinSpin = 1014, kFreqMaxEdit = 1016, kFreqMaxSpin = 1017;
    static constexpr UINT kTimeMaxValueEdit = 1369, kFreqMaxValueEdit = 1371, kFreqMinValueEdit = 1373,
                          kSonographMaxValueEdit = 1375, kSonographMinValueEdit = 1377;
    // The sonograph's value spins apply this long after their last turn.
    static constexpr UINT kSonographSpinDelayMs = 500;
    // Delayed actions of the main window: the sonograph maximum and minimum from their spins.
    static constexpr int kApplySonographMaxAction = 0, kApplySonographMinAction = 1;
    // Nyquist frequency of whatever is captured, as the live view's stored maximum.
    static constexpr int kNyquistMarker = 2147483647;

    Graph();
    ~Graph() override;

    // Creates and sets up every control on the dialog's items.
    void Create(const CSystemProfile& settings);

    void ApplyTimeGraphSettings(const struct CSystemProfile::TimeGraph& section, bool force);
    void ApplyFrequencyGraphSettings(const struct CSystemProfile::FrequencyGraph& section, bool force);
    void ApplySonographSettings(const struct CSystemProfile::Sonograph& section);
    void ApplyViewSettings(const struct CSystemProfile::View& section, bool force);

    void SetDataPointDisplay(std::uint32_t type, bool on);
    void SetSonographColorBackground(bool on);
    bool IsSonographColorBackground() const { return sonographColorBackground; }
    // The graph (or sonograph) as an image on the clipboard; silent on failure.
    void CopyToClipboard(std::uint32_t type);

    // Keys and wheel turns the graphs take before the dialog sees them.
    bool PreTranslateMessage(const MSG* msg);
    bool FilterMessage(const MSG* msg) { return PreTranslateMessage(msg); }

    bool IsGraphVisible(std::uint32_t type) const;
    void RedrawGraph(std::uint32_t mask, bool force, bool updateNow);

    // ---- time span ------------------------------------------------------------
    void SetTimeRange(double start, double end, double duration);
    void SetTimeRangeEdits(double start, double end, bool snap);
    void ApplyTimeRangeEdits(bool linked);
    void CommitTimeRange();
    void EnableTimeRangeEdits(bool on);
    // ---- shown data -----------------------------------------------------------
    // Analyses data for the displays in mask (1, 2 time graphs, 4, 8 frequency
    // graphs, 16 sonograph) and draws it; up to three segments read as one stream.
    void ProcessData(const WAVEFORMATEX& format, const std::vector<ByteSegment>& segments, int mask);
    // Empties displays and buffers: bit 1 both time graphs (else bit 2 the
    // second), bits 4 or 8 the frequency graphs, bit 16 the sonograph.
    void ClearGraphs(int mask);
    void ClearFrequencyGraphs();
    void ClearSonograph();
    // Other data is shown: nothing analysed, buffers freed, no cursor.
    void ResetData();
    // Seconds of one analysis step and block of the shown data; true when changed.
    bool SetAnalysisTiming(DWORD rate, double intervalMs, double blockMs);
    double GetInterval() const { return interval; }
    double GetBlockSeconds() const { return blockSeconds; }
    bool HasCursor() const { return cursorSet; }
    double GetCursorTime() const { return cursorTime; }
    // The data cursor at seconds: the block there goes to the second time
    // graph and the frequency graphs. sonographMode: Analysis::CursorMode.
    void SetCursorTime(double seconds, int mask, int sonographMode, bool now, bool follow);
    // Removes the cursor; the frequency graphs show the whole data again.
    void ClearCursor();
    // The segments of [start, start + duration) of the shown recording (all
    // of its range without a duration); false on the live view or without data.
    bool GetDataSegments(double start, double duration, Analysis::PcmSegments& segments) const;
    // Re-analyses the shown recording's range for the displays in mask.
    void UpdateDataGraphs(int mask);
    // The sonograph's colours follow a changed colour range: stored data is
    // coloured afresh (from the colour editor's columns while it drags),
    // the live view starts over.
    void RepaintSonograph();
    // The second time graph's span: the block, or the block at the cursor.
    void SetCursorGraphRange(bool follow);
    // The sonograph's time axis for n analysed frames.
    void SetSonographTimeRange(std::uint64_t n);
    // What the analysis takes from the settings and displays now.
    Analysis::GraphAnalysisSettings MakeAnalysisSettings() const;
    // Long data whose sonograph is computed only around the cursor.
    bool IsSonographTimeLimited() const;
    // A whole-data spectrum was refused for want of memory (shown once per data).
    bool WasSpectrumRefused() const { return spectrumRefused; }
    // ---- frequency span -------------------------------------------------------
    void SetFrequencyRange(const WAVEFORMATEX& format, int minimum, int maximum);
    void SetFrequencyRangeEdits(int minimum, int maximum);
    void ApplyFrequencyRangeEdits(bool linked);
    void ApplyFrequencySpins();
    // ---- value ranges ---------------------------------------------------------
    void SetCodomainRangeTime();
    void SetCodomainRangeFrequency();
    void SetCodomainRangeSonograph();
    void RefreshGraphRanges();
    void ApplyCodomainRangeEdit(std::uint32_t mask, bool maximum, bool fromSpin);
    double GetTimeGraphMaxValue(bool* followsSettings = nullptr) const;
    double GetFrequencyGraphMinValue(bool* followsSettings = nullptr) const;
    double GetFrequencyGraphMaxValue(bool* followsSettings = nullptr) const;
    double GetSonographMinValue(bool* followsSettings = nullptr) const;
    double GetSonographMaxValue(bool* followsSettings = nullptr) const;

    // Notifications the main window passes on: an edit's command (leaving it
    // applies it), an up-down's scroll, Enter. Each is true when taken.
    bool OnCommand(UINT id, UINT code);
    bool OnSpinScroll(UINT spinId);
    bool ApplyFocusedEdit();

    // ---- the shown data and the display-range window's setters
    // The shown data's profile (the live capture's, or the current recording's):
    // its value ranges (negative: follow the settings) and frequency span.
    SoundData::CDataProfile& ShownProfile();
    const SoundData::CDataProfile& ShownProfile() const;
    // A recording is shown: its format, duration and shown range [start, end)
    // in seconds (a negative end: all of it). From the main window's
    // ShowRecordData and SetShownRange; CommitTimeRange hands a new span back.
    void ShowStoredData(const WAVEFORMATEX& fmt, double duration, double start = 0, double end = -1);
    void ShowLiveData();
    bool IsTimeSelectable() const { return storedDataShown && storedDuration > 0; }
    double GetShownRangeStart() const { return shownStart; }
    double GetShownRangeEnd() const { return shownEnd; }
    // The display-range window's setters: store in the profile, then show;
    // a sonograph value colours the sonograph afresh (SetCodomainRange: the
    // sonograph's minimum, maximum or both at once).
    void SetCodomainValue(std::uint32_t type, double value);
    void SetCodomainRange(std::uint32_t types, double lo, double hi);
    // The extremes of a graph's data (type: one GraphType bit; the frequency
    // graphs' over the shown frequencies) with the section's margins; false
    // when it has none (GraphDataRanges.cpp).
    bool GetDataCodomainRange(std::uint32_t type, double& lo, double& hi);
    // The sonograph's over the shown range (around the cursor when
    // time-limited): the loudest column's.
    bool GetDataCodomainRangeSonograph(double& lo, double& hi);
    // The vector a graph shows (time or frequency graphs); null for others.
    const fast_stl::fast_vector<double>* GetGraphData(std::uint32_t type) const;
    // The bins of a spectrum lying in the shown frequency span, less the discarded fractions.
    Analysis::BinRange GetVisibleBinRange(bool logarithmic, double discardLower, double discardUpper,
                                          std::uint64_t bins, double samplesPerSec);
    // Copies the frequency graphs' spectra as their snapshots (a peak hold, a
    // decaying one) or, without take, removes them.
    void SetSnapshot(bool take, bool peakHold, bool decay);
    const Analysis::CSpectrumSnapshots& GetSnapshots() const { return analysis.snapshots; }

    // ---- state ------------------------------------------------------------------
    WAVEFORMATEX format{};
    std::uint64_t frameCount = 0;
    std::shared_ptr<Control::CGraphCtrl> timeGraph, timeGraph2, frequencyGraph, frequencyGraph2;
    std::shared_ptr<Control::CSonographCtrl> sonograph;
    std::shared_ptr<Control::CColorBar> colorBar;
    double dataStart = 0, dataEnd = 0;
    CEdit timeStartEdit, timeEndEdit, frequencyMinEdit, frequencyMaxEdit;
    CSpinButtonCtrl timeStartSpin, timeEndSpin, frequencyMinSpin, frequencyMaxSpin;
    CEdit timeMaxValueEdit, frequencyMaxValueEdit, frequencyMinValueEdit, sonographMaxValueEdit, sonographMinValueEdit;
    CSpinButtonCtrl timeMaxValueSpin, frequencyMaxValueSpin, frequencyMinValueSpin, sonographMaxValueSpin,
        sonographMinValueSpin;
    Analysis::CGraphAnalysis analysis;
    // Bytes a whole-data spectrum may take; 0: the analysis's default share of memory.
    std::uint64_t spectrumMemoryLimit = 0;
    std::uint32_t dataPointMask = 0;
    bool sonographColorBackground = false;
    bool storedDataShown = false;
    bool cursorSet = false;
    double cursorTime = 0;
    double interval = 0; // seconds between analysis frames
    double blockSeconds = 0.1;
    DWORD timingRate = 0;
    struct CSystemProfile::TimeGraph timeGraphSettings;
    struct CSystemProfile::FrequencyGraph frequencyGraphSettings;
    struct CSystemProfile::Sonograph sonographSettings;
    struct CSystemProfile::View viewSettings;
    CSonographColorEditor colorEditor;

private:
    friend class CSonographColorEditor;

    Control::CGraphCtrl* GraphControl(std::uint32_t type) const;
    void CreateSpins();
    void CreateGraphs(const CSystemProfile& settings);
    // Wheel routing by the display under the message's screen point.
    bool RouteMouseWheel(const MSG* msg);
    // A wheel turn over a time graph or the sonograph steps the cursor.
    bool StepCursorByWheel(short delta);
    // The display under a screen point (0 when none is visible there).
    std::uint32_t DisplayAt(POINT screen) const;
    // Steps a value spin by whole wheel notches, as its buddy edit would.
    void StepValueSpin(CSpinButtonCtrl& spin, short delta, std::uint32_t mask, bool maximum);
    void ShowTimeSpinValues();
    // Start and end in milliseconds into the spins, then committed.
    void ApplyTimeMilliseconds(long long a, long long b, bool linked);
    bool TimeSpinsConsistent(int a, int b) const;

    // Tells the user once per shown data that a whole-data spectrum is too large.
    void ReportSpectrumTooLarge();
    // The time-limited sonograph's share of a cursor move.
    void UpdateTimeLimitedSonograph(int mode, double previousEnd, bool now);
    void ShowSeries(std::uint32_t type, const fast_stl::fast_vector<double>* values, bool now);
    void ShowSpectra(bool now);
    // The snapshots as the frequency graphs' second series.
    void ShowSnapshots();
    Analysis::SonographSource MakeSonographSource() const;
    // The colour editor while it drags over stored data: it keeps the columns.
    CSonographColorEditor* ColumnKeeper();

    bool spectrumRefused = false;
    // ResetData ran: the next stored data sets its spans and ranges afresh.
    bool dataReset = false;
    // Where the time graph's summary was taken: other data starts it over.
    const BYTE* summaryOrigin = nullptr;
    WAVEFORMATEX storedFormat{};
    double storedDuration = 0;
    double shownStart = 0, shownEnd = 0;
    // Wheel notches not yet turned into a step: the remainder of 120 per notch.
    int wheelRemainder = 0;
};

} // namespace Dialog
