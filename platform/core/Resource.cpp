/*
 * Keeps resources and string tables in one process-wide Registry, whose maps are used only under
 * its mutex. It stores spans and text pointers, not the data behind them. LoadString picks one of
 * the two string tables by languageInUse and does not fall back to the other when an id is
 * missing.
 */
#include "platform/core/Resource.h"

#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Registration and look-up both pass through here, so "Icon" and "ICON" meet under one key.
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

struct Registry {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, std::span<const std::uint8_t>> resources;
    std::map<UINT, const char*> ownStrings;
    std::map<UINT, const char*> languageStrings;
    bool languageInUse = false;
};

// Built on first use, so registrars of any translation unit may run first.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

bool Find(const std::map<UINT, const char*>& table, UINT id, std::string& out)
{
    const auto it = table.find(id);
    // A null text counts as no entry; assigning it to a std::string would be undefined.
    if (it == table.end() || !it->second)
        return false;
    out = it->second;
    return true;
}

} // namespace

void RegisterResource(std::string_view type, std::string_view name, std::span<const std::uint8_t> bytes)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    // Type and name stay separate parts of the key, so "A", "BC" and "AB", "C" do not collide.
    r.resources[{Upper(type), Upper(name)}] = bytes;
}

std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    const auto it = r.resources.find({Upper(type), Upper(name)});
    return it == r.resources.end() ? std::span<const std::uint8_t>{} : it->second;
}

void RegisterStringTable(std::span<const StringTableEntry> entries)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    for (const auto& e : entries)
        r.ownStrings[e.id] = e.text;
}

void SetLanguageStringTable(std::span<const StringTableEntry> entries)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    // Ids of the previous language must not linger, so this table is replaced, while
    // RegisterStringTable adds to its own.
    r.languageStrings.clear();
    for (const auto& e : entries)
        r.languageStrings[e.id] = e.text;
    r.languageInUse = !entries.empty();
}

bool LoadString(UINT id, std::string& out)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    // The text is copied into out while the lock is still held.
    return Find(r.languageInUse ? r.languageStrings : r.ownStrings, id, out);
}

bool LoadOwnString(UINT id, std::string& out)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    return Find(r.ownStrings, id, out);
}

} // namespace platform
