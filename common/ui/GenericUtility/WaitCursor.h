// The wait cursor of CWaitCursorGuard, shown over every window of the
// program while any guard is active (nested guards nest the window layer's
// wait cursor).
#pragma once

namespace GenericUtility {

// Connects CWaitCursorGuard to the window layer; the program calls it once
// at start-up.
void InstallWaitCursor();

} // namespace GenericUtility
