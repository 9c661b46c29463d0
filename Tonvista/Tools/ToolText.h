// Texts of the tool dialogs from the string table in use, with the built-in
// text where the table has none (or, for a format, not exactly the
// conversions the caller passes).
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

namespace Dialog {

std::wstring LoadToolText(UINT id, const char* builtIn);
// A printf format checked for its conversions ("d", "dg"...), as UTF-8.
std::string LoadToolFormat(UINT id, const char* conversions, const char* builtIn);

} // namespace Dialog
