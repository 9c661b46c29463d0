/*
 * Gives the graph listeners their common behaviour: the choice of the mouse operation, the context
 * menu and the actions of its common items. ShowContextMenu builds the menu, waits for a choice
 * and passes the id to OnContextMenuCommand, which hands ids it does not know to the derived
 * listener's OnMenuCommand. The derived listeners also answer the Query and Can calls that decide
 * which items appear or are greyed and which operations are allowed. Changes of a value range go
 * through the dialog, with ValueMask naming the limits concerned.
 */
#include "MainWindow/Graphs/GraphListeners.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "MainWindow/Graphs/GraphListenerMenu.h"
#include "Options/OptionDlg.h"
#include "Settings/SystemProfile.h"
#include "ui/WindowUtility/ClipboardText.h"

namespace Dialog {

namespace {

// String-table entries of the common items.
constexpr UINT kAutoRangeText = 131, kOptionRangeText = 132, kShowAllText = 133, kDataTipText = 134, kCopyText = 135,
               kCopyDataTipText = 136, kOptionsText = 137;
// Option-sheet pages of the graphs' settings.
constexpr int kTimeGraphPage = 4, kFrequencyGraphPage = 5, kSonographPage = 6;

// Matches exactly one type bit; the sonograph's id and combined bits give null. Callers take null
// as the sign to turn to the sonograph, so a new line graph needs a case here.
Control::CGraphCtrl* LineGraph(Graph& graph, GraphUtility::GraphId type)
{
    switch (type) {
    case Graph::kTimeGraph:
        return graph.timeGraph.get();
    case Graph::kTimeGraph2:
        return graph.timeGraph2.get();
    case Graph::kFrequencyGraph:
        return graph.frequencyGraph.get();
    case Graph::kFrequencyGraph2:
        return graph.frequencyGraph2.get();
    default:
        return nullptr;
    }
}

// An id without a line graph falls through to the sonograph's tip. Null is left for the case that
// there is no sonograph either, so callers must test the result.
GraphUtility::CDataTip* DataTipOf(Graph& graph, GraphUtility::GraphId type)
{
    if (Control::CGraphCtrl* g = LineGraph(graph, type))
        return &g->dataTip;
    return graph.sonograph ? &graph.sonograph->dataTip : nullptr;
}

} // namespace

GraphUtility::OperationMode OperationListenerBase::GetOperationMode()
{
    const struct CSystemProfile::System& s = CSystemProfile::GetCurrent().System;
    // The order must follow OperationMode: ChooseOperationMode turns index i into mode i + 1, so
    // index 0 is Cursor and index 3 is Zoom.
    const std::array<int, 4> masks{s.OperationIndicate, s.OperationRange, s.OperationMove, s.OperationZoom};
    const OperationMode mode =
        ChooseOperationMode(dlg->GetOperationMode(), CurrentModifiers(), masks, [this](OperationMode m) {
            switch (m) {
            case OperationMode::Cursor:
                return CanCursor();
            case OperationMode::Select:
                return CanSelect();
            case OperationMode::Pan:
                return CanPan();
            case OperationMode::Zoom:
                return CanZoom();
            default:
                return false;
            }
        });
    // The cast goes by number, so both enumerations must keep the same values.
    return static_cast<GraphUtility::OperationMode>(mode);
}

bool OperationListenerBase::QueryShowAllItem(GraphId, bool& enabled)
{
    enabled = CanSelect();
    return true;
}

bool OperationListenerBase::IsDataTipActive(GraphId graph) const
{
    const GraphUtility::CDataTip* tip = DataTipOf(dlg->GetGraph(), graph);
    return tip && tip->active;
}

std::uint32_t OperationListenerBase::ValueMask(GraphId graph)
{
    // The id is tested as bits. Both time graphs share one limit, the maximum, while the frequency
    // graphs and the sonograph have a minimum and a maximum each.
    if (graph & (Graph::kTimeGraph | Graph::kTimeGraph2))
        return Graph::kTimeMax;
    if (graph & (Graph::kFrequencyGraph | Graph::kFrequencyGraph2))
        return Graph::kFrequencyMin | Graph::kFrequencyMax;
    return Graph::kSonographMin | Graph::kSonographMax;
}

void OperationListenerBase::BuildContextMenu(CMenu& menu, GraphId graph)
{
    using namespace GraphMenu;
    menu.CreatePopupMenu();
    bool enabled = false;
    std::wstring value;
    if (QueryAutoRangeItem(graph, enabled, &value))
        menu.AppendMenu(MF_STRING | Greyed(!enabled), kMenuAutoRange, WithValue(Text(kAutoRangeText), value));
    // Flag and text are reset before the next query, so that an answer to the previous one cannot
    // carry over when a listener leaves them unset.
    enabled = false;
    value.clear();
    if (QueryOptionRangeItem(graph, enabled, &value))
        menu.AppendMenu(MF_STRING | Greyed(!enabled), kMenuOptionRange, WithValue(Text(kOptionRangeText), value));
    enabled = false;
    if (QueryShowAllItem(graph, enabled))
        menu.AppendMenu(MF_STRING | Greyed(!enabled), kMenuShowAll, Text(kShowAllText));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | Checked(IsDataTipActive(graph)), kMenuDataTip, Text(kDataTipText));
    // The common range and data tip items are already in the menu here, so a listener can append
    // its own items or place them next to those with InsertAfter.
    AddMenuItems(menu, graph);
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMenuCopyImage, Text(kCopyText));
    menu.AppendMenu(MF_STRING, kMenuCopyDataTip, Text(kCopyDataTipText));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMenuOptions, Text(kOptionsText));
    menu.SetDefaultItem(kMenuAutoRange);
}

void OperationListenerBase::ShowContextMenu(const POINT& screenPoint, GraphId graph)
{
    CMenu menu;
    BuildContextMenu(menu, graph);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message to
    // the window; 0 means the menu was closed without a choice.
    const UINT id = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screenPoint.x,
                                        screenPoint.y, dlg);
    OnContextMenuCommand(id, graph, screenPoint);
}

void OperationListenerBase::OnContextMenuCommand(UINT id, GraphId graph, const POINT& screenPoint)
{
    switch (id) {
    case 0:
        break;
    case kMenuAutoRange:
        OnAutoRange(graph);
        break;
    case kMenuOptionRange:
        OnOptionRange(graph);
        break;
    case kMenuShowAll:
        OnShowAll(graph);
        break;
    case kMenuCopyImage:
        OnCopyImage(graph);
        break;
    case kMenuCopyDataTip:
        OnCopyDataPointInfo(graph, screenPoint);
        break;
    case kMenuDataTip:
        OnToggleDataPointInfo(graph);
        break;
    case kMenuOptions:
        OnOptions(graph);
        break;
    default:
        OnMenuCommand(id, graph);
        break;
    }
}

void OperationListenerBase::OnAutoRange(GraphId graph)
{
    bool enabled = false;
    // Asks again although the menu greys the item, since this listener call need not come from the
    // menu. The null pointer says that no value text is wanted, which every QueryAutoRangeItem
    // must accept.
    if (!QueryAutoRangeItem(graph, enabled, nullptr) || !enabled)
        return;
    if (graph == Graph::kSonograph)
        ::SetCursor(LoadStandardCursor(StandardCursor::Wait));
    double lo = 0, hi = 0;
    // The range is looked up for the one graph but set for its limits: kTimeGraph2 is measured on
    // its own, yet sets the kTimeMax it shares with the first time graph. When no range is found,
    // the old one stays.
    if (dlg->GetAutoValueRange(static_cast<std::uint32_t>(graph), lo, hi))
        dlg->SetValueRange(ValueMask(graph), lo, hi);
}

void OperationListenerBase::OnOptionRange(GraphId graph)
{
    bool enabled = false;
    if (QueryOptionRangeItem(graph, enabled, nullptr) && enabled)
        dlg->ResetValueRangeToOptions(ValueMask(graph));
}

void OperationListenerBase::OnCopyImage(GraphId graph)
{
    dlg->GetGraph().CopyToClipboard(static_cast<std::uint32_t>(graph));
}

void OperationListenerBase::OnCopyDataPointInfo(GraphId graph, const POINT& screenPoint)
{
    Graph& g = dlg->GetGraph();
    std::wstring text;
    // The position stays in screen coordinates, the same point at which the menu was opened, so
    // the copied text belongs to the place of the right click.
    if (Control::CGraphCtrl* line = LineGraph(g, graph))
        text = line->GetDataTipTextAt(screenPoint);
    else if (g.sonograph)
        text = g.sonograph->GetDataTipTextAt(screenPoint);
    WindowUtility::SetClipboardText(text);
}

void OperationListenerBase::OnToggleDataPointInfo(GraphId graph)
{
    Graph& g = dlg->GetGraph();
    GraphUtility::CDataTip* tip = DataTipOf(g, graph);
    if (!tip)
        return;
    const bool on = !tip->active;
    tip->Activate(on);
    // Switching the tip off also clears the data points of a line graph; the sonograph gives null
    // here and has only its tip deactivated.
    if (!on)
        if (Control::CGraphCtrl* line = LineGraph(g, graph))
            line->ClearDataPoints();
}

void OperationListenerBase::OnOptions(GraphId graph)
{
    dlg->ShowOptionDlg(true);
    const int page = graph & (Graph::kTimeGraph | Graph::kTimeGraph2)             ? kTimeGraphPage
                     : graph & (Graph::kFrequencyGraph | Graph::kFrequencyGraph2) ? kFrequencyGraphPage
                                                                                  : kSonographPage;
    // The pointer is fetched after ShowOptionDlg, because the dialog may not exist before that
    // call, and is still tested before a page is selected.
    if (COptionDlg* options = dlg->GetOptionDlg())
        options->SelectPage(page);
}

} // namespace Dialog
