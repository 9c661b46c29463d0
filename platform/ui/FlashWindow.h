// Drawing the user's attention to a window: its caption (and task-bar entry)
// flashes. On X11 this is the window's demands-attention state, held for the
// flash time; the window manager decides how it shows.
#pragma once

#include "platform/ui/Window.h"

#include <functional>

constexpr DWORD FLASHW_STOP = 0, FLASHW_CAPTION = 1, FLASHW_TRAY = 2, FLASHW_ALL = 3;

struct FLASHWINFO {
    UINT cbSize = sizeof(FLASHWINFO);
    HWND hwnd = nullptr;
    DWORD dwFlags = 0;
    UINT uCount = 0;
    DWORD dwTimeout = 0; // ms per flash
};

// False when the window does not exist.
bool FlashWindowEx(const FLASHWINFO* info);

namespace platform::ui {

// Test seam: when set, each flash of an existing window is reported to it
// (the flash itself still happens). Pass an empty function to stop.
using FlashObserver = std::function<void(const FLASHWINFO& info)>;
void SetFlashObserver(FlashObserver observer);

} // namespace platform::ui
