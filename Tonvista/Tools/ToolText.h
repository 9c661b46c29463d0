// Texts the tool windows share: string-table entries (with a built-in text
// where the table has none), checked formats, and the checks of a file-name
// prefix and a folder typed into a dialog.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

namespace Dialog {

// The entry of the program's string table, or fallback when it has none.
std::wstring LoadToolString(UINT id, const wchar_t* fallback = L"");

// Gives a non-empty folder its trailing "/".
void AddTrailingSlash(std::wstring& folder);

// 0 when both may be used; else the message to show: 11 (one is empty) or
// 12 (a character a file name may not hold; the folder may hold "/", "\\"
// and ":").
UINT CheckPrefixAndFolder(const std::wstring& prefix, const std::wstring& folder);

// "%.3g" in the "C" locale; below 0 and not-a-number show as 0.
std::wstring FormatLevel(double value);

std::wstring LoadToolText(UINT id, const char* builtIn);

// The message for a file the tools cannot make because the system refuses
// its name as too long, naming the file.
std::wstring NameTooLongText(const std::string& path);
// A printf format checked for its conversions ("d", "dg"...), as UTF-8.
std::string LoadToolFormat(UINT id, const char* conversions, const char* builtIn);

} // namespace Dialog
