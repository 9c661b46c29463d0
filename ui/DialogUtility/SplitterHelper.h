// A draggable horizontal bar in the gap between two stacked groups of child
// windows: side A above, side B below. The first window of each side is the
// one next to the bar.
#pragma once

#include "platform/ui/Window.h"

#include <memory>
#include <vector>

namespace DialogUtility {

class CSplitterHelper {
public:
    struct Item {
        CWnd* window;
        RECT dragRect; // at the press, in the parent's client coordinates
        int move;      // side A: 1 moves with the bar, 0 its bottom edge follows
    };

    CSplitterHelper() { Reset(); }
    ~CSplitterHelper() { Reset(); }
    CSplitterHelper(const CSplitterHelper&) = delete;
    CSplitterHelper& operator=(const CSplitterHelper&) = delete;

    void Reset();
    void Initialize(CWnd* parentWnd);
    void AddWindow(std::vector<Item>* side, CWnd* window, int move);
    bool IsReady() const;
    // The bar runs from side A's first window's bottom (included) to side B's
    // first window's top (excluded), across both.
    bool HitTest(POINT clientPoint) const;
    bool OnLButtonDown(POINT clientPoint);
    // True when windows were moved.
    bool OnMouseMove(POINT clientPoint);
    // The owner's part of a button release: capture released, drag ended.
    void EndDrag();
    void SetSizeCursor(bool on);

    CWnd* parent;
    int enabled;
    int dragging;
    POINT dragStart;
    HCURSOR savedCursor;
    std::unique_ptr<std::vector<Item>> sideA;
    std::unique_ptr<std::vector<Item>> sideB;
};

} // namespace DialogUtility
