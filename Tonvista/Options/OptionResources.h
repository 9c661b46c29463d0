// The templates of the option sheet and its pages, and the few strings its
// code names by number.
#pragma once

#include "platform/ui/Resource.h"

#include <string>

namespace Dialog {

// The resource file compiled into the program.
inline constexpr const char* kOptionResourcePath = ":/Tonvista/res/Options.krc";
// Parses the option templates into `into`; false with the parser's message.
bool LoadOptionResources(platform::ui::ResourceFile& into, std::string* error = nullptr);

// A string-table text of the program's resources; "" when there is none.
std::wstring OptionString(unsigned id);

} // namespace Dialog
