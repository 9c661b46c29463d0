// What the settings record asks of the window layer: the screen sizes and
// the Ctrl key.
#pragma once

#include "platform/core/WinTypes.h"

namespace Startup {

// By the sonograph's size criterion: 0 the desktop (the primary monitor),
// 1 all monitors together, 2 the largest monitor.
SIZE ScreenSize(int criterion);
bool IsCtrlDown();

} // namespace Startup
