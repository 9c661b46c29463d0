// What code without a window tool kit needs of a window: a target that takes
// posted messages from any thread. The window layer implements it; tests use
// a double.
#pragma once

#include "platform/core/WinTypes.h"

namespace platform {

class IWindowHandle {
public:
    virtual ~IWindowHandle() = default;
    // May be called from any thread; the message is handled later on the
    // window's own thread. False when it could not be queued.
    virtual bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The timer message number, for code that posts ticks itself.
constexpr UINT kTimerMessage = 0x0113;

} // namespace platform
