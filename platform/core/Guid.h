#pragma once

#include "platform/core/WinTypes.h"

#include <string>
#include <string_view>

namespace platform {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string GuidToString(const GUID& g);
// Accepts the form above with or without braces, any case.
bool GuidFromString(std::string_view text, GUID& out);

} // namespace platform
