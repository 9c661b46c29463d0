/*
 * Answers questions about monitors, the cursor and the window under a point, using Qt's screens or
 * a test layout set in their place. The monitor queries rest on Monitors(), which builds the list
 * anew and refreshes the entries that handles point to, so what a handle shows is as fresh as the
 * last query. Entries are never erased, and handles can therefore be compared as pointers.
 * Rectangles exclude their right and bottom edges.
 */
#include "platform/ui/Monitor.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <utility>

struct MonitorEntry {
    RECT monitor{0, 0, 0, 0};
    RECT work{0, 0, 0, 0};
    bool primary = false;
};

namespace {

// While this is not empty it replaces the real screens, and its first slot is the primary monitor.
std::vector<platform::ui::MonitorLayout> g_layout;

// QRect::right() is left + width - 1, so the exclusive edge is computed from the width: a screen
// 1920 wide at 0 ends at 1920.
RECT FromQRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Handles stay valid for the life of the process: an entry is kept per
// screen (or per test layout slot) and only refreshed.
HMONITOR Entry(const void* key, int slot, const RECT& monitor, const RECT& work, bool primary)
{
    // The map holds pointers and entries are overwritten in place, so an address once given out
    // stays the same. Layout slots share the key &g_layout and differ by slot; real screens use
    // slot 0.
    static std::map<std::pair<const void*, int>, std::unique_ptr<MonitorEntry>> entries;
    auto& e = entries[{key, slot}];
    if (!e)
        e = std::make_unique<MonitorEntry>();
    *e = MonitorEntry{monitor, work, primary};
    return e.get();
}

// The primary monitor comes first, which MonitorFromRect relies on for its fallback and for ties.
std::vector<HMONITOR> Monitors()
{
    std::vector<HMONITOR> out;
    if (!g_layout.empty()) {
        for (size_t i = 0; i < g_layout.size(); ++i)
            out.push_back(Entry(&g_layout, static_cast<int>(i), g_layout[i].monitor, g_layout[i].work, i == 0));
        return out;
    }
    platform::ui::EnsureApplication();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        out.push_back(Entry(primary, 0, FromQRect(primary->geometry()), FromQRect(primary->availableGeometry()), true));
    for (QScreen* s : QGuiApplication::screens()) {
        if (s != primary)
            out.push_back(Entry(s, 0, FromQRect(s->geometry()), FromQRect(s->availableGeometry()), false));
    }
    return out;
}

long long Overlap(const RECT& a, const RECT& b)
{
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be positive: two negative ones would multiply to a false area.
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between two rectangles; 0 when they touch or overlap.
long long Gap(const RECT& a, const RECT& b)
{
    const long long dx =
        std::max<long long>({0, static_cast<long long>(b.left) - a.right, static_cast<long long>(a.left) - b.right});
    const long long dy =
        std::max<long long>({0, static_cast<long long>(b.top) - a.bottom, static_cast<long long>(a.top) - b.bottom});
    // Left squared because distances are only compared. A rectangle 30 to the right and 40 below
    // gives 2500.
    return dx * dx + dy * dy;
}

} // namespace

// With a clip the callback gets only the part of the monitor inside it, and monitors outside are
// skipped. A callback that returns false stops the walk and makes the result false.
bool EnumDisplayMonitors(void* dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback)
        return false;
    for (HMONITOR m : Monitors()) {
        RECT r = m->monitor;
        if (clip && !IntersectRect(r, m->monitor, *clip))
            continue;
        if (!callback(m, dc, &r, data))
            return false;
    }
    return true;
}

HMONITOR MonitorFromRect(const RECT& rect, DWORD flags)
{
    const std::vector<HMONITOR> all = Monitors();
    if (all.empty())
        return nullptr;
    // An empty rectangle still belongs where its corner lies.
    RECT probe = rect;
    // Widens an empty rectangle to one pixel, as Overlap would otherwise find no area for it.
    probe.right = std::max(probe.right, probe.left + 1);
    probe.bottom = std::max(probe.bottom, probe.top + 1);
    HMONITOR best = nullptr;
    long long bestArea = 0;
    for (HMONITOR m : all) {
        const long long a = Overlap(probe, m->monitor);
        if (a > bestArea) {
            best = m;
            bestArea = a;
        }
    }
    // The flags matter only when the rectangle touches no monitor.
    if (best)
        return best;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return all.front();
    if (flags != MONITOR_DEFAULTTONEAREST)
        return nullptr;
    long long bestGap = std::numeric_limits<long long>::max();
    for (HMONITOR m : all) {
        const long long g = Gap(probe, m->monitor);
        // On equal distance the earlier monitor stays, so the primary wins a tie.
        if (g < bestGap) {
            best = m;
            bestGap = g;
        }
    }
    return best;
}

HMONITOR MonitorFromPoint(POINT p, DWORD flags) { return MonitorFromRect(RECT{p.x, p.y, p.x + 1, p.y + 1}, flags); }

HMONITOR MonitorFromWindow(CWnd* wnd, DWORD flags)
{
    // Without a widget there is no place to measure from, so even MONITOR_DEFAULTTONEAREST means
    // the primary here.
    if (!wnd || !wnd->GetWidget())
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    // A child control is placed by its whole top-level window, frame included.
    const QWidget* top = wnd->GetWidget()->window();
    return MonitorFromRect(FromQRect(top->frameGeometry()), flags);
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    if (!monitor || !info)
        return false;
    // Refreshes the entries before they are read, and refuses the handle of a screen that has
    // gone, though its entry still exists.
    const std::vector<HMONITOR> all = Monitors();
    if (std::find(all.begin(), all.end(), monitor) == all.end())
        return false;
    info->rcMonitor = monitor->monitor;
    info->rcWork = monitor->work;
    info->dwFlags = monitor->primary ? MONITORINFOF_PRIMARY : 0;
    return true;
}

bool GetCursorPos(POINT* point)
{
    if (!point)
        return false;
    platform::ui::EnsureApplication();
    const QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return true;
}

CWnd* WindowFromPoint(POINT point)
{
    platform::ui::EnsureApplication();
    // Climbs from the innermost widget to the nearest one that has a CWnd, passing over plain Qt
    // widgets.
    for (QWidget* w = QApplication::widgetAt(point.x, point.y); w; w = w->parentWidget()) {
        if (CWnd* wnd = CWnd::FromWidget(w))
            return wnd;
    }
    return nullptr;
}

namespace platform::ui {

bool IsOwnWindowAt(POINT point)
{
    EnsureApplication();
    return QApplication::topLevelAt(point.x, point.y) != nullptr;
}

// An empty layout brings the real screens back.
void SetMonitorLayout(std::vector<MonitorLayout> layout) { g_layout = std::move(layout); }

} // namespace platform::ui
