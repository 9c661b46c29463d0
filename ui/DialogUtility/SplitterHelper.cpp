/*
 * Lets the user move the gap between two stacked groups of child windows by dragging it.
 * Initialize creates the two lists, AddWindow fills them, and until each holds a window IsReady
 * keeps the mouse handlers idle. A press on the bar stores every window's rectangle and captures
 * the mouse; each later move is computed from those stored rectangles plus the total travel, so
 * steps don't add up. EndDrag releases the capture.
 */
#include "ui/DialogUtility/SplitterHelper.h"

#include "ui/WindowUtility/WindowGeometry.h"

#include <algorithm>

namespace DialogUtility {

void CSplitterHelper::Reset()
{
    parent = nullptr;
    dragging = 0;
    dragStart = POINT{0, 0};
    savedCursor = nullptr;
    enabled = 1;
    sideA.reset();
    sideB.reset();
}

void CSplitterHelper::Initialize(CWnd* parentWnd)
{
    Reset();
    parent = parentWnd;
    sideA = std::make_unique<std::vector<Item>>();
    sideB = std::make_unique<std::vector<Item>>();
}

void CSplitterHelper::AddWindow(std::vector<Item>* side, CWnd* window, int move)
{
    if (!side || !window)
        return;
    const Item item{window, RECT{0, 0, 0, 0}, move};
    // A window added twice keeps its place in the list, which matters because the first entry is
    // the one that borders the bar.
    for (auto& existing : *side)
        if (existing.window == window) {
            existing = item;
            return;
        }
    side->push_back(item);
}

bool CSplitterHelper::IsReady() const
{
    return parent && sideA && sideB && !sideA->empty() && !sideB->empty() && sideA->front().window &&
           sideB->front().window;
}

bool CSplitterHelper::HitTest(POINT p) const
{
    if (!IsReady())
        return false;
    const RECT a = WindowUtility::GetWindowRectIn(sideA->front().window, parent);
    const RECT b = WindowUtility::GetWindowRectIn(sideB->front().window, parent);
    const RECT bar{std::min(a.left, b.left), a.bottom, std::max(a.right, b.right), b.top};
    return PtInRect(bar, p);
}

bool CSplitterHelper::OnLButtonDown(POINT p)
{
    if (!enabled || !IsReady())
        return false;
    // A press beside the bar, or during a drag, also returns true but starts nothing.
    if (dragging || !HitTest(p))
        return true;
    for (auto* side : {sideA.get(), sideB.get()})
        for (auto& item : *side)
            item.dragRect = WindowUtility::GetWindowRectIn(item.window, parent);
    parent->SetCapture();
    SetSizeCursor(true);
    dragStart = p;
    dragging = 1;
    return true;
}

bool CSplitterHelper::OnMouseMove(POINT p)
{
    if (!enabled || !IsReady())
        return false;
    if (!dragging) {
        SetSizeCursor(HitTest(p));
        return false;
    }
    // With windows of height 100 above and 50 below the bar, the shift stays within -100 to 50.
    const RECT& a = sideA->front().dragRect;
    const RECT& b = sideB->front().dragRect;
    // Neither window next to the bar may get a negative height.
    const int d = std::clamp<int>(p.y - dragStart.y, -(a.bottom - a.top), b.bottom - b.top);
    if (d == 0)
        return false;
    for (const auto& item : *sideA) {
        RECT r = item.dragRect;
        if (item.move)
            r.top += d;
        r.bottom += d;
        WindowUtility::MoveWindowFrom(item.window, parent, r);
    }
    // Side B windows keep their bottom edge and give up or gain d in height; their move flag isn't
    // read.
    for (const auto& item : *sideB) {
        RECT r = item.dragRect;
        r.top += d;
        WindowUtility::MoveWindowFrom(item.window, parent, r);
    }
    return true;
}

void CSplitterHelper::EndDrag()
{
    if (!enabled || !IsReady() || !dragging)
        return;
    CWnd::ReleaseCapture();
    dragging = 0;
}

void CSplitterHelper::SetSizeCursor(bool on)
{
    if (on) {
        const HCURSOR previous = ::SetCursor(LoadStandardCursor(StandardCursor::SizeNS));
        // Saved on the first call only, as later calls would store the sizing cursor itself.
        if (!savedCursor) // a window that never set one shows the arrow
            savedCursor = previous ? previous : LoadStandardCursor(StandardCursor::Arrow);
    } else if (savedCursor) {
        ::SetCursor(savedCursor);
        savedCursor = nullptr;
    }
}

} // namespace DialogUtility
