/*
 * Asks the window system for monitor rectangles and the state of Ctrl, and switches themed drawing
 * off for the process when the given profile says so. Nothing is kept between calls, so the screen
 * size reflects the monitors reported at that moment.
 */
#include "Startup/WindowEnvironment.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/VisualStyle.h"

#include "Settings/SystemProfile.h"

#include <algorithm>
#include <vector>

namespace Startup {

namespace {

constexpr int kAllMonitors = 1;
constexpr int kLargestMonitor = 2;

// The width is widened before it is multiplied, so the product is computed in long long.
long long Area(const RECT& r) { return static_cast<long long>(r.right - r.left) * (r.bottom - r.top); }

} // namespace

SIZE ScreenSize(int criterion)
{
    std::vector<RECT> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, void*, RECT* r, LPARAM data) {
            // The lambda captures nothing, so the vector's address travels in data; returning true
            // keeps the enumeration going.
            reinterpret_cast<std::vector<RECT>*>(data)->push_back(*r);
            return true;
        },
        reinterpret_cast<LPARAM>(&monitors));
    // With no monitor reported there is no first element to start from, so a fixed size is
    // returned.
    if (monitors.empty())
        return SIZE{1920, 1080};
    RECT chosen = monitors[0]; // the primary
    for (const RECT& r : monitors) {
        // Grows the bounding box: monitors spanning 0 to 1920 and 1920 to 3840 give a width of
        // 3840, and gaps between monitors count too.
        if (criterion == kAllMonitors) {
            chosen.left = std::min(chosen.left, r.left);
            chosen.top = std::min(chosen.top, r.top);
            chosen.right = std::max(chosen.right, r.right);
            chosen.bottom = std::max(chosen.bottom, r.bottom);
        } else if (criterion == kLargestMonitor && Area(r) > Area(chosen)) {
            // Only a strictly larger area replaces the choice, so of equal monitors the earlier
            // one stays.
            chosen = r;
        }
    }
    return SIZE{chosen.right - chosen.left, chosen.bottom - chosen.top};
}

// Asked of the display server: at start-up no key event has come yet.
bool IsCtrlDown() { return GetAsyncKeyState(VK_CONTROL) < 0; }

void ApplyVisualStyleSetting(const CSystemProfile& profile)
{
    if (!profile.System.EnableVisualStyle)
        SetThemeAppProperties(0);
}

} // namespace Startup
