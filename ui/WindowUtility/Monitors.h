// Monitors and their work areas, and keeping a saved window rectangle
// reachable on the monitors present, over the layer's monitors (platform/ui/Monitor.h).
#pragma once

#include "platform/ui/Monitor.h"

#include <functional>
#include <optional>
#include <vector>

namespace WindowUtility {

std::vector<HMONITOR> EnumMonitors();
// The monitor that holds most of rect, else the nearest one.
std::optional<HMONITOR> QueryMonitorFromRect(const RECT& rect);
std::optional<MONITORINFO> QueryMonitorInfo(HMONITOR monitor);
// The union of all monitor rectangles.
RECT GetVirtualScreenRect();
// The largest monitor width and the largest monitor height, each on its own.
SIZE GetLargestMonitorSize();

// The work area of the monitor nearest a rectangle; false when there is none.
using WorkAreaLookup = std::function<bool(const RECT& rect, RECT& workArea)>;
bool NearestWorkArea(const RECT& rect, RECT& workArea);

// Normalises rect, then brings it fully back against the edge of the nearest
// work area on each axis where fewer than 20 pixels of it lie inside, and
// moves a corner at exactly (0, 0) to (1, 1). True when rect changed.
bool FitRectToMonitor(RECT& rect, const WorkAreaLookup& workAreaOf = NearestWorkArea);

// Brings rect wholly inside the nearest work area, for a window the program
// itself makes larger: no wider or higher than the work area (keeping its
// left and top edges), then shifted inside on each axis. True when rect changed.
bool KeepRectInsideWorkArea(RECT& rect, const WorkAreaLookup& workAreaOf = NearestWorkArea);

} // namespace WindowUtility
