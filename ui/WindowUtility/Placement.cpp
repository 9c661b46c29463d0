#include "ui/WindowUtility/Placement.h"

#include "ui/WindowUtility/Monitors.h"

#include <QApplication>
#include <QWidget>

namespace WindowUtility {

RECT GetNormalPosition(CWnd* w)
{
    WINDOWPLACEMENT p;
    if (!w || !w->GetSafeHwnd() || !GetWindowPlacement(w, &p))
        return RECT{0, 0, 0, 0};
    return p.rcNormalPosition;
}

void StoreNormalPosition(RECT& out, CWnd* w) { out = GetNormalPosition(w); }

void RestoreWindowPlacement(CWnd* w, RECT& rect, UINT showCmd)
{
    if (!w || !w->GetSafeHwnd() || IsRectEmpty(rect))
        return;
    FitRectToMonitor(rect);
    WINDOWPLACEMENT p;
    p.flags = 0;
    p.showCmd = showCmd;
    p.rcNormalPosition = rect;
    SetWindowPlacement(w, &p);
}

CActiveWindowRestorer::CActiveWindowRestorer() : window(nullptr)
{
    if (QWidget* active = QApplication::activeWindow())
        if (CWnd* w = CWnd::FromWidget(active))
            window = w->GetSafeHwnd();
}

CActiveWindowRestorer::~CActiveWindowRestorer()
{
    CWnd* w = CWnd::FromHandle(window);
    QWidget* widget = w ? w->GetWidget() : nullptr;
    if (widget)
        widget->window()->activateWindow();
}

CPlacementRestorer::CPlacementRestorer(CWnd* w) : window(w ? w->GetSafeHwnd() : nullptr)
{
    if (!w || !GetWindowPlacement(w, &placement))
        window = nullptr;
}

CPlacementRestorer::~CPlacementRestorer()
{
    if (CWnd* w = CWnd::FromHandle(window))
        SetWindowPlacement(w, &placement);
}

} // namespace WindowUtility
