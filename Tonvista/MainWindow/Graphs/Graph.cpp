/*
 * Builds the line graphs, the sonograph, the colour bar and their edits and spins on the dialog's
 * items, and carries changed settings over to them. Create comes first, because the Apply methods
 * work on the controls it makes; it calls them with force where they have it, so that a fresh
 * control is set up even if nothing seems to have changed. Afterwards an Apply method stores the
 * new section in the part's own copy and refreshes what the change touches. Those copies also
 * answer IsGraphVisible and supply the colours behind the frequency graph. Drawing is requested
 * through RedrawGraph, which skips controls that have no window yet.
 */
#include "MainWindow/Graphs/Graph.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Gdi.h"
#include "ui/WindowUtility/ClipboardText.h"
#include "ui/WindowUtility/SpinValues.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <algorithm>
#include <cstring>

namespace Dialog {

namespace {

// Data-tip formats of the string table.
constexpr UINT kTimeTip = 117, kTimeValueTip = 118, kFreqTip = 119, kAmplitudeTip = 120, kAmplitudeDbTip = 121,
               kFreqNoteTip = 210;
// Drawing styles: polyline and per-column minimum and maximum, with or without point marks.
constexpr int kStyleLines = 3, kStyleLinesAndPoints = 7;
// Axis kinds and units of the drawing engines.
constexpr int kLinear = 1, kLogarithmic = 0;
constexpr int kUnitPlain = 0, kUnitDb = 2, kUnitNote = 3;
// Settings values.
constexpr int kTimeModeGraphCursor = 1;
// In this mode IsGraphVisible reports the second frequency graph as hidden; in any other it is
// shown along with the first.
constexpr int kFreqModeAmplitude = 0;
constexpr int kScaleLinear = 1, kScalePitch = 2;

std::wstring Tip(UINT id) { return GenericUtility::Utf8ToWide(GenericUtility::LoadResourceString(id)); }

// Sets both axes alike and marks the cached background as out of date. It requests no repaint
// itself; ApplyViewSettings does that through RedrawGraph.
void SetGraphLabels(Control::CGraphCtrl& g, bool labels, bool grid)
{
    g.xAxis.labels = g.yAxis.labels = labels;
    g.xAxis.grid = g.yAxis.grid = grid;
    g.InvalidateBackground();
    // The data tip's rectangle follows the plot.
    g.dataTip.UpdateToolRect();
}

} // namespace

// The editor gets only the reference here. Its dlg is not known yet and is handed over in Create.
Graph::Graph() : colorEditor(*this) {}

Graph::~Graph()
{
    colorEditor.columns.clear();
    // The sonograph's hook refers to the editor, which dies first.
    if (sonograph)
        sonograph->SetSetCursorHook({});
}

// Anything not listed gives the first time graph, kSonograph included, so a caller must sort out
// the sonograph beforehand as CopyToClipboard does. The result is null before CreateGraphs has
// run.
Control::CGraphCtrl* Graph::GraphControl(std::uint32_t type) const
{
    switch (type) {
    case kTimeGraph2:
        return timeGraph2.get();
    case kFrequencyGraph:
        return frequencyGraph.get();
    case kFrequencyGraph2:
        return frequencyGraph2.get();
    default:
        return timeGraph.get();
    }
}

void Graph::Create(const CSystemProfile& settings)
{
    std::memset(&format, 0, sizeof format);
    colorEditor.dlg = dlg;
    CreateSpins();

    colorBar = std::make_shared<Control::CColorBar>();
    colorBar->vertical = true;
    colorBar->SubclassDlgItem(kColorBarId, dlg);
    colorBar->Invalidate();

    // Has to come before the timing, hit-test and Apply steps below, which reach into the graphs
    // and the sonograph.
    CreateGraphs(settings);
    analysis.sonograph.SetMultiThread(settings.System.EnableMultiThread);
    SetAnalysisTiming(settings.Capture.Format.nSamplesPerSec, settings.Capture.Interval, settings.Capture.FFTBlockSize);
    for (Control::CGraphCtrl* g : {timeGraph.get(), timeGraph2.get(), frequencyGraph.get(), frequencyGraph2.get()}) {
        g->hitToleranceMax = settings.System.HitTestMaxSize;
        g->hitToleranceResolution = settings.System.HitTestResolution;
    }

    // Forced, because the stored copies still hold their initial values: a section equal to them
    // would count as unchanged and leave the new controls without their axes and ranges.
    // ApplySonographSettings needs no such flag, since it compares with the control itself.
    ApplyTimeGraphSettings(settings.TimeGraph, true);
    ApplyFrequencyGraphSettings(settings.FrequencyGraph, true);
    ApplySonographSettings(settings.Sonograph);
    ApplyViewSettings(settings.View, true);
    SetFrequencyRange(settings.Capture.Format, settings.FrequencyGraph.MinFrequency,
                      settings.FrequencyGraph.MaxFrequency);

    // The two flags say which end is meant and that the value comes from the spin. The callbacks
    // hold this, so they must not run once the Graph is gone.
    dlg->Register(kApplySonographMaxAction, [this] { ApplyCodomainRangeEdit(kSonograph, true, true); });
    dlg->Register(kApplySonographMinAction, [this] { ApplyCodomainRangeEdit(kSonograph, false, true); });
    cursorSet = false;
    cursorTime = 0;
}

void Graph::CreateSpins()
{
    struct Pair {
        CEdit& edit;
        UINT editId;
        CSpinButtonCtrl& spin;
        UINT limit; // characters; 0 for the value edits
    };
    // Five characters allow frequencies up to 99999 Hz. A limit of 0 sets no text limit but marks
    // a value edit, whose spin gets the logarithmic range below.
    const Pair pairs[] = {
        {timeStartEdit, kTimeStartEdit, timeStartSpin, 7},
        {timeEndEdit, kTimeEndEdit, timeEndSpin, 7},
        {frequencyMinEdit, kFreqMinEdit, frequencyMinSpin, 5},
        {frequencyMaxEdit, kFreqMaxEdit, frequencyMaxSpin, 5},
        {timeMaxValueEdit, kTimeMaxValueEdit, timeMaxValueSpin, 0},
        {frequencyMaxValueEdit, kFreqMaxValueEdit, frequencyMaxValueSpin, 0},
        {frequencyMinValueEdit, kFreqMinValueEdit, frequencyMinValueSpin, 0},
        {sonographMaxValueEdit, kSonographMaxValueEdit, sonographMaxValueSpin, 0},
        {sonographMinValueEdit, kSonographMinValueEdit, sonographMinValueSpin, 0},
    };
    // Value spins hold logarithmic positions from 1e-8 to 10000.
    const int logLow = WindowUtility::ValueToLogPosition(1e-8), logHigh = WindowUtility::ValueToLogPosition(10000);
    for (const Pair& p : pairs) {
        p.edit.SubclassDlgItem(p.editId, dlg);
        // Each spin's id is its edit's plus one, as 1004 and 1005 or 1369 and 1370. A new pair of
        // dialog items must keep to this.
        p.spin.SubclassDlgItem(p.editId + 1, dlg);
        if (p.limit)
            p.edit.SetLimitText(p.limit);
        else
            p.spin.SetRange32(logLow, logHigh);
    }
}

void Graph::CreateGraphs(const CSystemProfile& settings)
{
    timeGraph = std::make_shared<Control::CGraphCtrl>();
    timeGraph2 = std::make_shared<Control::CGraphCtrl>();
    for (auto& [g, id] : {std::pair{timeGraph.get(), kTimeGraphId}, std::pair{timeGraph2.get(), kTimeGraph2Id}}) {
        g->SubclassDlgItem(id, dlg);
        g->SetYRange(-1, 1, true);
        // Tip returns a temporary that lives until the end of this statement, so the pointer is
        // good only during the call.
        g->SetXDataTipFormats(Tip(kTimeTip).c_str(), L"", L"", L"");
        g->SetYDataTipFormats(Tip(kTimeValueTip).c_str(), L"", L"");
    }
    timeGraph->referenceLineOn[0] = timeGraph->referenceLineOn[1] = false;

    frequencyGraph = std::make_shared<Control::CGraphCtrl>();
    frequencyGraph2 = std::make_shared<Control::CGraphCtrl>();
    const std::wstring freqTip = Tip(kFreqTip), noteTip = Tip(kFreqNoteTip);
    frequencyGraph->SubclassDlgItem(kFrequencyGraphId, dlg);
    frequencyGraph->yAxis.unit = kUnitDb;
    frequencyGraph->SetXDataTipFormats(freqTip.c_str(), L"", L"", noteTip.c_str());
    frequencyGraph->SetYDataTipFormats(Tip(kAmplitudeTip).c_str(), L"", Tip(kAmplitudeDbTip).c_str());
    frequencyGraph2->SubclassDlgItem(kFrequencyGraph2Id, dlg);
    frequencyGraph2->yAxis.kind = kLinear;
    frequencyGraph2->SetXDataTipFormats(freqTip.c_str(), L"", L"", noteTip.c_str());
    sonographColorBackground = true; // so that switching it off below takes effect
    SetSonographColorBackground(false);

    sonograph = std::make_shared<Control::CSonographCtrl>();
    const SIZE screen = settings.Sonograph.GetScreenSize();
    // The image is made once, at the screen size from the settings. Its height later caps the row
    // count in ApplySonographSettings.
    if (sonograph->CreateColumnImage(screen.cx, screen.cy))
        sonograph->ClearColumns();
    sonograph->SubclassDlgItem(kSonographId, dlg);
    storedDataShown = false;
    sonograph->SetDataTipFormats(freqTip.c_str(), noteTip.c_str());
    sonograph->timeTipFormat = Tip(kTimeTip);
}

void Graph::ApplyTimeGraphSettings(const struct CSystemProfile::TimeGraph& section, bool force)
{
    const int oldMode = timeGraphSettings.Mode;
    const double oldMax = timeGraphSettings.MaxValue;
    // The old mode and maximum are read before this line overwrites them, and the new section is
    // in place before the calls below run.
    timeGraphSettings = section;
    // Only one branch runs: if the maximum and the mode have both changed, the range is set and
    // the separate redraw is left out.
    if (force || oldMax != section.MaxValue)
        SetCodomainRangeTime();
    else if (oldMode != section.Mode)
        RedrawGraph(kTimeGraph | kTimeGraph2, true, false);
}

void Graph::ApplyFrequencyGraphSettings(const struct CSystemProfile::FrequencyGraph& section, bool force)
{
    const struct CSystemProfile::FrequencyGraph old = frequencyGraphSettings;
    frequencyGraphSettings = section;
    // Snapshots of another mode mean nothing.
    if (force || old.Mode != section.Mode)
        SetSnapshot(false, false, false);
    const bool scaleChanged = old.FrequencyScale != section.FrequencyScale;
    if (force || scaleChanged) {
        for (Control::CGraphCtrl* g : {frequencyGraph.get(), frequencyGraph2.get()}) {
            // Linear gives a linear axis with plain numbers, pitch a logarithmic axis with notes,
            // and any other value a logarithmic axis with plain numbers.
            g->xAxis.kind = section.FrequencyScale == kScaleLinear ? kLinear : kLogarithmic;
            g->xAxis.unit = section.FrequencyScale == kScalePitch ? kUnitNote : kUnitPlain;
            g->InvalidateBackground();
        }
    }
    // FrequencyScale is missing here on purpose of the split: it concerns the horizontal axis, so
    // on its own it needs a redraw but no new value range.
    if (force || old.Mode != section.Mode || old.ValueScale != section.ValueScale || old.MinValue != section.MinValue ||
        old.MaxValue != section.MaxValue)
        SetCodomainRangeFrequency();
    else if (scaleChanged)
        RedrawGraph(kFrequencyGraph | kFrequencyGraph2, true, false);
}

void Graph::ApplySonographSettings(const struct CSystemProfile::Sonograph& section)
{
    sonographSettings = section;
    Control::CSonographCtrl& s = *sonograph;
    // Negative sizes become 0 before the cast, as -1 would turn into 4294967295 rows.
    const auto imageRows = static_cast<std::uint32_t>(std::max<LONG>(s.columnImage.size.cy, 0));
    std::uint32_t rows = std::min(static_cast<std::uint32_t>(std::max(section.Height, 0)), imageRows);
    // The minimum is applied last and so wins over the cap. With 480 image rows and a minimum of
    // 100, a Height of 600 gives 480 and a Height of 50 gives 100.
    rows = std::max(rows, s.minRowCount);
    const std::int32_t width = std::max(section.WidthPerData, s.minColumnWidth);
    const std::uint32_t colorScale = section.ValueScale == kScaleLinear ? 1 : 0;
    const std::uint32_t freqKind = section.FrequencyScale == kScaleLinear ? 1 : 0;
    // Here 1 means notes; the line graphs use kUnitNote, which is 3, for the same choice.
    const std::uint32_t freqUnit = section.FrequencyScale == kScalePitch ? 1 : 0;
    // Compared with what the control holds now, not with the previous section, because the rows
    // and the width have been clamped above. The axis is invalidated only on a difference.
    if (s.rowCount != rows || s.columnWidth != width || s.colorScale != colorScale || s.freqKind != freqKind ||
        s.freqUnit != freqUnit || s.palette != section.Display) {
        s.rowCount = rows;
        s.columnWidth = width;
        s.colorScale = colorScale;
        s.freqKind = freqKind;
        s.freqUnit = freqUnit;
        s.palette = section.Display;
        s.InvalidateAxis();
    }
    colorBar->SetPalette(section.Display);
    colorBar->Invalidate();
    // Runs on every call, since the section's value limits are not part of the comparison above.
    SetCodomainRangeSonograph();
}

// Each block handles the labels and grid lines of one kind of display. The flags that show or hide
// whole displays are only stored here, for IsGraphVisible to read.
void Graph::ApplyViewSettings(const struct CSystemProfile::View& section, bool force)
{
    const struct CSystemProfile::View old = viewSettings;
    viewSettings = section;
    if (force || old.TimeGraphScale != section.TimeGraphScale || old.TimeGraphGrid != section.TimeGraphGrid) {
        for (Control::CGraphCtrl* g : {timeGraph.get(), timeGraph2.get()})
            SetGraphLabels(*g, section.TimeGraphScale, section.TimeGraphGrid);
        RedrawGraph(kTimeGraph | kTimeGraph2, true, false);
    }
    if (force || old.FrequencyGraphScale != section.FrequencyGraphScale ||
        old.FrequencyGraphGrid != section.FrequencyGraphGrid) {
        for (Control::CGraphCtrl* g : {frequencyGraph.get(), frequencyGraph2.get()})
            SetGraphLabels(*g, section.FrequencyGraphScale, section.FrequencyGraphGrid);
        RedrawGraph(kFrequencyGraph | kFrequencyGraph2, true, false);
    }
    if (force || old.SonographScale != section.SonographScale || old.SonographGrid != section.SonographGrid) {
        sonograph->freqLabels = sonograph->timeLabels = section.SonographScale;
        sonograph->freqGrid = sonograph->timeGrid = section.SonographGrid;
        sonograph->InvalidateAxis();
        sonograph->dataTip.UpdateToolRect();
        RedrawGraph(kSonograph, true, false);
    }
}

// Answers from the stored settings, not from the windows. Expects a single GraphType bit: a
// combined mask such as kAllGraphs falls to the default and gives false. The second graphs need
// both the view flag of their pair and a suitable mode.
bool Graph::IsGraphVisible(std::uint32_t type) const
{
    switch (type) {
    case kTimeGraph:
        return viewSettings.TimeGraph;
    case kTimeGraph2:
        return viewSettings.TimeGraph && timeGraphSettings.Mode == kTimeModeGraphCursor;
    case kFrequencyGraph:
        return viewSettings.FrequencyGraph;
    case kFrequencyGraph2:
        return viewSettings.FrequencyGraph && frequencyGraphSettings.Mode != kFreqModeAmplitude;
    case kSonograph:
        return viewSettings.Sonograph;
    default:
        return false;
    }
}

// mask may combine several displays. force also discards the cached background or axis, needed
// when scales, labels or ranges change; without it only the window is repainted. updateNow paints
// before returning, otherwise painting waits for the message loop.
void Graph::RedrawGraph(std::uint32_t mask, bool force, bool updateNow)
{
    for (std::uint32_t type : {kTimeGraph, kTimeGraph2, kFrequencyGraph, kFrequencyGraph2}) {
        Control::CGraphCtrl* g = GraphControl(type);
        if (!(mask & type) || !g || !g->GetSafeHwnd())
            continue;
        if (force)
            g->InvalidateBackground();
        g->Invalidate(false);
        if (updateNow)
            g->UpdateWindow();
    }
    if ((mask & kSonograph) && sonograph && sonograph->GetSafeHwnd()) {
        if (force)
            sonograph->InvalidateAxis();
        sonograph->Invalidate(false);
        if (updateNow)
            sonograph->UpdateWindow();
    }
}

void Graph::SetDataPointDisplay(std::uint32_t type, bool on)
{
    // Falls back to the first time graph in the same way as GraphControl, so the bit stored in
    // dataPointMask belongs to the control whose style is set.
    if (type != kTimeGraph2 && type != kFrequencyGraph && type != kFrequencyGraph2)
        type = kTimeGraph;
    if (((dataPointMask & type) != 0) == on)
        return;
    // With a mask of 4, switching type 8 on gives 12; switching type 4 off after that leaves 8.
    dataPointMask = on ? (dataPointMask | type) : (dataPointMask & ~type);
    GraphControl(type)->SetStyle(on ? kStyleLinesAndPoints : kStyleLines);
    // A hidden graph keeps its new style and shows it when it next appears, so it needs no redraw
    // now.
    if (IsGraphVisible(type))
        RedrawGraph(type, false, false);
}

void Graph::SetSonographColorBackground(bool on)
{
    // A call without a change does nothing, so the flag has to differ from the wanted state for
    // the colours to be set; CreateGraphs relies on this.
    if (sonographColorBackground == on)
        return;
    sonographColorBackground = on;
    Control::CGraphCtrl& g = *frequencyGraph;
    if (on) {
        // The frequency graph takes over the sonograph's scale, palette and value range, so that a
        // level has the same colour in both.
        g.colorScale = sonographSettings.ValueScale == kScaleLinear ? 1 : 0;
        g.palette = sonographSettings.Display;
        g.SetColorRange(GetSonographMinValue(), GetSonographMaxValue(), true);
    } else {
        // The empty range from 0 to 0 stands for no colouring.
        g.SetColorRange(0, 0, true);
    }
    RedrawGraph(kFrequencyGraph, false, false);
}

// Draws the control into a memory bitmap of its client size instead of copying the screen, so
// other windows in front of it do not show in the image. Without a control, a window or the GDI
// objects it returns and leaves the clipboard alone.
void Graph::CopyToClipboard(std::uint32_t type)
{
    CWnd* control = nullptr;
    RECT client{};
    CBitmap bitmap;
    CDC dc;
    if (type == kSonograph) {
        control = sonograph.get();
    } else {
        control = GraphControl(type);
    }
    if (!control || !control->GetSafeHwnd())
        return;
    client = WindowUtility::GetClientRect(control);
    // A plain bitmap, not a section: other programs take it as it is.
    if (!bitmap.CreateCompatibleBitmap(nullptr, client.right - client.left, client.bottom - client.top) ||
        !dc.CreateCompatibleDC(nullptr))
        return;
    CBitmap* old = dc.SelectObject(&bitmap);
    if (type == kSonograph)
        sonograph->Draw(&dc, client);
    else
        GraphControl(type)->Draw(dc, client);
    // The bitmap has to leave the device context before it is handed on, because GDI restricts the
    // use of a bitmap that is still selected.
    dc.SelectObject(old);
    WindowUtility::SetClipboardBitmap(&bitmap);
}

} // namespace Dialog
