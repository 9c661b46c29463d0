// The main window's answers to the mouse operations of its graphs: one
// listener for the time graph, one for the second time graph, one for both
// frequency graphs and one for the sonograph. Each call carries the graph's
// type bit (Graph::GraphType) as its id.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "MainWindow/Graphs/GraphOperationRules.h"
#include "ui/GraphUtility/GraphOperation.h"

#include <cstdint>
#include <string>

namespace Dialog {

// Context-menu commands of the graphs.
enum GraphMenuId : UINT {
    kMenuAutoRange = 35000,
    kMenuOptionRange = 35001,
    kMenuShowAll = 35002,
    kMenuCopyImage = 35003,
    kMenuCopyDataTip = 35004,
    kMenuDataTip = 35005,
    kMenuOptions = 35006,
    kMenuFullRange = 35007,
    kMenuDataPoints = 35008,
    kMenuFitToSonograph = 35009,
    kMenuSonographBackground = 35010,
    kMenuSnapshot = 35011,
    kMenuUpdateSnapshot = 35012,
    kMenuFitToFrequencyGraph = 35013,
    kMenuAdjustBuffer = 35014,
    kMenuPeakHold = 35015,
    kMenuPeakDecay = 35016,
};

// What all four share: the mode decision, the context menu and its common items.
class OperationListenerBase : public GraphUtility::CGraphOperation::Listener, public DlgInternal {
public:
    using GraphId = GraphUtility::GraphId;

    GraphUtility::OperationMode GetOperationMode() override;
    void ShowContextMenu(const POINT& screenPoint, GraphId graph) override;
    void OnAutoRange(GraphId graph) override;
    void OnOptionRange(GraphId graph) override;
    void OnCopyImage(GraphId graph) override;
    void OnCopyDataPointInfo(GraphId graph, const POINT& screenPoint) override;
    void OnToggleDataPointInfo(GraphId graph) override;
    void OnOptions(GraphId graph) override;

    // The popup menu of a right click, as it is shown.
    void BuildContextMenu(CMenu& menu, GraphId graph);
    // The action of a chosen item (0: none).
    void OnContextMenuCommand(UINT id, GraphId graph, const POINT& screenPoint);

    // The show-all item is greyed where selecting is not allowed.
    bool QueryShowAllItem(GraphId graph, bool& enabled) override;
    // A press shows an empty selection; a pan shows its span as a selection.
    void OnSelectBegin(double lo, double width, GraphId graph) override { OnSelectMove(lo, width, graph); }
    void OnPanMove(double lo, double width, GraphId graph) override { OnSelectMove(lo, width, graph); }
    void OnPanCancel(GraphId graph) override { OnSelectCancel(graph); }
    bool CanPan() override { return CanSelect(); }
    bool CanZoom() override { return CanSelect(); }
    // Where show all is no operation of its own, it is the select right click.
    void OnShowAll(GraphId graph) override { OnSelectRightClick(graph); }

protected:
    bool IsDataTipActive(GraphId graph) const;
    // The display-range mask of a graph's values (1, 6 or 24).
    static std::uint32_t ValueMask(GraphId graph);
};

// The items both time graphs share; the graph id is their data-point bit.
class TimeOperationListenerBase : public OperationListenerBase {
public:
    bool QueryOptionRangeItem(GraphId graph, bool& enabled, std::wstring* valueText) override;
    void AddMenuItems(CMenu& menu, GraphId graph) override;
    void OnMenuCommand(unsigned id, GraphId graph) override;
};

class LevelOperationListener : public TimeOperationListenerBase {
public:
    void OnCursorBegin(double x, GraphId graph) override;
    void OnCursorMove(double x, GraphId graph) override;
    void OnCursorEnd(double x, GraphId graph) override;
    void OnCursorCancel(GraphId graph) override;
    bool OnCursorRightClick(GraphId graph) override;
    void GetXDataRange(double& lo, double& hi) override;
    void OnSelectMove(double lo, double width, GraphId graph) override;
    void OnSelectEnd(double lo, double width, GraphId graph) override;
    void OnSelectCancel(GraphId graph) override;
    bool OnSelectRightClick(GraphId graph) override;
    void OnPanEnd(double lo, double width, GraphId graph) override;
    bool OnZoomInX(double lo, double width, GraphId graph) override;
    bool OnZoomOutX(double lo, double width, GraphId graph) override;
    bool CanCursor() override;
    bool CanSelect() override;
    bool QueryAutoRangeItem(GraphId graph, bool& enabled, std::wstring* valueText) override;
    void OnShowAll(GraphId graph) override;

private:
    // Hides the selection on the time graph and the sonograph.
    void HideSelection();
    void RemoveCursor();

    bool cursorWasSet = false;
    double savedCursorTime = 0;
};

class LevelOperationListener2 : public TimeOperationListenerBase {
public:
    bool QueryAutoRangeItem(GraphId graph, bool& enabled, std::wstring* valueText) override;
};

class FreqOperationListener : public OperationListenerBase {
public:
    void GetXDataRange(double& lo, double& hi) override;
    void OnSelectMove(double lo, double width, GraphId graph) override;
    void OnSelectEnd(double lo, double width, GraphId graph) override;
    void OnSelectCancel(GraphId graph) override;
    bool OnSelectRightClick(GraphId graph) override;
    void OnPanEnd(double lo, double width, GraphId graph) override;
    bool OnZoomInX(double lo, double width, GraphId graph) override;
    bool OnZoomOutX(double lo, double width, GraphId graph) override;
    void GetYDataRange(double& lo, double& hi) override;
    void OnScrollY(double lo, double width, GraphId graph) override;
    bool OnZoomInY(double lo, double width, GraphId graph) override;
    bool OnZoomOutY(double lo, double width, GraphId graph) override;
    bool CanSelect() override { return true; }
    bool QueryAutoRangeItem(GraphId graph, bool& enabled, std::wstring* valueText) override;
    bool QueryOptionRangeItem(GraphId graph, bool& enabled, std::wstring* valueText) override;
    void AddMenuItems(CMenu& menu, GraphId graph) override;
    void OnMenuCommand(unsigned id, GraphId graph) override;
    void OnShowAll(GraphId graph) override;

private:
    void ApplySpan(FrequencyOperation operation, double lo, double width);
    void ShowSelection(double lo, double width);
};

class SonographOperationListener : public OperationListenerBase {
public:
    bool QueryAutoRangeItem(GraphId graph, bool& enabled, std::wstring* valueText) override;
    bool QueryOptionRangeItem(GraphId graph, bool& enabled, std::wstring* valueText) override;
    void AddMenuItems(CMenu& menu, GraphId graph) override;
    void OnMenuCommand(unsigned id, GraphId graph) override;
};

} // namespace Dialog
