// The Qt application, made without any of the program's arguments (Qt would
// take out those it knows, such as -style or -platform, and act on them).
#pragma once

namespace Startup {

// Makes the application on the display the environment names. Without one,
// or when it cannot be opened, says so on standard error and returns false
// instead of letting Qt abort the process.
bool OpenDisplay();

} // namespace Startup
