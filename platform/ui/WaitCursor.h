// The wait cursor over every window of the program, for work that holds up
// the message loop. Begin and End pair up and nest: the cursor goes when the
// outermost End comes.
#pragma once

namespace platform::ui {

void BeginWaitCursor();
void EndWaitCursor();

} // namespace platform::ui
