// Mouse operations of a graph: raw mouse messages of one graph control turned
// into value-level notifications to the listener of the window that owns it.
#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <string>

namespace GraphUtility {

using GraphId = std::int64_t;

// 1 cursor, 2 select, 3 pan, 4 zoom, 5 none (context menu only); others: no operation.
using OperationMode = int;

class CGraphOperation {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual OperationMode GetOperationMode() = 0;
        virtual void OnCursorBegin(double x, GraphId graph) { OnCursorMove(x, graph); }
        virtual void OnCursorMove(double, GraphId) {}
        virtual void OnCursorEnd(double, GraphId) {}
        virtual void OnCursorCancel(GraphId) {}
        virtual bool OnCursorRightClick(GraphId) { return false; }
        virtual void GetXDataRange(double& lo, double& hi) { lo = hi = 0; }
        virtual void OnSelectBegin(double, double, GraphId) {}
        virtual void OnSelectMove(double, double, GraphId) {}
        virtual void OnSelectEnd(double, double, GraphId) {}
        virtual void OnSelectCancel(GraphId) {}
        virtual bool OnSelectRightClick(GraphId) { return false; }
        virtual void OnPanBegin(double lo, double width, GraphId graph) { OnPanMove(lo, width, graph); }
        virtual void OnPanMove(double, double, GraphId) {}
        virtual void OnPanEnd(double, double, GraphId) {}
        virtual void OnPanCancel(GraphId) {}
        virtual bool OnZoomInX(double, double, GraphId) { return false; }
        virtual bool OnZoomOutX(double, double, GraphId) { return false; }
        virtual void GetYDataRange(double& lo, double& hi) { lo = hi = 0; }
        virtual void OnScrollY(double, double, GraphId) {}
        virtual bool OnZoomInY(double, double, GraphId) { return false; }
        virtual bool OnZoomOutY(double, double, GraphId) { return false; }
        virtual void ShowContextMenu(const POINT& screenPoint, GraphId graph) = 0;
        virtual bool CanCursor() { return false; }
        virtual bool CanSelect() { return false; }
        virtual bool CanPan() { return false; }
        virtual bool CanZoom() { return false; }
        virtual bool QueryShowAllItem(GraphId graph, bool& enabled) = 0;
        virtual bool QueryAutoRangeItem(GraphId graph, bool& enabled, std::wstring* valueText) = 0;
        virtual bool QueryOptionRangeItem(GraphId graph, bool& enabled, std::wstring* valueText) = 0;
        virtual void AddMenuItems(CMenu&, GraphId) {}
        virtual void OnMenuCommand(unsigned, GraphId) {}
        virtual void OnAutoRange(GraphId graph) = 0;
        virtual void OnOptionRange(GraphId graph) = 0;
        virtual void OnShowAll(GraphId graph) = 0;
        virtual void OnCopyImage(GraphId graph) = 0;
        virtual void OnCopyDataPointInfo(GraphId graph, const POINT& screenPoint) = 0;
        virtual void OnToggleDataPointInfo(GraphId graph) = 0;
        virtual void OnOptions(GraphId graph) = 0;
    };

    CGraphOperation() = default;
    virtual ~CGraphOperation() = default;

    void SetOwner(CWnd* wnd) { owner = wnd; }
    // Bind or replace the listener while idle.
    void SetListener(Listener* l, GraphId id)
    {
        listener = l;
        graphId = id;
    }
    Listener* GetListener() const { return listener; }
    int GetDragMode() const { return dragMode; }

    void OnLButtonDown(POINT point);
    void OnLButtonUp(POINT point);
    void OnRButtonDown();
    void OnRButtonUp(POINT point);
    void OnDragTo(int x, bool moving);
    void OnPanDrag(int dx, bool moving);
    bool GetPannedXRange(int dx, bool ending, double& lo, double& hi);
    bool ZoomXAt(int x, bool zoomIn, double exponent);
    bool ZoomYAt(int y, bool zoomIn, double exponent);
    void UpdateCursorShape();

    // What the control does on every mouse move.
    void OnMouseMove(POINT point);
    // The wheel (point in screen coordinates); false means default handling.
    bool OnMouseWheel(UINT flags, short delta, POINT screenPoint);

protected:
    virtual bool PixelToXValue(int x, double& value) = 0;
    virtual bool ShiftXRange(int dx, double dataLo, double dataHi, bool mirrored, double& lo, double& hi) = 0;
    virtual bool ZoomXRange(int x, bool zoomIn, double exponent, double& lo, double& hi) = 0;
    virtual bool ShiftYRange(int dy, double dataLo, double dataHi, bool mirrored, double& lo, double& hi) = 0;
    virtual bool ZoomYRange(int y, bool zoomIn, double exponent, double& lo, double& hi) = 0;

    CWnd* owner = nullptr;
    Listener* listener = nullptr;
    GraphId graphId = 0;
    int dragMode = 0;
    POINT lastPoint{0, 0};
    double pressValue = 0;
    POINT panStart{0, 0};
    bool rightConsumed = false;

private:
    // The listener's data range of the y axis (vertical) or of the x axis; false when empty.
    bool GetDataRange(bool vertical, double& lo, double& hi);
    bool ZoomAt(bool vertical, int pos, bool zoomIn, double exponent);
    // Whole pixels of a wheel step of the given gesture (1 pan, 2 scroll);
    // the fraction is kept for the next step of the same gesture.
    int WheelPixels(short delta, int gesture);

    int wheelGesture = 0;
    int wheelRemainder = 0; // in 1/120 pixel
};

} // namespace GraphUtility
