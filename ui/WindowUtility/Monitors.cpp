/*
 * Queries the monitors and moves rectangles so that they can be reached on them. The two
 * correcting functions get the work area through a lookup passed in by the caller, by default
 * NearestWorkArea, and then treat each axis separately with the same arithmetic. Where no work
 * area is found, neither of them moves the rectangle to a new place.
 */
#include "ui/WindowUtility/Monitors.h"

#include <algorithm>

namespace WindowUtility {

namespace {

constexpr int kMinVisible = 20;

bool Collect(HMONITOR monitor, void*, RECT*, LPARAM data)
{
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    return true;
}

} // namespace

std::vector<HMONITOR> EnumMonitors()
{
    std::vector<HMONITOR> out;
    // The vector's address travels through the LPARAM to Collect, which returns true to keep the
    // enumeration going.
    EnumDisplayMonitors(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&out));
    return out;
}

std::optional<HMONITOR> QueryMonitorFromRect(const RECT& rect)
{
    if (HMONITOR m = MonitorFromRect(rect, MONITOR_DEFAULTTONEAREST))
        return m;
    return std::nullopt;
}

std::optional<MONITORINFO> QueryMonitorInfo(HMONITOR monitor)
{
    MONITORINFO info;
    if (!GetMonitorInfo(monitor, &info))
        return std::nullopt;
    return info;
}

RECT GetVirtualScreenRect()
{
    RECT all{0, 0, 0, 0};
    for (HMONITOR m : EnumMonitors()) {
        const RECT r = QueryMonitorInfo(m).value_or(MONITORINFO{}).rcMonitor;
        // The first monitor replaces the empty start value; a union with it would wrongly pull in
        // the point (0, 0) when all monitors lie away from it.
        if (IsRectEmpty(all))
            all = r;
        else
            all = RECT{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                       std::max(all.bottom, r.bottom)};
    }
    return all;
}

SIZE GetLargestMonitorSize()
{
    SIZE largest{0, 0};
    for (HMONITOR m : EnumMonitors()) {
        const RECT r = QueryMonitorInfo(m).value_or(MONITORINFO{}).rcMonitor;
        // Width and height may come from different monitors: 1920 by 1080 beside 1080 by 1920
        // gives 1920 by 1920.
        largest.cx = std::max<LONG>(largest.cx, r.right - r.left);
        largest.cy = std::max<LONG>(largest.cy, r.bottom - r.top);
    }
    return largest;
}

bool NearestWorkArea(const RECT& rect, RECT& workArea)
{
    const auto monitor = QueryMonitorFromRect(rect);
    const auto info = monitor ? QueryMonitorInfo(*monitor) : std::nullopt;
    if (!info)
        return false;
    workArea = info->rcWork;
    return true;
}

bool FitRectToMonitor(RECT& rect, const WorkAreaLookup& workAreaOf)
{
    const RECT original = rect;
    if (rect.right < rect.left)
        std::swap(rect.left, rect.right);
    if (rect.bottom < rect.top)
        std::swap(rect.top, rect.bottom);
    // Compared with the rectangle as passed in, so swapped edges alone count as a change, even
    // when no work area is found.
    auto changed = [&] { return !EqualRect(rect, original); };
    RECT work;
    if (IsRectEmpty(rect) || !workAreaOf(rect, work))
        return changed();
    auto shift = [](LONG& lo, LONG& hi, LONG workLo, LONG workHi) {
        LONG d = 0;
        // With a work area of 0 to 1920, an extent of -300 to 15 shows under 20 pixels and moves
        // to 0 to 315, while 1910 to 2310 moves to 1520 to 1920. With 20 or more pixels visible it
        // stays put.
        if (hi < workLo + kMinVisible)
            d = workLo - lo;
        else if (lo > workHi - kMinVisible)
            d = workHi - hi;
        lo += d;
        hi += d;
    };
    shift(rect.left, rect.right, work.left, work.right);
    shift(rect.top, rect.bottom, work.top, work.bottom);
    if (rect.left == 0 && rect.top == 0)
        rect = RECT{1, 1, rect.right + 1, rect.bottom + 1};
    return changed();
}

bool KeepRectInsideWorkArea(RECT& rect, const WorkAreaLookup& workAreaOf)
{
    const RECT original = rect;
    RECT work;
    if (IsRectEmpty(rect) || !workAreaOf(rect, work))
        return false;
    auto keep = [](LONG& lo, LONG& hi, LONG workLo, LONG workHi) {
        // The length is cut first, since only an extent no longer than the work area can fit after
        // one shift. With a work area of 0 to 1000, 900 to 2100 is cut to 900 to 1900, then moved
        // to 0 to 1000.
        hi = std::min(hi, lo + (workHi - workLo));
        const LONG d = lo < workLo ? workLo - lo : std::min<LONG>(0, workHi - hi);
        lo += d;
        hi += d;
    };
    keep(rect.left, rect.right, work.left, work.right);
    keep(rect.top, rect.bottom, work.top, work.bottom);
    return !EqualRect(rect, original);
}

} // namespace WindowUtility
