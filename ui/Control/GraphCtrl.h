// The window of one line graph: the drawing engine painted through a memory
// image, two range cursors and two data-point markers over it, the mouse
// operations, and a data tip that shows the values under the pointer,
// snapping to a sample of either series when the pointer lies on one.
#pragma once

#include "ui/Control/GraphWindow.h"
#include "ui/GraphUtility/DrawGraph.h"
#include "ui/GraphUtility/GraphCursor.h"
#include "ui/GraphUtility/GraphOperation.h"

#include <cstddef>
#include <string>

namespace Control {

class CGraphCtrl : public CGraphWindow, public GraphUtility::CDrawGraph {
public:
    struct GraphInternal {
        explicit GraphInternal(CGraphCtrl* c) : control(c) {}
        CGraphCtrl* control;
    };
    class GraphCursorManager : public GraphUtility::CGraphCursorManager, public GraphInternal {
    public:
        explicit GraphCursorManager(CGraphCtrl* c) : GraphUtility::CGraphCursorManager(c), GraphInternal(c) {}
        RECT* GetPlotRect(RECT& out) override;
    };
    class GraphCursor : public GraphUtility::CGraphCursor, public GraphInternal {
    public:
        explicit GraphCursor(CGraphCtrl* c) : GraphInternal(c) {}
        void ValueToPixels(double start, double width, int& p0, int& p1) override;
    };
    class GraphOperation : public GraphUtility::CGraphOperation, public GraphInternal {
    public:
        explicit GraphOperation(CGraphCtrl* c) : GraphInternal(c) {}

    protected:
        bool PixelToXValue(int x, double& value) override;
        bool ShiftXRange(int dx, double dataLo, double dataHi, bool mirrored, double& lo, double& hi) override;
        bool ZoomXRange(int x, bool zoomIn, double exponent, double& lo, double& hi) override;
        bool ShiftYRange(int dy, double dataLo, double dataHi, bool mirrored, double& lo, double& hi) override;
        bool ZoomYRange(int y, bool zoomIn, double exponent, double& lo, double& hi) override;
    };
    class DataTip : public GraphUtility::CDataTipEx, public GraphInternal {
    public:
        explicit DataTip(CGraphCtrl* c) : GraphInternal(c) {}
        RECT* GetToolRect(RECT& out) override;
        std::wstring* GetTipText(std::wstring& text, COLORREF& color) override;
    };

    // The outcome of the data-point search.
    enum class HitKind { None = 0, Unique = 1, Ambiguous = 2 };
    struct Hit {
        HitKind kind = HitKind::None;
        int series = 0;
        std::size_t index = 0;
    };

    CGraphCtrl();

    void ClearDataPoints();
    void SetXDataTipFormats(const wchar_t* plain, const wchar_t* pi, const wchar_t* dB, const wchar_t* note);
    void SetYDataTipFormats(const wchar_t* plain, const wchar_t* pi, const wchar_t* dB);
    // The tip text for a point in screen coordinates, markers untouched.
    std::wstring GetDataTipTextAt(POINT screenPoint);
    // The engine's plot rectangle; all zero when evenIfEmpty is false and no
    // series can be drawn, which switches cursors, markers and mouse operations off.
    RECT GetPlotRect(bool evenIfEmpty);

    // The sample nearest the client point within the search's tolerances.
    Hit FindDataPoint(POINT client);
    // The tip text at a client point, with the search's outcome.
    std::wstring TipTextAt(POINT client, Hit& hit);

    GraphCursorManager cursorManager;
    GraphCursor rangeCursors[2];
    GraphUtility::CGraphPoint dataPoints[2];
    GraphOperation operation;
    int scaleOverride = 0; // 0 none, 1 linear, 2 logarithmic
    double hitToleranceMax = 10.0;
    double hitToleranceResolution = 0.1;
    std::wstring xTipFormats[4]; // plain, pi, dB, note name
    std::wstring yTipFormats[3]; // plain, pi, dB
    COLORREF tipColors[3] = {0x000000, 0x696969, 0x808080};
    DataTip dataTip;

protected:
    void DrawImage(CDC& dc, const RECT& client) override { Draw(dc, client); }
    bool PreTranslateMessage(MSG* msg) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;

private:
    GraphUtility::KindOverride Override() const;
    // The pixel operations of one axis (the y axis runs from the bottom row up).
    bool ShiftRange(bool vertical, int delta, double dataLo, double dataHi, bool mirrored, double& lo, double& hi);
    bool ZoomRange(bool vertical, int pos, bool zoomIn, double exponent, double& lo, double& hi);
    HitKind TryTolerance(double px, double py, double t, Hit& hit);
    std::wstring ValueText(double v, const GraphUtility::Axis& axis, bool isX) const;
};

} // namespace Control
