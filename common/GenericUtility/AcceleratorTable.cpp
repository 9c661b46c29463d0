/*
 * Binds key combinations to command ids, turns them into text and back, and writes them into
 * menus. Apart from copying, Set is the one way in for an entry; it forces FVIRTKEY, so the
 * entries hold virtual-key codes and no combination twice. Edits change the vector and mark it
 * dirty, and the next GetHandle replaces the platform table. ApplyToMenu reads the entries
 * directly and needs no handle.
 */
#include "common/GenericUtility/AcceleratorTable.h"

#include <string_view>

namespace GenericUtility {

// KeyName and ParseAccel walk these rows until key 0, so that row must stay last, and a new row
// needs a larger size here and in the header.
const AccelKeyName kAccelKeyNames[26] = {
    {VK_SPACE, "SPACE"}, {0x70, "F1"},  {0x71, "F2"},  {0x72, "F3"},  {0x73, "F4"},  {0x74, "F5"},  {0x75, "F6"},
    {0x76, "F7"},        {0x77, "F8"},  {0x78, "F9"},  {0x79, "F10"}, {0x7A, "F11"}, {0x7B, "F12"}, {0x7C, "F13"},
    {0x7D, "F14"},       {0x7E, "F15"}, {0x7F, "F16"}, {0x80, "F17"}, {0x81, "F18"}, {0x82, "F19"}, {0x83, "F20"},
    {0x84, "F21"},       {0x85, "F22"}, {0x86, "F23"}, {0x87, "F24"}, {0, nullptr},
};

namespace {

const char* KeyName(WORD key)
{
    for (const AccelKeyName* k = kAccelKeyNames; k->key; ++k)
        if (k->key == key)
            return k->name;
    return nullptr;
}

bool IsDigitOrUpper(unsigned key) { return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'); }
bool IsPrintable(unsigned key) { return key >= 0x20 && key <= 0x7E; }

} // namespace

bool IsDisplayableAccel(const ACCEL& accel)
{
    // The flag decides how key is read: 0x70 is F1 as a virtual key but the letter p as a
    // character code.
    if (accel.fVirt & FVIRTKEY)
        return KeyName(accel.key) || IsDigitOrUpper(accel.key);
    return IsPrintable(accel.key);
}

std::string AccelToString(const ACCEL& accel)
{
    std::string s;
    if (accel.fVirt & FCONTROL)
        s += "Ctrl+";
    if (accel.fVirt & FSHIFT)
        s += "Shift+";
    if (accel.fVirt & FALT)
        s += "Alt+";
    // A virtual key that has no name and is no digit or letter adds nothing, so Ctrl with such a
    // key gives just "Ctrl+". ApplyToMenu filters these out with IsDisplayableAccel.
    if (accel.fVirt & FVIRTKEY) {
        if (const char* name = KeyName(accel.key))
            s += name;
        else if (IsDigitOrUpper(accel.key))
            s += static_cast<char>(accel.key);
    } else if (IsPrintable(accel.key)) {
        s += static_cast<char>(accel.key);
    }
    return s;
}

// Cuts the text at each plus sign and collects modifiers until a key ends the scan.
// "Ctrl+Shift+F5" sets FCONTROL, then FSHIFT, then finds F5 in the name list and stores 0x74.
// Names are case-sensitive.
bool ParseAccel(ACCEL& out, const std::string& text)
{
    out.fVirt = FVIRTKEY;
    out.key = 0;
    std::string_view rest = text;
    // Only "" or a single "+" may follow the key.
    auto tailIsEnd = [](std::string_view tail) { return tail.empty() || tail == "+"; };
    while (!rest.empty()) {
        size_t plus = rest.find('+');
        std::string_view token = rest.substr(0, plus);
        // The plus sign stays in after but not in rest, so tailIsEnd can tell "F5+" (accepted)
        // from "F5+X" (refused, with the key already stored).
        std::string_view after = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus);
        rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
        if (token.size() == 1) {
            unsigned char c = static_cast<unsigned char>(token[0]);
            if (IsDigitOrUpper(c)) {
                out.key = c;
                return tailIsEnd(after);
            }
            continue; // other single characters are skipped
        }
        if (token == "Ctrl") {
            out.fVirt |= FCONTROL;
            continue;
        }
        if (token == "Shift") {
            out.fVirt |= FSHIFT;
            continue;
        }
        if (token == "Alt") {
            out.fVirt |= FALT;
            continue;
        }
        for (const AccelKeyName* k = kAccelKeyNames; k->key; ++k) {
            if (token == k->name) {
                out.key = k->key;
                return tailIsEnd(after);
            }
        }
        return false; // unknown word or an empty token
    }
    // Reached when the text ran out before a key: empty text or "Ctrl+" gives true with key 0, so
    // a caller that needs a key must test out.key.
    return true;
}

CAcceleratorTable::CAcceleratorTable(const CAcceleratorTable& other) : dirty(true), entries(other.entries) {}

CAcceleratorTable& CAcceleratorTable::operator=(const CAcceleratorTable& other)
{
    if (this != &other) {
        entries = other.entries;
        DestroyHandle();
        dirty = true;
    }
    return *this;
}

CAcceleratorTable::~CAcceleratorTable() { DestroyHandle(); }

bool CAcceleratorTable::Set(BYTE fVirt, WORD key, WORD cmd)
{
    // ParseAccel sets this flag too, so a parsed combination and one given by its modifiers alone
    // compare equal.
    fVirt |= FVIRTKEY;
    dirty = true;
    for (ACCEL& a : entries) {
        if (a.fVirt == fVirt && a.key == key) {
            a.cmd = cmd;
            return false;
        }
    }
    entries.push_back(ACCEL{fVirt, key, cmd});
    return true;
}

bool CAcceleratorTable::Remove(BYTE fVirt, WORD key)
{
    fVirt |= FVIRTKEY;
    size_t before = entries.size();
    std::erase_if(entries, [&](const ACCEL& a) { return a.fVirt == fVirt && a.key == key; });
    if (entries.size() == before)
        return false;
    dirty = true;
    return true;
}

void CAcceleratorTable::RemoveCommand(WORD cmd)
{
    if (std::erase_if(entries, [&](const ACCEL& a) { return a.cmd == cmd; }) > 0)
        dirty = true;
}

std::vector<ACCEL> CAcceleratorTable::GetByCommand(WORD cmd) const
{
    std::vector<ACCEL> out;
    for (const ACCEL& a : entries)
        if (a.cmd == cmd)
            out.push_back(a);
    return out;
}

HACCEL CAcceleratorTable::GetHandle()
{
    // A handle given out earlier is destroyed by the first call after a change, so fetch it anew
    // instead of keeping it.
    if (handle && !dirty)
        return handle;
    DestroyHandle();
    handle = platform::CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
    dirty = false;
    return handle;
}

// Leaves dirty alone; the null handle by itself makes the next GetHandle build again.
void CAcceleratorTable::DestroyHandle()
{
    if (handle) {
        platform::DestroyAcceleratorTable(handle);
        handle = nullptr;
    }
}

void CAcceleratorTable::ApplyToMenu(IAcceleratorMenu* menu) const
{
    if (!menu)
        return;
    const int count = menu->GetItemCount();
    for (int pos = 0; pos < count; ++pos) {
        const int id = menu->GetItemId(pos);
        if (id == -1) {
            ApplyToMenu(menu->GetSubMenu(pos));
            continue;
        }
        if (id == 0)
            continue;
        const std::string old = menu->GetItemText(pos);
        std::string text = old;
        // Cutting at the tab also clears the shortcut of a command that no longer has one: "Open",
        // tab, "Ctrl+O" becomes "Open".
        if (size_t tab = text.find('\t'); tab != std::string::npos)
            text.erase(tab);
        for (const ACCEL& a : GetByCommand(static_cast<WORD>(id))) {
            if (IsDisplayableAccel(a)) {
                text += '\t';
                text += AccelToString(a);
                break;
            }
        }
        if (text != old)
            menu->SetItemText(pos, text);
    }
}

// Order counts: the same bindings added in another order compare unequal. The handle and the dirty
// flag play no part.
bool CAcceleratorTable::operator==(const CAcceleratorTable& other) const
{
    if (entries.size() != other.entries.size())
        return false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ACCEL& a = entries[i];
        const ACCEL& b = other.entries[i];
        if (a.fVirt != b.fVirt || a.key != b.key || a.cmd != b.cmd)
            return false;
    }
    return true;
}

} // namespace GenericUtility
