// Docking and snapping of a group of windows: the main window (the master)
// carries along the tool windows that touch it when it starts to move or be
// sized, and any window of the group moved or sized with the mouse has its
// edges pulled onto the near edges of the others. Rectangles are window
// rectangles in screen coordinates.
#pragma once

#include "platform/ui/Window.h"

#include <boost/function.hpp>
#include <optional>
#include <vector>

namespace DialogUtility {

// Edge flags of rectangle A against rectangle B. Contact: 1 A.left meets
// B.right, 2 A.right meets B.left, 4 A.top meets B.bottom, 8 A.bottom meets
// B.top (left/right only while they overlap vertically within the tolerance,
// top/bottom only while they overlap horizontally). Alignment, of the edges
// across a contact: 1 left with left, 2 right with right (for contact 4 or
// 8), 4 top with top, 8 bottom with bottom (for contact 1 or 2).
int GetContactEdges(const RECT& a, const RECT& b, int tolerance);
int GetAlignedEdges(const RECT& a, const RECT& b, int contact, int tolerance);

// The smallest correction per axis that puts an edge of rect (within mask)
// onto an edge of one of the others within threshold; on equal distance the
// earlier candidate stays. (0, 0) when nothing is near.
POINT SnapToRects(const RECT& rect, const std::vector<RECT>& others, int threshold, int mask);

// When a visible tool window does not touch mainRect exactly (or mainRect is
// empty), its normal rectangle is applied again, first brought back into the
// nearest work area where fewer than 20 pixels of it show. A docked window is
// left where it is.
void RefitWindowUnlessDocked(const RECT& mainRect, CWnd* window);

class CSyncWindow {
public:
    struct DockedWindow {
        CSyncWindow* member;
        int contact;
        int align;
    };

    CSyncWindow() = default;
    virtual ~CSyncWindow() = default;

    // The master is initialised first (master null) and holds the whole group
    // before the others copy its member list.
    void Initialize(boost::function<bool()> enabled, boost::function<int()> threshold, CWnd* wnd, CSyncWindow* master);
    void BeginTracking(bool oneShot);
    void EndTracking();
    // The master's restored-size WM_SIZE and its WM_MOVE.
    void OnMoveOrSize();
    void OnMoving(RECT* rect);
    void OnSizing(UINT edge, RECT* rect);
    POINT Snap(const RECT& rect, const std::vector<CSyncWindow*>& list, int edgeMask);

    boost::function<bool()> isEnabled;
    boost::function<int()> getThreshold;
    CWnd* window = nullptr;
    int isMaster = 0;
    int trackMode = 0; // 0 idle, 1 until EndTracking, 2 one move or size
    RECT startRect{0, 0, 0, 0};
    std::vector<CSyncWindow*> members;
    std::vector<DockedWindow> docked;
    std::vector<CSyncWindow*> snapTargets;
    POINT snapOffset{0, 0};

private:
    // A window docked to the master, and where it stood then.
    struct KeptDocking {
        DockedWindow entry;
        RECT rect;
    };
    // A change of the master's maximised state, from its first step until
    // the master stands on its normal rectangle again or is dragged.
    struct StateChange {
        RECT normal;                     // the master's rectangle before the change
        std::vector<KeptDocking> docked; // the windows that touched it there
    };

    bool Enabled() const { return isEnabled && isEnabled(); }
    bool Live() const;
    bool StateChangeBegins(const RECT& cur) const;
    void BeginStateChange();
    void EndStateChange();

    std::optional<StateChange> stateChange; // the master's only
};

// Ends the tracking of a sync window when it goes out of scope.
class CTrackingEndGuard {
public:
    explicit CTrackingEndGuard(CSyncWindow* w) : window(w) {}
    ~CTrackingEndGuard()
    {
        if (window)
            window->EndTracking();
    }
    CTrackingEndGuard(const CTrackingEndGuard&) = delete;
    CTrackingEndGuard& operator=(const CTrackingEndGuard&) = delete;

private:
    CSyncWindow* window;
};

} // namespace DialogUtility
