#include "ui/WindowUtility/Monitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace WindowUtility {

namespace {

constexpr int kMinVisible = 20;

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QScreen* ToScreen(HMONITOR m)
{
    for (QScreen* s : QGuiApplication::screens())
        if (reinterpret_cast<HMONITOR>(s) == m)
            return s;
    return nullptr;
}

// Squared distance from a rectangle to another; 0 when they overlap.
long long Distance2(const RECT& a, const RECT& b)
{
    const long long dx = std::max<long long>({0, b.left - a.right, a.left - b.right});
    const long long dy = std::max<long long>({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

long long Overlap(const RECT& a, const RECT& b)
{
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

std::vector<HMONITOR> EnumMonitors()
{
    std::vector<HMONITOR> out;
    if (!qGuiApp)
        return out;
    for (QScreen* s : QGuiApplication::screens())
        out.push_back(reinterpret_cast<HMONITOR>(s));
    return out;
}

std::optional<HMONITOR> QueryMonitorFromRect(const RECT& rect)
{
    std::optional<HMONITOR> best;
    long long bestOverlap = 0, bestDistance = std::numeric_limits<long long>::max();
    for (HMONITOR m : EnumMonitors()) {
        const RECT r = ToRect(ToScreen(m)->geometry());
        const long long overlap = Overlap(rect, r), distance = Distance2(rect, r);
        if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && distance < bestDistance)) {
            best = m;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<MONITORINFO> QueryMonitorInfo(HMONITOR monitor)
{
    QScreen* s = monitor ? ToScreen(monitor) : nullptr;
    if (!s)
        return std::nullopt;
    MONITORINFO info;
    info.rcMonitor = ToRect(s->geometry());
    info.rcWork = ToRect(s->availableGeometry());
    info.dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return info;
}

RECT GetVirtualScreenRect()
{
    RECT all{0, 0, 0, 0};
    for (HMONITOR m : EnumMonitors()) {
        const RECT r = ToRect(ToScreen(m)->geometry());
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
        const QRect g = ToScreen(m)->geometry();
        largest.cx = std::max<LONG>(largest.cx, g.width());
        largest.cy = std::max<LONG>(largest.cy, g.height());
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
    auto changed = [&] { return !EqualRect(rect, original); };
    RECT work;
    if (IsRectEmpty(rect) || !workAreaOf(rect, work))
        return changed();
    auto shift = [](LONG& lo, LONG& hi, LONG workLo, LONG workHi) {
        LONG d = 0;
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

} // namespace WindowUtility
