// The program's own resources. On Linux nothing is embedded by the linker:
// each program registers its binary resources and its string table from its
// own sources (static registrars in the program's resource file, which must
// be compiled into the program itself, not into a static library, so the
// linker keeps them).
#pragma once

#include "platform/core/WinTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Binary resources, found by type and name (ASCII case-insensitive, as the
// system's resource look-ups are). The bytes are not copied: they must live
// for the whole run (static data). A later registration of the same type and
// name replaces the earlier one. Empty span when there is no such resource.
void RegisterResource(std::string_view type, std::string_view name, std::span<const std::uint8_t> bytes);
std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name);

// One string-table entry: UTF-8 text, static storage.
struct StringTableEntry {
    UINT id;
    const char* text;
};

// The program's own string table. Several registrations add up; a later one
// wins for an id given twice.
void RegisterStringTable(std::span<const StringTableEntry> entries);
// The table of a language library in use, which replaces the program's own
// for LoadString; an empty span returns to the program's own table.
void SetLanguageStringTable(std::span<const StringTableEntry> entries);

// The entry from the table in use; false (and out unchanged) when the id has
// no entry there.
bool LoadString(UINT id, std::string& out);
// The entry from the program's own table, whatever language is in use.
bool LoadOwnString(UINT id, std::string& out);

// Registers at static initialisation: one object per resource or table.
struct ResourceRegistrar {
    ResourceRegistrar(std::string_view type, std::string_view name, std::span<const std::uint8_t> bytes)
    {
        RegisterResource(type, name, bytes);
    }
    explicit ResourceRegistrar(std::span<const StringTableEntry> entries) { RegisterStringTable(entries); }
};

} // namespace platform
