// Range cursors, point markers and the data tip of a graph control. Cursors
// and points are drawn with a not-XOR pen straight onto the window, so that
// drawing one again at the same place removes it.
#pragma once

#include "platform/ui/ToolTip.h"
#include "platform/ui/Window.h"

#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

namespace GraphUtility {

class CGraphCursorBase;

class CGraphCursorManager {
public:
    explicit CGraphCursorManager(CWnd* owner = nullptr);
    virtual ~CGraphCursorManager();
    virtual RECT* GetPlotRect(RECT& out) = 0;

    void AddCursor(CGraphCursorBase* item);
    void BeginDraw();
    void EndDraw();
    void DrawAll(bool forward);

    CWnd* owner;
    CPen defaultPen;
    CRgn clipRegion;
    std::vector<CGraphCursorBase*> items;
    std::unique_ptr<CClientDC> drawDC;
    RECT drawRect{0, 0, 0, 0};
};

class CGraphCursorBase {
public:
    virtual ~CGraphCursorBase() = default;
    virtual bool IsVisible() const = 0;
    virtual void Draw(bool recompute) = 0;

    // A non-zero colour gets its own solid pen; 0 uses the manager's black pen.
    void SetColor(COLORREF color);
    void SelectPen();
    void BeginChange();
    void EndChange();

    CGraphCursorManager* manager = nullptr;
    boost::shared_ptr<CPen> pen;
    CPen* previousPen = nullptr;
    bool wasVisible = false;

protected:
    void RestorePen();
    // Outline of a rectangle with GDI lines, each pixel touched once.
    void DrawOutline(const RECT& r);
};

// A band across the plot between two values.
class CGraphCursor : public CGraphCursorBase {
public:
    virtual void ValueToPixels(double start, double width, int& p0, int& p1) = 0;
    bool IsVisible() const override { return width > 0; }
    void Draw(bool recompute) override;
    void SetRange(double start, double width);

    bool vertical = true;
    int lineStyle = 0; // 0 one outline, 1 two nested, 2 three nested
    double start = 0;
    double width = 0;
    int pixel0 = 0;
    int pixel1 = 0;
};

// A small square around a pixel.
class CGraphPoint : public CGraphCursorBase {
public:
    bool IsVisible() const override { return shown; }
    void Draw(bool recompute) override;
    // Moves or shows/hides the point, erasing it at its old place.
    void SetPoint(bool show, int x, int y);

    bool shown = false;
    int size = 0;
    bool doubleOutline = false;
    int x = 0;
    int y = 0;
};

// The data tip: a tool tip over the plot whose text is asked for on every mouse move.
class CDataTip {
public:
    virtual ~CDataTip() = default;
    virtual RECT* GetToolRect(RECT& out) = 0;
    virtual std::wstring* GetTipText(std::wstring& text, COLORREF& color) = 0;

    bool Create(CWnd* owner);
    void Activate(bool on);
    void RelayEvent(const MSG& msg);
    void OnNeedText(NMTTDISPINFOW& info);
    void UpdateToolRect();

    CWnd* owner = nullptr;
    CToolTipCtrl tip;
    bool active = false;
    POINT lastPoint{0, 0};

protected:
    virtual std::wstring& TextStore() = 0;
    virtual bool ThemeAware() const { return false; }
};

class CDataTipEx : public CDataTip {
public:
    std::wstring tipText;
    bool themeAware = true;

protected:
    std::wstring& TextStore() override { return tipText; }
    bool ThemeAware() const override { return themeAware; }
};

} // namespace GraphUtility
