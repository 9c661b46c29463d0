#include "ui/DialogUtility/SyncWindow.h"

#include "ui/DialogUtility/DialogSizeHelper.h"
#include "ui/WindowUtility/Monitors.h"
#include "ui/WindowUtility/Placement.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace DialogUtility {

namespace {

constexpr int kNone = -99999;

bool Near(LONG a, LONG b, int t) { return std::abs(static_cast<long long>(a) - b) <= t; }

RECT Offset(const RECT& r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

int SizingMask(UINT edge)
{
    switch (edge) {
    case WMSZ_LEFT:
        return 1;
    case WMSZ_RIGHT:
        return 2;
    case WMSZ_TOP:
        return 4;
    case WMSZ_TOPLEFT:
        return 5;
    case WMSZ_TOPRIGHT:
        return 6;
    case WMSZ_BOTTOM:
        return 8;
    case WMSZ_BOTTOMLEFT:
        return 9;
    case WMSZ_BOTTOMRIGHT:
        return 10;
    default:
        return 0;
    }
}

} // namespace

int GetContactEdges(const RECT& a, const RECT& b, int t)
{
    int c = 0;
    const bool vertical = b.bottom + t >= a.top && a.bottom + t >= b.top;
    const bool horizontal = b.right + t >= a.left && a.right + t >= b.left;
    if (vertical && Near(a.left, b.right, t))
        c |= 1;
    if (vertical && Near(a.right, b.left, t))
        c |= 2;
    if (horizontal && Near(a.top, b.bottom, t))
        c |= 4;
    if (horizontal && Near(a.bottom, b.top, t))
        c |= 8;
    return c;
}

int GetAlignedEdges(const RECT& a, const RECT& b, int contact, int t)
{
    int al = 0;
    if (contact & (4 | 8)) {
        if (Near(a.left, b.left, t))
            al |= 1;
        if (Near(a.right, b.right, t))
            al |= 2;
    }
    if (contact & (1 | 2)) {
        if (Near(a.top, b.top, t))
            al |= 4;
        if (Near(a.bottom, b.bottom, t))
            al |= 8;
    }
    return al;
}

namespace {

// Adds the candidates of one other rectangle, in their fixed order.
void AddCandidates(const RECT& rect, const RECT& m, int t, int mask, int& dx, int& dy)
{
    const int c = GetContactEdges(rect, m, t) & mask;
    const int a = GetAlignedEdges(rect, m, GetContactEdges(rect, m, t), t) & mask;
    auto offer = [](int& axis, long long value) {
        if (axis == kNone || std::llabs(value) < std::abs(axis))
            axis = static_cast<int>(value);
    };
    if (c & 8)
        offer(dy, static_cast<long long>(m.top) - rect.bottom);
    if (c & 4)
        offer(dy, static_cast<long long>(m.bottom) - rect.top);
    if (c & 1)
        offer(dx, static_cast<long long>(m.right) - rect.left);
    if (c & 2)
        offer(dx, static_cast<long long>(m.left) - rect.right);
    if (a & 8)
        offer(dy, static_cast<long long>(m.bottom) - rect.bottom);
    if (a & 4)
        offer(dy, static_cast<long long>(m.top) - rect.top);
    if (a & 1)
        offer(dx, static_cast<long long>(m.left) - rect.left);
    if (a & 2)
        offer(dx, static_cast<long long>(m.right) - rect.right);
}

} // namespace

POINT SnapToRects(const RECT& rect, const std::vector<RECT>& others, int threshold, int mask)
{
    int dx = kNone, dy = kNone;
    for (const RECT& m : others)
        AddCandidates(rect, m, threshold, mask, dx, dy);
    return POINT{dx == kNone ? 0 : dx, dy == kNone ? 0 : dy};
}

namespace {

// Where a docked window goes when the master, which stood at `from`, stands
// at `cur`: back against the edges it touched, lined up with the edges it was
// lined up with, along the master's own step on an axis with neither.
RECT DockedTarget(const CSyncWindow::DockedWindow& d, const RECT& cur, const RECT& from, const RECT& m)
{
    LONG dx = 0, dy = 0;
    if (d.contact & 1)
        dx = cur.left - m.right;
    if (d.contact & 2)
        dx = cur.right - m.left;
    if (d.contact & 8)
        dy = cur.bottom - m.top;
    if (d.contact & 4)
        dy = cur.top - m.bottom;
    if (d.align & 1)
        dx = cur.left - m.left;
    if (d.align & 2)
        dx = cur.right - m.right;
    if (d.align & 8)
        dy = cur.bottom - m.bottom;
    if (d.align & 4)
        dy = cur.top - m.top;
    if (dx == 0)
        dx = cur.left - from.left;
    if (dy == 0)
        dy = cur.top - from.top;
    return Offset(m, dx, dy);
}

void MoveMember(CWnd* window, RECT target)
{
    if (window->GetParent())
        WindowUtility::MoveWindowToScreenRect(window, target);
    else
        window->MoveWindow(target, true);
}

} // namespace

void CSyncWindow::Initialize(boost::function<bool()> enabled, boost::function<int()> threshold, CWnd* wnd,
                             CSyncWindow* master)
{
    isEnabled = std::move(enabled);
    getThreshold = std::move(threshold);
    window = wnd;
    members.clear();
    trackMode = 0;
    stateChange.reset();
    if (!window)
        return;
    if (master) {
        members = master->members;
        isMaster = 0;
    } else {
        members = {this};
        isMaster = 1;
    }
}

bool CSyncWindow::Live() const { return window && window->GetSafeHwnd(); }

void CSyncWindow::BeginTracking(bool oneShot)
{
    if (!Enabled() || !window)
        return;
    docked.clear();
    snapTargets.clear();
    snapOffset = POINT{0, 0};
    trackMode = oneShot ? 2 : 1;
    startRect = WindowUtility::GetWindowRect(window);
    if (!isMaster) {
        snapTargets = members;
        return;
    }
    // Docking needs exact contact at this moment; hidden windows dock too.
    for (CSyncWindow* m : members) {
        if (m == this || !m || !m->Live())
            continue;
        const RECT r = WindowUtility::GetWindowRect(m->window);
        const int contact = GetContactEdges(startRect, r, 0);
        if (contact)
            docked.push_back(DockedWindow{m, contact, GetAlignedEdges(startRect, r, contact, 0)});
        else
            snapTargets.push_back(m);
    }
    // A tracking that begins maximised is part of a change of the state.
    if (!stateChange && IsZoomed(window))
        BeginStateChange();
}

bool CSyncWindow::StateChangeBegins(const RECT& cur) const
{
    if (IsZoomed(window))
        return true;
    // A window system may report the maximised rectangle before the state:
    // the master grown to its work area in one step is maximised too.
    RECT work;
    const auto covers = [&work](const RECT& r) {
        return r.right - r.left >= work.right - work.left && r.bottom - r.top >= work.bottom - work.top;
    };
    return WindowUtility::NearestWorkArea(cur, work) && covers(cur) && !covers(startRect);
}

void CSyncWindow::BeginStateChange()
{
    // The rectangle the master is restored to; before the state is reported
    // the master's own, from before this step.
    StateChange change{IsZoomed(window) ? WindowUtility::GetNormalPosition(window) : startRect, {}};
    for (CSyncWindow* m : members) {
        if (m == this || !m || !m->Live())
            continue;
        const RECT r = WindowUtility::GetWindowRect(m->window);
        if (const int contact = GetContactEdges(change.normal, r, 0))
            change.docked.push_back(
                KeptDocking{DockedWindow{m, contact, GetAlignedEdges(change.normal, r, contact, 0)}, r});
    }
    stateChange = std::move(change);
}

void CSyncWindow::EndStateChange()
{
    // A window the manager moved meanwhile (it keeps part of every window on
    // the screen) goes back to where it stood.
    for (const KeptDocking& k : stateChange->docked)
        if (k.entry.member->Live() && !EqualRect(WindowUtility::GetWindowRect(k.entry.member->window), k.rect))
            MoveMember(k.entry.member->window, k.rect);
    stateChange.reset();
}

void CSyncWindow::EndTracking()
{
    docked.clear();
    snapTargets.clear();
    snapOffset = POINT{0, 0};
    trackMode = 0;
    startRect = RECT{0, 0, 0, 0};
}

void CSyncWindow::OnMoveOrSize()
{
    if (!Enabled() || !window || trackMode == 0)
        return;
    const RECT cur = WindowUtility::GetWindowRect(window);
    if (isMaster && !stateChange && StateChangeBegins(cur))
        BeginStateChange();
    if (stateChange) {
        // A maximise and a restore are the window system's places of the
        // master, reported in steps whose rectangles (and frames) are not yet
        // the final ones: nothing follows them. The change ends back on the
        // normal rectangle.
        if (EqualRect(cur, stateChange->normal))
            EndStateChange();
    } else if (!EqualRect(cur, startRect)) {
        for (const DockedWindow& d : docked) {
            if (d.member == this || !d.member->Live())
                continue;
            MoveMember(d.member->window,
                       DockedTarget(d, cur, startRect, WindowUtility::GetWindowRect(d.member->window)));
        }
    }
    startRect = cur;
    if (trackMode == 2)
        EndTracking();
}

void CSyncWindow::OnMoving(RECT* rect)
{
    if (!rect || !Enabled() || !window || trackMode == 0)
        return;
    // A person drags the master: the change of its state is over, and what
    // touches it now follows.
    stateChange.reset();
    const RECT proposal = Offset(*rect, -snapOffset.x, -snapOffset.y);
    snapOffset = Snap(proposal, snapTargets, 15);
    *rect = Offset(proposal, snapOffset.x, snapOffset.y);
}

void CSyncWindow::OnSizing(UINT edge, RECT* rect)
{
    if (!rect || !Enabled() || !window || trackMode == 0)
        return;
    const int mask = SizingMask(edge);
    const POINT d = Snap(*rect, (mask & (2 | 8)) ? members : snapTargets, mask);
    if (mask & 1)
        rect->left += d.x;
    if (mask & 2)
        rect->right += d.x;
    if (mask & 4)
        rect->top += d.y;
    if (mask & 8)
        rect->bottom += d.y;
}

POINT CSyncWindow::Snap(const RECT& rect, const std::vector<CSyncWindow*>& list, int edgeMask)
{
    int dx = kNone, dy = kNone;
    for (CSyncWindow* m : list) {
        if (m == this || !m || !m->Live() || !WindowUtility::IsWindowVisible(m->window))
            continue;
        const int t = getThreshold ? getThreshold() : 0;
        AddCandidates(rect, WindowUtility::GetWindowRect(m->window), t, edgeMask, dx, dy);
    }
    return POINT{dx == kNone ? 0 : dx, dy == kNone ? 0 : dy};
}

void RefitWindowUnlessDocked(const RECT& mainRect, CWnd* window)
{
    if (!WindowUtility::IsWindowVisible(window))
        return;
    RECT r = WindowUtility::GetNormalPosition(window);
    if (IsRectEmpty(mainRect) || GetContactEdges(mainRect, r, 0) == 0)
        WindowUtility::RestoreWindowPlacement(window, r, SW_SHOWNORMAL);
}

} // namespace DialogUtility
