// What the graph and sonograph controls share as windows: the engine's image
// painted through a memory bitmap with the cursors drawn over it, mouse
// messages handed to the operation, and the data tip kept on the plot.
#pragma once

#include "platform/ui/Window.h"
#include "ui/GraphUtility/GraphCursor.h"
#include "ui/GraphUtility/GraphOperation.h"

namespace Control {

class CGraphWindow : public CWnd {
protected:
    // The parts belong to the derived control; they are used only once its
    // window exists.
    CGraphWindow(GraphUtility::CGraphCursorManager& cursors, GraphUtility::CGraphOperation& operation,
                 GraphUtility::CDataTip& tip)
        : cursorParts(cursors), operationPart(operation), tipPart(tip)
    {
    }

    // Draws the engine's image of the whole client area.
    virtual void DrawImage(CDC& dc, const RECT& client) = 0;

    void PreSubclassWindow() override;
    bool PreTranslateMessage(MSG* msg) override;
    void OnPaint() override;
    bool OnEraseBkgnd(CDC*) override { return true; } // the paint covers everything
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnRButtonUp(UINT flags, POINT point) override;
    bool OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    GraphUtility::CGraphCursorManager& cursorParts;
    GraphUtility::CGraphOperation& operationPart;
    GraphUtility::CDataTip& tipPart;
};

} // namespace Control
