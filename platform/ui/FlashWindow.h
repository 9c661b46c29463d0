// Drawing the user's attention to a window. The caption flash is drawn
// inside the window, as a frame along its edges in the warning colour: the
// title bar belongs to the window manager, which shows nothing of an active
// window's request for attention and may show an inactive one's too briefly
// to be seen. The task-bar flash is the demands-attention state, which the
// window manager shows as it likes.
#pragma once

#include "platform/ui/Window.h"

constexpr DWORD FLASHW_STOP = 0, FLASHW_CAPTION = 1, FLASHW_TRAY = 2, FLASHW_ALL = 3;

struct FLASHWINFO {
    UINT cbSize = sizeof(FLASHWINFO);
    HWND hwnd = nullptr;
    DWORD dwFlags = 0;
    UINT uCount = 0;
    DWORD dwTimeout = 0; // ms per flash
};

// The flash of the window's top-level window lasts count x timeout ms (at
// least 1 ms); a flash asked for while one lasts restarts it, FLASHW_STOP
// ends it. False when the window does not exist.
bool FlashWindowEx(const FLASHWINFO* info);

namespace platform::ui {

// The width of the caption flash's frame, in pixels, and its colour.
constexpr int kFlashFrameWidth = 4;
constexpr COLORREF kFlashFrameColor = 0x0000FF;

} // namespace platform::ui
