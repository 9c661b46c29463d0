// Keyboard shortcuts of the menu commands: the table kept in the settings,
// its text form ("Ctrl+Shift+F5") and the parser of that form.
#pragma once

#include "platform/core/Accel.h"

#include <string>
#include <vector>

namespace GenericUtility {

// A named key of the text form.
struct AccelKeyName {
    WORD key;
    const char* name;
};
// SPACE, F1 .. F24, in search order, ended by a row of key 0.
extern const AccelKeyName kAccelKeyNames[26];

bool IsDisplayableAccel(const ACCEL& accel);
std::string AccelToString(const ACCEL& accel);
// Inverse of AccelToString; out.cmd is left alone. `out` may hold a partial
// result when the answer is false.
bool ParseAccel(ACCEL& out, const std::string& text);

// A menu as the shortcut texts see it; the window layer adapts its menus.
class IAcceleratorMenu {
public:
    virtual ~IAcceleratorMenu() = default;
    virtual int GetItemCount() const = 0;
    // -1 for a submenu, 0 for a separator, else the command id.
    virtual int GetItemId(int pos) const = 0;
    virtual IAcceleratorMenu* GetSubMenu(int pos) = 0;
    virtual std::string GetItemText(int pos) const = 0;
    // Replaces the text by position, keeping the item's id and state.
    virtual void SetItemText(int pos, const std::string& text) = 0;
};

class CAcceleratorTable {
public:
    CAcceleratorTable() = default;
    CAcceleratorTable(const CAcceleratorTable& other);
    CAcceleratorTable& operator=(const CAcceleratorTable& other);
    virtual ~CAcceleratorTable();

    // Binds the combination to cmd. False when the combination was bound
    // already (its command is replaced), true when a new entry was appended.
    bool Set(BYTE fVirt, WORD key, WORD cmd);
    bool Remove(BYTE fVirt, WORD key);
    void RemoveCommand(WORD cmd);
    std::vector<ACCEL> GetByCommand(WORD cmd) const;
    const std::vector<ACCEL>& GetEntries() const { return entries; }

    // The window layer's table of the entries, rebuilt after each change;
    // null for an empty table.
    HACCEL GetHandle();
    void DestroyHandle();

    // Writes each command's first displayable shortcut after a tab into the
    // menu texts, dropping stale shortcut texts; untouched items stay as is.
    void ApplyToMenu(IAcceleratorMenu* menu) const;

    bool operator==(const CAcceleratorTable& other) const;
    bool operator!=(const CAcceleratorTable& other) const { return !(*this == other); }

private:
    HACCEL handle = nullptr;
    bool dirty = false;
    std::vector<ACCEL> entries;
};

} // namespace GenericUtility
