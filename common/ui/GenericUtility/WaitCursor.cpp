/*
 * Passes the addresses of the platform's begin and end functions to CWaitCursorGuard as its hooks.
 */
#include "common/ui/GenericUtility/WaitCursor.h"

#include "common/GenericUtility/AppUtility.h"
#include "platform/ui/WaitCursor.h"

namespace GenericUtility {

void InstallWaitCursor() { CWaitCursorGuard::SetHooks(&platform::ui::BeginWaitCursor, &platform::ui::EndWaitCursor); }

} // namespace GenericUtility
