/*
 * Looks for a display in the environment before the application is made, and prints the reason
 * with advice on how to start when there is none.
 */
#include "Startup/Display.h"

#include "platform/core/System.h"
#include "platform/ui/Window.h"

#include <cstdio>

namespace Startup {

namespace {

constexpr const char* kHowToRun = "Korvex: start it on a desktop, or under a virtual display: xvfb-run -a Korvex "
                                  "(or QT_QPA_PLATFORM=offscreen Korvex for a run that shows nothing)\n";

void OnDisplayFailed(const char* reason)
{
    std::fprintf(stderr, "Korvex: cannot open the display: %s\n%s", reason, kHowToRun);
    std::fflush(stderr);
}

// A variable set to an empty string counts as not set.
bool Set(const char* name) { return !platform::GetEnvironmentVariable(name).empty(); }

} // namespace

bool OpenDisplay()
{
    // QT_QPA_PLATFORM alone is enough, since a platform such as offscreen needs no display server.
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "Korvex: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n%s", kHowToRun);
        return false;
    }
    platform::ui::EnsureApplicationOrExit(OnDisplayFailed);
    return true;
}

} // namespace Startup
