// The language resource library: a shared library beside the program,
// "Korvex_<name>.so", whose string table replaces the program's own.
//
// Loading it runs its code, and its name comes from the INI file, so only a
// plain name is accepted and only the program's own folder is searched.
#pragma once

#include "platform/core/Resource.h"

#include <cstddef>
#include <string>
#include <string_view>

// What a language library exports: its table and, through count, the
// number of entries. The entries live as long as the library.
extern "C" {
using KorvexStringTableFunction = const platform::StringTableEntry* (*)(std::size_t* count);
}

namespace Startup {

inline constexpr const char* kStringTableSymbol = "KorvexStringTable";

// 1 to 32 characters of A-Z a-z 0-9 '_' '-'.
bool IsLanguageName(std::string_view name);

// Loads the library of the name from the folder (ending in "/") and puts
// its table in use; the library stays loaded for the run. False with the
// reason in error when the name is refused, the library does not load, or
// it has no (non-empty) table; the program's own texts then stay in use.
bool LoadLanguageLibrary(std::string_view name, const std::string& folder, std::string& error);

} // namespace Startup
