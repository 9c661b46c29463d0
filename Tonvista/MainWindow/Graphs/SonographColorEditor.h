// Shift+drag on the sonograph edits its colour range: vertical moves shift
// the range, horizontal moves zoom it, the left button keeps the result and
// the right button restores the range the drag began with.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "common/fast_stl/fast_vector.h"
#include "platform/ui/Window.h"

#include <vector>

namespace Dialog {

class Graph;

class CSonographColorEditor : public DlgInternal {
public:
    // Half the height of the virtual axis the range is mapped on, in pixels.
    static constexpr int kVirtualHalfAxis = 100;
    // Zoom of 2^(|dx| * kZoomPerPixel) for a horizontal move of dx pixels.
    static constexpr double kZoomPerPixel = 0.01;
    static constexpr double kLowestValue = 1e-8, kHighestValue = 10000;

    explicit CSonographColorEditor(Graph& owner) : graph(owner) {}
    ~CSonographColorEditor() override;

    // True when the message was taken.
    bool PreTranslateMessage(const MSG* msg);
    bool IsDragging() const { return dragging; }

    // Every sonograph column computed during the drag, so that a new colour
    // range repaints without analysing again.
    std::vector<fast_stl::fast_vector<double>> columns;

private:
    bool OverSonograph(POINT screen) const;
    void InstallCursorHook();
    void MoveTo(POINT screen);
    void EndDrag(bool restore);

    Graph& graph;
    bool dragging = false;
    bool hookActive = false;    // the hook answers WM_SETCURSOR
    bool hookInstalled = false; // set on the sonograph, to be removed once inactive
    POINT startPoint{0, 0}, lastPoint{0, 0};
    double startMin = 0, startMax = 0;
    double startProfileMin = -1, startProfileMax = -1;
    bool savedColorBackground = false;
};

} // namespace Dialog
