// Resources as data: dialog templates (geometry in dialog units, control
// classes, ids, styles, texts) in the project's own declarative text form,
// parsed at start-up. The form, one statement per line ('#' starts a comment):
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
// Control lines: class, id, x, y, cx, cy, text, styles (optional). Ids are
// numbers or names given by `id` lines (IDOK, IDCANCEL, IDC_STATIC are
// known); styles are the constant names joined by '|', a leading '~'
// removes a style (controls are WS_CHILD|WS_VISIBLE unless "~WS_VISIBLE").
// Texts are UTF-8 in double quotes, with \" \\ \n and \t as escapes.
#pragma once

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

class ResourceFile {
public:
    // Adds the statements of text; false with a message naming the line on the first error.
    bool Parse(const std::string& text, std::string* error = nullptr);
    const DialogTemplate* FindDialog(UINT id) const;
    const MenuTemplate* FindMenu(UINT id) const;
    const std::map<UINT, DialogTemplate>& Dialogs() const { return dialogs; }
    std::optional<UINT> FindId(const std::string& name) const;

private:
    std::map<std::string, UINT> ids;
    std::map<UINT, DialogTemplate> dialogs;
    std::map<UINT, MenuTemplate> menus;
};

// The resources of the program; dialogs find their templates here.
void SetResources(const ResourceFile* resources);
const ResourceFile* GetResources();

// The value of a style name ("WS_TABSTOP", "ES_NUMBER"...).
std::optional<DWORD> StyleByName(const std::string& name);

} // namespace platform::ui
