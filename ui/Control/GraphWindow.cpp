/*
 * Passes the messages of a graph window on to three parts held by reference: mouse messages go to
 * the operation, tool-tip messages to the tip, and painting draws the cursors over an image that
 * the derived class supplies through DrawImage. The mouse handlers let the operation act first and
 * then run the default handling. A size or move change makes the tip update its rectangle.
 */
#include "ui/Control/GraphWindow.h"

#include "ui/WindowUtility/ScreenShot.h"

namespace Control {

void CGraphWindow::PreSubclassWindow() { tipPart.Create(this); }

bool CGraphWindow::PreTranslateMessage(MSG* msg)
{
    tipPart.RelayEvent(*msg);
    return CWnd::PreTranslateMessage(msg);
}

void CGraphWindow::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    if (IsRectEmpty(client))
        return;
    WindowUtility::CScreenShot image;
    if (!image.Create(&dc, SIZE{client.right, client.bottom}, false))
        return;
    // The image is finished off screen before the window is touched, so the cursors are gone only
    // for the length of one copy.
    DrawImage(*image.dc, client);
    // Cursors are not-XOR figures on the window: take the old ones off, show
    // the fresh image, and draw them again over it.
    cursorParts.BeginDraw();
    cursorParts.DrawAll(false);
    dc.BitBlt(0, 0, client.right, client.bottom, image.dc.get(), 0, 0, SRCCOPY);
    cursorParts.DrawAll(true);
    cursorParts.EndDraw();
}

void CGraphWindow::OnMouseMove(UINT, POINT point)
{
    operationPart.OnMouseMove(point);
    Default();
}

void CGraphWindow::OnLButtonDown(UINT, POINT point)
{
    operationPart.OnLButtonDown(point);
    Default();
}

void CGraphWindow::OnLButtonUp(UINT, POINT point)
{
    operationPart.OnLButtonUp(point);
    Default();
}

void CGraphWindow::OnRButtonDown(UINT, POINT)
{
    operationPart.OnRButtonDown();
    Default();
}

void CGraphWindow::OnRButtonUp(UINT, POINT point)
{
    operationPart.OnRButtonUp(point);
    Default();
}

bool CGraphWindow::OnSetCursor(CWnd*, UINT, UINT)
{
    operationPart.UpdateCursorShape();
    // True ends the handling, so the default cursor does not replace the shape just set.
    return true;
}

void CGraphWindow::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    tipPart.UpdateToolRect(); // the plot may have moved
}

void CGraphWindow::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    tipPart.UpdateToolRect();
}

bool CGraphWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Every notification starts with an NMHDR, so only hdr is read until the code proves the
    // larger structure.
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    if (info && info->hdr.code == TTN_GETDISPINFOW && info->hdr.hwndFrom == GetSafeHwnd()) {
        tipPart.OnNeedText(*info);
        *result = TRUE;
        return true;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

} // namespace Control
