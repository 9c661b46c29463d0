// Pieces shared by the drawing engines: the text overlays, the cached images,
// text measuring and the label margins.
#pragma once

#include "ui/GraphUtility/Ticks.h"
#include "ui/WindowUtility/ScreenShot.h"

#include <string>
#include <vector>

namespace GraphUtility {

class CGraphText {
public:
    // Not owned; null when unused. Drawn over the plot, overlay 0 first.
    WindowUtility::CTextOverlay* overlays[2] = {nullptr, nullptr};

protected:
    void DrawOverlays(CDC& target, const RECT& plot);
};

struct ImageBuffer {
    WindowUtility::CScreenShot image;
    RECT rect{0, 0, 0, 0};
    bool valid = false;

    // Whether the image must be redrawn for rect (recreated when rect changed).
    bool Prepare(CDC* reference, const RECT& rect);
};

// Measures a text in a point font (tenths of a point) on a memory context.
class TextSize {
public:
    TextSize(int tenthsOfPoint, const std::wstring& face, const std::wstring& text);
    SIZE size{0, 0};
};

// "99999.9" in Arial 8 points, measured once.
struct LabelMetrics {
    int textHeight;
    int labelWidth;  // left margin of a graph with y labels
    int labelHeight; // bottom margin of a graph with x labels
};
const LabelMetrics& GetLabelMetrics();

// Tick labels are black text on a transparent background in the label font;
// the context's font, colours and alignment come back when this goes.
class LabelTextState {
public:
    LabelTextState(CDC& dc, CFont& font);
    ~LabelTextState();
    LabelTextState(const LabelTextState&) = delete;
    LabelTextState& operator=(const LabelTextState&) = delete;

private:
    CDC& dc;
    CFont* oldFont;
    COLORREF oldText;
    int oldBk;
    UINT oldAlign;
};

// A tick painter for plot with the label margins measured above; the axis
// fields are left for the caller.
TickPainter MakeTickPainter(CDC& dc, const RECT& plot, CPen& majorPen, CPen& minorPen, std::vector<TickRecord>* record);

} // namespace GraphUtility
