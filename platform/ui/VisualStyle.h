// Visual styles of the process: the desktop's themed look, or the plain
// built-in one for every window at once.
#pragma once

#include "platform/core/WinTypes.h"

constexpr DWORD STAP_ALLOW_NONCLIENT = 0x1;
constexpr DWORD STAP_ALLOW_CONTROLS = 0x2;
constexpr DWORD STAP_ALLOW_WEBCONTENT = 0x4;

// Without STAP_ALLOW_CONTROLS every window, those already open too, is drawn
// in the plain built-in "Windows" style instead of the desktop's; with it the
// desktop's style comes back. Called before the application exists, the
// choice is applied when it is created.
void SetThemeAppProperties(DWORD flags);
DWORD GetThemeAppProperties();
// Whether the windows of the process are drawn in the desktop's style.
bool IsAppThemed();

namespace platform::ui {

// Applies the choice to a new application; EnsureApplication calls it.
void ApplyThemeAppProperties();

} // namespace platform::ui
