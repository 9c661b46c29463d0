// The frequency graphs' and the sonograph's listeners: the frequency span,
// the value ranges, snapshots and the sonograph buffer.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "MainWindow/Graphs/GraphListenerMenu.h"
#include "MainWindow/Graphs/GraphListeners.h"
#include "Settings/SystemProfile.h"
#include "ui/WindowUtility/WindowGeometry.h"

namespace Dialog {

namespace {

constexpr UINT kDataPointsText = 139, kFitToSonographText = 140, kSonographBackgroundText = 141, kValueAxisText = 142,
               kColorAxisText = 143, kFitToFrequencyGraphText = 144, kAdjustBufferText = 145, kSnapshotText = 202,
               kUpdateSnapshotText = 203, kPeakHoldText = 211, kPeakDecayText = 212;
// The value axis may be dragged between these ends. Graph::CreateSpins gives the value spins the
// same range, 1e-8 to 10000, so the two places must change together.
constexpr double kLowestValue = 1e-8, kHighestValue = 10000;
// Hz. Showing all starts here and not at the 1 Hz that GetXDataRange names as the lowest
// frequency.
constexpr int kShowAllLowest = 20;
// Both ends in one mask, so a scroll or zoom hands over the minimum and the maximum in a single
// call.
constexpr std::uint32_t kFrequencyValues = Graph::kFrequencyMin | Graph::kFrequencyMax;

// The word struct is needed: CSystemProfile has a member that is also called System, and the plain
// name would find the member instead of the type.
const struct CSystemProfile::System& SystemSettings() { return CSystemProfile::GetCurrent().System; }

// Integer division drops a half: 44100 gives 22050, 11025 gives 5512. A format that is still
// zeroed gives 0.
int Nyquist(const Graph& graph) { return static_cast<int>(graph.format.nSamplesPerSec / 2); }

// What the frequency graph's snapshot is.
enum class SnapshotKind { None, Plain, PeakHold, DecayingPeak };

// Decay is looked at only under a peak hold, so a snapshot without one counts as Plain whatever
// Decays() says.
SnapshotKind SnapshotOf(const Graph& graph)
{
    const Analysis::CSpectrumSnapshots& s = graph.GetSnapshots();
    if (s.Snapshot().empty())
        return SnapshotKind::None;
    if (!s.PeakHold())
        return SnapshotKind::Plain;
    return s.Decays() ? SnapshotKind::DecayingPeak : SnapshotKind::PeakHold;
}

void TakeSnapshot(Graph& graph, SnapshotKind kind)
{
    // A decaying peak is a peak hold with decay, so it sets both flags and SnapshotOf can tell the
    // kinds apart again. None passes take as false, which removes the snapshot.
    graph.SetSnapshot(kind != SnapshotKind::None, kind == SnapshotKind::PeakHold || kind == SnapshotKind::DecayingPeak,
                      kind == SnapshotKind::DecayingPeak);
}

// A menu item that shows a snapshot kind removes it when it is shown.
void ToggleSnapshot(Graph& graph, SnapshotKind kind)
{
    // With PeakHold shown, choosing PeakHold gives None, while choosing Plain replaces it by a
    // plain snapshot in one step.
    TakeSnapshot(graph, SnapshotOf(graph) == kind ? SnapshotKind::None : kind);
}

} // namespace

// ---- frequency graphs ---------------------------------------------------------

void FreqOperationListener::GetXDataRange(double& lo, double& hi)
{
    // 1 and not 0, because the frequency axis can be logarithmic and has no place for 0 there.
    lo = 1;
    hi = Nyquist(dlg->GetGraph());
}

void FreqOperationListener::GetYDataRange(double& lo, double& hi)
{
    lo = kLowestValue;
    hi = kHighestValue;
}

// Marks the dragged span on both frequency graphs and on the sonograph's frequency axis, so the
// three must be kept in step. A span of 0, 0 takes the mark away.
void FreqOperationListener::ShowSelection(double lo, double width)
{
    Graph& g = dlg->GetGraph();
    g.frequencyGraph->rangeCursors[1].SetRange(lo, width);
    g.frequencyGraph2->rangeCursors[1].SetRange(lo, width);
    g.sonograph->freqCursors[1].SetRange(lo, width);
}

void FreqOperationListener::OnSelectMove(double lo, double width, GraphId) { ShowSelection(lo, width); }

void FreqOperationListener::OnSelectCancel(GraphId) { ShowSelection(0, 0); }

void FreqOperationListener::OnSelectEnd(double lo, double width, GraphId)
{
    // The drag is over, so its mark is taken off all three displays before the new span is
    // applied. OnPanEnd does the same.
    ShowSelection(0, 0);
    ApplySpan(FrequencyOperation::Select, lo, width);
}

void FreqOperationListener::OnPanEnd(double lo, double width, GraphId)
{
    ShowSelection(0, 0);
    ApplySpan(FrequencyOperation::Pan, lo, width);
}

bool FreqOperationListener::OnZoomInX(double lo, double width, GraphId)
{
    ApplySpan(FrequencyOperation::ZoomIn, lo, width);
    return true;
}

bool FreqOperationListener::OnZoomOutX(double lo, double width, GraphId)
{
    // A negative OperationZoom switches zooming out off: the span stays and false reports that
    // nothing was done. Zooming in has no such switch.
    if (SystemSettings().OperationZoom < 0)
        return false;
    ApplySpan(FrequencyOperation::ZoomOut, lo, width);
    return true;
}

void FreqOperationListener::ApplySpan(FrequencyOperation operation, double lo, double width)
{
    Graph& g = dlg->GetGraph();
    const SoundData::CDataProfile& shown = g.ShownProfile();
    // The new span is worked out from the profile's stored span, not from the text in the edits,
    // with the Nyquist frequency as a further input. On the live view the stored maximum can be
    // Graph::kNyquistMarker, which is a marker and not a frequency in Hz.
    const auto [first, last] =
        FrequencySpanToApply(operation, lo, width, shown.MinFrequency, shown.MaxFrequency, Nyquist(g));
    g.SetFrequencyRangeEdits(first, last);
}

bool FreqOperationListener::OnSelectRightClick(GraphId graph)
{
    // A negative OperationRange switches this click off. With any other value the click does the
    // same as the Show All command.
    if (SystemSettings().OperationRange < 0)
        return false;
    OnShowAll(graph);
    return true;
}

void FreqOperationListener::OnShowAll(GraphId)
{
    Graph& g = dlg->GetGraph();
    g.SetFrequencyRangeEdits(kShowAllLowest, Nyquist(g));
}

void FreqOperationListener::OnScrollY(double lo, double width, GraphId)
{
    // The gesture arrives as lower end and width, the setter takes two ends: 0.25 with a width of
    // 0.5 becomes 0.25 to 0.75. Both vertical zooms come through here too, since they bring the
    // finished span.
    dlg->SetValueRange(kFrequencyValues, lo, lo + width);
}

bool FreqOperationListener::OnZoomInY(double lo, double width, GraphId graph)
{
    OnScrollY(lo, width, graph);
    return true;
}

bool FreqOperationListener::OnZoomOutY(double lo, double width, GraphId graph)
{
    OnScrollY(lo, width, graph);
    return true;
}

bool FreqOperationListener::QueryAutoRangeItem(GraphId graph, bool& enabled, std::wstring* valueText)
{
    // The second frequency graph has no such item. On false, enabled and valueText are left as the
    // caller set them.
    if (graph != Graph::kFrequencyGraph)
        return false;
    // On the live tab the item is enabled without asking for data, and the return comes before
    // valueText is written, so it carries no numbers.
    if (dlg->GetTabPart().GetCurSel() == GraphMenu::kLiveTab) {
        enabled = true;
        return true;
    }
    enabled = GraphMenu::HasData(dlg->GetGraph().frequencyGraph.get());
    double lo = 0, hi = 0;
    // The order matters: GetAutoValueRange stands last, so it runs only when the caller wants the
    // text, there is data and nothing is playing. During playback the item stays enabled but shows
    // no numbers.
    if (valueText && enabled && !dlg->GetPlayControl().IsPlaying() &&
        dlg->GetAutoValueRange(Graph::kFrequencyGraph, lo, hi))
        *valueText = GraphMenu::ValueText({lo, hi});
    return true;
}

bool FreqOperationListener::QueryOptionRangeItem(GraphId graph, bool& enabled, std::wstring* valueText)
{
    if (graph != Graph::kFrequencyGraph)
        return false;
    enabled = true;
    // The graph part's own copy of the section, not the current profile that SystemSettings reads.
    const struct CSystemProfile::FrequencyGraph& s = dlg->GetGraph().frequencyGraphSettings;
    if (valueText)
        *valueText = GraphMenu::ValueText({s.MinValue, s.MaxValue});
    return true;
}

void FreqOperationListener::AddMenuItems(CMenu& menu, GraphId graph)
{
    using namespace GraphMenu;
    Graph& g = dlg->GetGraph();
    // A GraphId has the value of its Graph::GraphType bit, so it can be tested against
    // dataPointMask directly.
    const auto type = static_cast<std::uint32_t>(graph);
    if (type == Graph::kFrequencyGraph)
        InsertAfter(menu, kMenuAutoRange, MF_STRING, kMenuFitToSonograph,
                    WithNumbers(kFitToSonographText, {g.GetSonographMinValue(), g.GetSonographMaxValue()}));
    menu.AppendMenu(MF_STRING | Checked(g.dataPointMask & type), kMenuDataPoints, Text(kDataPointsText));
    if (type == Graph::kFrequencyGraph)
        menu.AppendMenu(MF_STRING | Checked(g.IsSonographColorBackground()), kMenuSonographBackground,
                        Text(kSonographBackgroundText));
    // Read once so that all four items agree. At most one of the three kinds is checked, and
    // updating is greyed when there is no snapshot.
    const SnapshotKind kind = SnapshotOf(g);
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | Greyed(kind == SnapshotKind::None), kMenuUpdateSnapshot, Text(kUpdateSnapshotText));
    menu.AppendMenu(MF_STRING | Checked(kind == SnapshotKind::Plain), kMenuSnapshot, Text(kSnapshotText));
    menu.AppendMenu(MF_STRING | Checked(kind == SnapshotKind::PeakHold), kMenuPeakHold, Text(kPeakHoldText));
    menu.AppendMenu(MF_STRING | Checked(kind == SnapshotKind::DecayingPeak), kMenuPeakDecay, Text(kPeakDecayText));
}

void FreqOperationListener::OnMenuCommand(unsigned id, GraphId graph)
{
    Graph& g = dlg->GetGraph();
    const auto type = static_cast<std::uint32_t>(graph);
    switch (id) {
    case kMenuDataPoints:
        g.SetDataPointDisplay(type, !(g.dataPointMask & type));
        break;
    case kMenuFitToSonograph:
        // true fits the frequency graph to the sonograph; the sonograph's listener passes false
        // for the other direction.
        dlg->FitValueRangeToOtherGraph(true);
        break;
    case kMenuSonographBackground:
        g.SetSonographColorBackground(!g.IsSonographColorBackground());
        break;
    case kMenuSnapshot:
        // A peak snapshot gives way to a plain one.
        ToggleSnapshot(g, SnapshotKind::Plain);
        break;
    case kMenuUpdateSnapshot:
        // Takes the snapshot again with the kind it has. ToggleSnapshot would not do here, as it
        // removes a snapshot of the same kind.
        if (SnapshotOf(g) != SnapshotKind::None)
            TakeSnapshot(g, SnapshotOf(g));
        break;
    case kMenuPeakHold:
        ToggleSnapshot(g, SnapshotKind::PeakHold);
        break;
    case kMenuPeakDecay:
        ToggleSnapshot(g, SnapshotKind::DecayingPeak);
        break;
    default:
        break;
    }
}

// ---- sonograph ------------------------------------------------------------------

bool SonographOperationListener::QueryAutoRangeItem(GraphId, bool& enabled, std::wstring*)
{
    // Unlike the frequency graph's item, this one is disabled on the live tab. The frequency
    // graph's data decides whether there is any, and no value text is given.
    enabled = dlg->GetTabPart().GetCurSel() != GraphMenu::kLiveTab &&
              GraphMenu::HasData(dlg->GetGraph().frequencyGraph.get());
    return true;
}

bool SonographOperationListener::QueryOptionRangeItem(GraphId, bool& enabled, std::wstring* valueText)
{
    enabled = true;
    const struct CSystemProfile::Sonograph& s = dlg->GetGraph().sonographSettings;
    if (valueText)
        *valueText = GraphMenu::ValueText({s.MinValue, s.MaxValue});
    return true;
}

void SonographOperationListener::AddMenuItems(CMenu& menu, GraphId)
{
    using namespace GraphMenu;
    // The value items speak of the colour, not of the vertical axis.
    const std::wstring valueAxis = Text(kValueAxisText), colorAxis = Text(kColorAxisText);
    for (UINT id : {kMenuAutoRange, kMenuOptionRange}) {
        std::wstring caption = menu.GetMenuString(id, MF_BYCOMMAND);
        // Searching for an empty string succeeds at position 0 and would put the colour word in
        // front of the caption, so an empty valueAxis counts as not found.
        const std::size_t at = valueAxis.empty() ? std::wstring::npos : caption.find(valueAxis);
        if (at == std::wstring::npos)
            continue;
        caption.replace(at, valueAxis.size(), colorAxis);
        // ModifyMenu replaces the item's state along with its text, so the greyed bit is read back
        // and passed on; without it a disabled item would become enabled.
        menu.ModifyMenu(id, MF_BYCOMMAND | MF_STRING | (menu.GetMenuState(id) & MF_GRAYED), id, caption);
    }
    Graph& g = dlg->GetGraph();
    InsertAfter(menu, kMenuAutoRange, MF_STRING, kMenuFitToFrequencyGraph,
                WithNumbers(kFitToFrequencyGraphText, {g.GetFrequencyGraphMinValue(), g.GetFrequencyGraphMaxValue()}));
    // The caption shows four numbers: the buffer's width and height from the settings, then the
    // width and height that would fit the control's present client area.
    const SIZE fitting = g.sonograph->GetFittingBufferSize(WindowUtility::GetClientRect(g.sonograph.get()));
    InsertAfter(menu, kMenuOptionRange, MF_STRING, kMenuAdjustBuffer,
                WithNumbers(kAdjustBufferText, {static_cast<double>(g.sonographSettings.Width),
                                                static_cast<double>(g.sonographSettings.Height),
                                                static_cast<double>(fitting.cx), static_cast<double>(fitting.cy)}));
}

void SonographOperationListener::OnMenuCommand(unsigned id, GraphId)
{
    if (id == kMenuFitToFrequencyGraph)
        dlg->FitValueRangeToOtherGraph(false);
    else if (id == kMenuAdjustBuffer)
        dlg->GetSonographBuffer().AdjustNow();
}

} // namespace Dialog
