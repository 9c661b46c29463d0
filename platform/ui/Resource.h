// Resources as data, in the project's own declarative text form: dialog
// templates (geometry in dialog units, control classes, ids, styles, texts),
// menus, the string table, accelerator tables, tool-bar strips and icons.
// Each program keeps its resources in `<Program>/res/*.krc` with the images
// (PNG) beside them, compiled in as Qt resources (korvex_add_resources in
// cmake/Korvex.cmake) and parsed at start-up. The form, one statement per
// line ('#' starts a comment):
//
//   id IDC_NAME 1001                               names a number
//   dialog IDD_SAMPLE 0 0 186 95 "Caption"          x y cx cy in dialog units
//     font "MS UI Gothic" 9                         face and points
//     style WS_CAPTION|WS_SYSMENU                   dialog styles
//     control Edit IDC_NAME 50 7 80 12 "" WS_TABSTOP|ES_AUTOHSCROLL
//   end
//
//   menu IDR_MAIN                                  a menu bar or popup menu
//     popup "&File"                                 a submenu, up to its end
//       item "&Open...\tCtrl+O" ID_FILE_OPEN       text, id, then grayed / checked
//       separator
//     end
//   end
//
//   stringtable                                    entries up to its end
//     string ID_FILE_OPEN "Open a file\nOpen"       prompt, then the tip after \n
//   end
//
//   accelerators IDR_MAIN                          a table of shortcuts
//     key VK_F5 ID_PLAY VIRTKEY|CONTROL            key: a VK_ name, a number or "A"
//   end                                            flags: VIRTKEY SHIFT CONTROL ALT;
//                                                  without VIRTKEY "a" is the character
//
//   toolbar IDR_MAIN 16 15 "toolbar.png"           button size and the strip image
//     button ID_FILE_OPEN                          one image each, in strip order
//     separator
//   end
//
//   icon IDR_MAIN "korvex.png"                     an image file
//
// Control lines: class, id, x, y, cx, cy, text, styles (optional). Ids are
// numbers or names given by `id` lines (IDOK, IDCANCEL, IDC_STATIC are
// known); styles are the constant names joined by '|', a leading '~'
// removes a style (controls are WS_CHILD|WS_VISIBLE unless "~WS_VISIBLE").
// Texts are UTF-8 in double quotes, with \" \\ \n, \r and \t as escapes. Image
// names are relative to the file that names them. Several files may be read
// into one ResourceFile; a resource given twice, a name given two numbers,
// an image that is missing or one that holds fewer images than its tool
// bar's buttons is an error.
#pragma once

#include "platform/core/Accel.h"
#include "platform/core/WinTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

struct ControlTemplate {
    std::string className;
    UINT id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::wstring text;
    DWORD style = 0;
};

struct DialogTemplate {
    UINT id = 0;
    std::string name;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption;
    std::wstring fontFace = L"MS UI Gothic";
    int pointSize = 9;
    DWORD style = 0;
    std::vector<ControlTemplate> controls;
};

struct MenuItemTemplate {
    std::wstring text;
    UINT id = 0;
    UINT flags = 0; // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::vector<MenuItemTemplate> children;
};

struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuItemTemplate> items;
};

struct ToolBarTemplate {
    UINT id = 0;
    int buttonWidth = 16, buttonHeight = 15;
    std::string image;         // the strip, its path resolved
    std::vector<UINT> buttons; // command ids in order; 0 (ID_SEPARATOR) for a separator
};

constexpr UINT ID_SEPARATOR = 0;

class ResourceFile {
public:
    // Adds the statements of text; false with a message naming the line on the
    // first error. Image names are taken relative to folder; with no folder
    // they are kept as written and not opened.
    bool Parse(const std::string& text, std::string* error = nullptr, const std::string& folder = {});
    // Parses a file (a Qt resource path ":/..." too); the message names the file.
    bool Load(const std::string& path, std::string* error = nullptr);
    // Loads every ".krc" file of a folder (a Qt resource folder ":/..." too)
    // in name order; false with the first failing file's message, or when
    // the folder holds none (statements read before a failure stay).
    bool LoadFolder(const std::string& folder, std::string* error = nullptr);

    const DialogTemplate* FindDialog(UINT id) const;
    const MenuTemplate* FindMenu(UINT id) const;
    // UTF-8 text of a string-table entry.
    const std::string* FindString(UINT id) const;
    // The entries of an accelerator table, as CAcceleratorTable takes them.
    const std::vector<ACCEL>* FindAccelerators(UINT id) const;
    const ToolBarTemplate* FindToolBar(UINT id) const;
    // Path of an icon's image file.
    const std::string* FindIcon(UINT id) const;
    const std::map<UINT, DialogTemplate>& Dialogs() const { return dialogs; }
    std::optional<UINT> FindId(const std::string& name) const;
    // Makes the string table the program's (platform::LoadString); the texts
    // are this object's, so it must outlive their use.
    void RegisterStrings() const;

private:
    friend class ResourceParser;
    std::map<std::string, UINT> ids;
    std::map<UINT, DialogTemplate> dialogs;
    std::map<UINT, MenuTemplate> menus;
    std::map<UINT, std::string> strings;
    std::map<UINT, std::vector<ACCEL>> accelerators;
    std::map<UINT, ToolBarTemplate> toolBars;
    std::map<UINT, std::string> icons;
};

// The resources of the program: dialogs, menus and bars find their templates
// here, and its string table becomes the program's (platform::LoadString).
void SetResources(const ResourceFile* resources);
const ResourceFile* GetResources();

// The value of a style name ("WS_TABSTOP", "ES_NUMBER"...).
std::optional<DWORD> StyleByName(const std::string& name);

} // namespace platform::ui
