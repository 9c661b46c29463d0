// What the settings record asks of the window layer: the screen sizes, the
// Ctrl key and the visual styles.
#pragma once

#include "platform/core/WinTypes.h"

class CSystemProfile;

namespace Startup {

// By the sonograph's size criterion: 0 the desktop (the primary monitor),
// 1 all monitors together, 2 the largest monitor.
SIZE ScreenSize(int criterion);
bool IsCtrlDown();
// With EnableVisualStyle off, every window of the process is drawn without
// the desktop's visual style; on, the style is left as the desktop sets it.
void ApplyVisualStyleSetting(const CSystemProfile& profile);

} // namespace Startup
