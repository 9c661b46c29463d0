/*
 * Replaces the program's strings with those of a shared library chosen by language name. The name
 * is checked before it becomes part of a path, and each failure returns false with the reason in
 * error, before the string table is set.
 */
#include "Startup/LanguageLibrary.h"

#include "platform/core/System.h"

#include <span>

namespace Startup {

bool IsLanguageName(std::string_view name)
{
    if (name.empty() || name.size() > 32)
        return false;
    // Neither a slash nor a dot passes, so the name cannot lead out of the folder.
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

bool LoadLanguageLibrary(std::string_view name, const std::string& folder, std::string& error)
{
    if (!IsLanguageName(name)) {
        error = "the name \"" + std::string(name) + "\" is not a plain language name";
        return false;
    }
    // The folder must end in its separator: "/opt/k/" and "de" give "/opt/k/Korvex_de.so".
    const std::string path = folder + "Korvex_" + std::string(name) + ".so";
    if (folder.empty() || folder[0] != '/') {
        error = "the program's folder is unknown";
        return false;
    }
    platform::Module module = platform::LoadLibrary(path);
    if (!module) {
        const std::string why = platform::GetLibraryError();
        error = "cannot load " + path + (why.empty() ? std::string() : ": " + why);
        return false;
    }
    const auto table =
        reinterpret_cast<KorvexStringTableFunction>(platform::GetProcAddress(module, kStringTableSymbol));
    std::size_t count = 0;
    const platform::StringTableEntry* entries = table ? table(&count) : nullptr;
    if (!entries || count == 0) {
        error = path + " has no string table (" + kStringTableSymbol + ")";
        platform::FreeLibrary(module);
        return false;
    }
    // On success the module is not freed, because the entries come from it.
    platform::SetLanguageStringTable(std::span(entries, count));
    return true;
}

} // namespace Startup
