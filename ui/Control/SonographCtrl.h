// The window of the sonograph: the engine painted through a memory image,
// two frequency cursors and two time cursors over it, the mouse operations
// (which edit nothing: only right clicks and the context menu reach the
// listener), a data tip with the time and frequency under the pointer, and a
// hook through which the owner may take over the pointer shape.
#pragma once

#include "ui/Control/GraphWindow.h"
#include "ui/GraphUtility/DrawSonograph.h"
#include "ui/GraphUtility/GraphCursor.h"
#include "ui/GraphUtility/GraphOperation.h"

#include <boost/function.hpp>
#include <string>

namespace Control {

class CSonographCtrl : public CGraphWindow, public GraphUtility::CDrawSonograph {
public:
    struct SonographInternal {
        explicit SonographInternal(CSonographCtrl* c) : control(c) {}
        CSonographCtrl* control;
    };
    class GraphCursorManager : public GraphUtility::CGraphCursorManager, public SonographInternal {
    public:
        explicit GraphCursorManager(CSonographCtrl* c) : GraphUtility::CGraphCursorManager(c), SonographInternal(c) {}
        RECT* GetPlotRect(RECT& out) override;
    };
    // A frequency band (horizontal).
    class GraphCursor : public GraphUtility::CGraphCursor, public SonographInternal {
    public:
        explicit GraphCursor(CSonographCtrl* c) : SonographInternal(c) {}
        void ValueToPixels(double start, double width, int& p0, int& p1) override;
    };
    // A time band (vertical), snapped to the column grid.
    class GraphCursor2 : public GraphUtility::CGraphCursor, public SonographInternal {
    public:
        explicit GraphCursor2(CSonographCtrl* c) : SonographInternal(c) {}
        void ValueToPixels(double start, double width, int& p0, int& p1) override;
    };
    class GraphOperation : public GraphUtility::CGraphOperation, public SonographInternal {
    public:
        explicit GraphOperation(CSonographCtrl* c) : SonographInternal(c) {}

    protected:
        bool PixelToXValue(int, double&) override { return false; }
        bool ShiftXRange(int, double, double, bool, double&, double&) override { return false; }
        bool ZoomXRange(int, bool, double, double&, double&) override { return false; }
        bool ShiftYRange(int, double, double, bool, double&, double&) override { return false; }
        bool ZoomYRange(int, bool, double, double&, double&) override { return false; }
    };
    class DataTip : public GraphUtility::CDataTipEx, public SonographInternal {
    public:
        explicit DataTip(CSonographCtrl* c) : SonographInternal(c) {}
        RECT* GetToolRect(RECT& out) override;
        std::wstring* GetTipText(std::wstring& text, COLORREF& color) override;
    };

    using SetCursorHook = boost::function<bool(CWnd*, UINT, UINT)>;

    CSonographCtrl();

    void SetDataTipFormats(const wchar_t* plain, const wchar_t* withNote);
    void SetSetCursorHook(const SetCursorHook& hook) { setCursorHook = hook; }
    std::wstring GetDataTipTextAt(POINT screenPoint);
    // The tip text at a client point.
    std::wstring TipTextAt(POINT client);

    GraphCursorManager cursorManager;
    GraphCursor freqCursors[2];
    GraphCursor2 timeCursors[2];
    GraphOperation operation;
    SetCursorHook setCursorHook;
    DataTip dataTip;
    std::wstring freqTipFormat = L"%.6g";
    std::wstring freqNoteTipFormat = L"%.6g (%s)";
    std::wstring timeTipFormat = L"%.6g";

protected:
    void DrawImage(CDC& dc, const RECT& client) override { Draw(&dc, client); }
    bool OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

private:
    RECT ClientPlot(bool evenIfEmpty) const;
};

} // namespace Control
