// Keeps the child controls of a window in place while it is resized: each
// registered control grows and/or moves by a factor of the change of the
// parent's client size, measured from a captured reference layout; and holds
// the window within a minimum and maximum size while a border is dragged.
#pragma once

#include "platform/ui/Window.h"

#include <vector>

namespace DialogUtility {

struct Factor {
    int verticalOn;          // the vertical part applies only when exactly 1
    double verticalFactor;   // times the change of the client height
    int horizontalOn;        // the horizontal part applies only when exactly 1
    double horizontalFactor; // times the change of the client width
};
extern const Factor FactorVertical;
extern const Factor FactorHorizontal;
extern const Factor FactorBoth;
extern const Factor FactorOff;

enum class LayoutStep {
    Size,                // right and bottom follow from where the control stands
    PositionRightBottom, // the right and bottom edges keep to the parent's
    PositionLeftTop,     // the left and top edges do
};

// One step of the layout for a control: its rectangle for the current client
// rectangle, from the reference client and control rectangles. Changes are
// truncated toward zero (0.5 x 41 gives 20, 0.5 x -41 gives -20).
RECT ComputeLayoutRect(LayoutStep step, const Factor& factor, const RECT& referenceClient, const RECT& currentClient,
                       const RECT& referenceRect, const RECT& currentRect);

// Holds a WM_SIZING rectangle within the limits ((-1) = none) by moving only
// the dragged edges; the minimum is tested before the maximum.
void ClampSizingRect(UINT edge, RECT& rect, SIZE minSize, SIZE maxSize);

class CDialogSizeHelper {
public:
    struct Entry {
        CWnd* control;
        Factor sizeFactor;
        Factor positionFactor;
        RECT referenceRect;
        int invalidate;
    };

    explicit CDialogSizeHelper(int redrawBatch = 0, int anchorLeftTop = 0);
    virtual ~CDialogSizeHelper() = default;

    void SetSizeLimits(const SIZE* minSize, const SIZE* maxSize);
    void Add(CWnd* control, const Factor& size, const Factor& position, int invalidate);
    void AddSize(CWnd* control, const Factor& size, int invalidate) { Add(control, size, FactorOff, invalidate); }
    void AddPosition(CWnd* control, const Factor& position, int invalidate)
    {
        Add(control, FactorOff, position, invalidate);
    }
    void CaptureLayout();
    void Relayout();
    // edge: the WMSZ_ value of WM_SIZING.
    void OnSizing(UINT edge, RECT* windowRect);

    int redrawBatch;
    int anchorLeftTop;
    CWnd* parent = nullptr;
    RECT referenceClient{0, 0, 0, 0};
    SIZE minTrackSize{-1, -1};
    SIZE maxTrackSize{-1, -1};
    std::vector<Entry> entries;

private:
    void ApplyStep(Entry& e, LayoutStep step, const Factor& factor);
};

} // namespace DialogUtility
