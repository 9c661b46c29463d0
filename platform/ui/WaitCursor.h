// The wait cursor over every window of the program, for work that holds up
// the message loop. Begin and End pair up and nest: the cursor goes when the
// outermost End comes.
#pragma once

#include "platform/ui/Window.h"

namespace platform::ui {

void BeginWaitCursor();
void EndWaitCursor();

// The pointer shape over the window: the wait cursor while one is begun,
// else the shape last set for the window (the arrow when none was).
StandardCursor ShownCursor(HWND window);

} // namespace platform::ui
