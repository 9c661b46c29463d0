#include "platform/ui/Resource.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"

#include <QString>

#include <cstdlib>
#include <sstream>

namespace platform::ui {

namespace {

const ResourceFile* g_resources = nullptr;

#define KORVEX_STYLE(name)                                                                                             \
    {                                                                                                                  \
#name, name                                                                                                    \
    }
struct NamedStyle {
    const char* name;
    DWORD value;
};
const NamedStyle kStyles[] = {
    KORVEX_STYLE(WS_POPUP),         KORVEX_STYLE(WS_CHILD),
    KORVEX_STYLE(WS_VISIBLE),       KORVEX_STYLE(WS_DISABLED),
    KORVEX_STYLE(WS_CAPTION),       KORVEX_STYLE(WS_BORDER),
    KORVEX_STYLE(WS_VSCROLL),       KORVEX_STYLE(WS_HSCROLL),
    KORVEX_STYLE(WS_SYSMENU),       KORVEX_STYLE(WS_THICKFRAME),
    KORVEX_STYLE(WS_GROUP),         KORVEX_STYLE(WS_TABSTOP),
    KORVEX_STYLE(SS_LEFT),          KORVEX_STYLE(SS_CENTER),
    KORVEX_STYLE(SS_RIGHT),         KORVEX_STYLE(SS_OWNERDRAW),
    KORVEX_STYLE(SS_NOTIFY),        KORVEX_STYLE(SS_CENTERIMAGE),
    KORVEX_STYLE(SS_SUNKEN),        KORVEX_STYLE(BS_PUSHBUTTON),
    KORVEX_STYLE(BS_DEFPUSHBUTTON), KORVEX_STYLE(BS_CHECKBOX),
    KORVEX_STYLE(BS_AUTOCHECKBOX),  KORVEX_STYLE(BS_RADIOBUTTON),
    KORVEX_STYLE(BS_3STATE),        KORVEX_STYLE(BS_AUTO3STATE),
    KORVEX_STYLE(BS_GROUPBOX),      KORVEX_STYLE(BS_AUTORADIOBUTTON),
    KORVEX_STYLE(ES_LEFT),          KORVEX_STYLE(ES_CENTER),
    KORVEX_STYLE(ES_RIGHT),         KORVEX_STYLE(ES_MULTILINE),
    KORVEX_STYLE(ES_PASSWORD),      KORVEX_STYLE(ES_AUTOVSCROLL),
    KORVEX_STYLE(ES_AUTOHSCROLL),   KORVEX_STYLE(ES_READONLY),
    KORVEX_STYLE(ES_WANTRETURN),    KORVEX_STYLE(ES_NUMBER),
    KORVEX_STYLE(CBS_SIMPLE),       KORVEX_STYLE(CBS_DROPDOWN),
    KORVEX_STYLE(CBS_DROPDOWNLIST), KORVEX_STYLE(CBS_SORT),
    KORVEX_STYLE(LBS_NOTIFY),       KORVEX_STYLE(LBS_SORT),
    KORVEX_STYLE(LBS_MULTIPLESEL),  KORVEX_STYLE(LBS_EXTENDEDSEL),
    KORVEX_STYLE(TBS_HORZ),         KORVEX_STYLE(TBS_VERT),
    KORVEX_STYLE(TBS_AUTOTICKS),    KORVEX_STYLE(TBS_NOTICKS),
    KORVEX_STYLE(UDS_WRAP),         KORVEX_STYLE(UDS_SETBUDDYINT),
    KORVEX_STYLE(UDS_ALIGNRIGHT),   KORVEX_STYLE(UDS_ALIGNLEFT),
    KORVEX_STYLE(UDS_AUTOBUDDY),    KORVEX_STYLE(UDS_ARROWKEYS),
    KORVEX_STYLE(UDS_HORZ),         KORVEX_STYLE(UDS_NOTHOUSANDS),
};
#undef KORVEX_STYLE

// Splits a line into words and quoted strings (kept with a leading '"').
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string s = "\"";
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size()) {
                    d = line[i++];
                    if (d == 'n')
                        d = '\n';
                    else if (d == 't')
                        d = '\t';
                }
                s += d;
            }
            if (!closed) {
                error = "unterminated text";
                return false;
            }
            out.push_back(s);
        } else {
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
                ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

bool ParseInt(const std::string& s, long long& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 0);
    return end && *end == 0;
}

std::wstring Text(const std::string& token) { return QString::fromUtf8(token.substr(1)).toStdWString(); }

} // namespace

std::optional<DWORD> StyleByName(const std::string& name)
{
    for (const auto& s : kStyles)
        if (name == s.name)
            return s.value;
    return std::nullopt;
}

std::optional<UINT> ResourceFile::FindId(const std::string& name) const
{
    static const std::map<std::string, UINT> kKnown = {
        {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES}, {"IDNO", IDNO}, {"IDC_STATIC", 0xFFFF}};
    if (auto it = ids.find(name); it != ids.end())
        return it->second;
    if (auto it = kKnown.find(name); it != kKnown.end())
        return it->second;
    long long v;
    if (ParseInt(name, v) && v >= 0 && v <= 0xFFFF)
        return static_cast<UINT>(v);
    return std::nullopt;
}

bool ResourceFile::Parse(const std::string& text, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    DialogTemplate* open = nullptr;
    MenuTemplate* menu = nullptr;
    std::vector<std::vector<MenuItemTemplate>*> menuStack; // the item lists being filled
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    auto styles = [&](const std::string& spec, DWORD& value) {
        std::size_t start = 0;
        while (start <= spec.size()) {
            const std::size_t bar = spec.find('|', start);
            std::string name = spec.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            const bool remove = !name.empty() && name[0] == '~';
            if (remove)
                name.erase(0, 1);
            long long number = 0;
            std::optional<DWORD> v = StyleByName(name);
            if (!v && ParseInt(name, number))
                v = static_cast<DWORD>(number);
            if (!v)
                return false;
            value = remove ? (value & ~*v) : (value | *v);
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return true;
    };
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> t;
        std::string why;
        if (!Tokenize(line, t, why))
            return fail(why);
        if (t.empty())
            continue;
        const std::string& word = t[0];
        long long n[4];
        if (word == "id") {
            if (t.size() != 3 || !ParseInt(t[2], n[0]) || n[0] < 0 || n[0] > 0xFFFF)
                return fail("id needs a name and a number up to 65535");
            ids[t[1]] = static_cast<UINT>(n[0]);
        } else if (menu) {
            // Inside a menu: popups nest up to their end.
            if (word == "end") {
                menuStack.pop_back();
                if (menuStack.empty())
                    menu = nullptr;
            } else if (word == "separator") {
                menuStack.back()->push_back(MenuItemTemplate{L"", 0, MF_SEPARATOR, {}});
            } else if (word == "popup") {
                if (t.size() != 2 || t[1][0] != '"')
                    return fail("popup needs a text");
                menuStack.back()->push_back(MenuItemTemplate{Text(t[1]), 0, MF_POPUP, {}});
                menuStack.push_back(&menuStack.back()->back().children);
            } else if (word == "item") {
                if (t.size() < 3 || t[1][0] != '"')
                    return fail("item needs a text and an id");
                const auto id = FindId(t[2]);
                if (!id)
                    return fail("unknown id " + t[2]);
                MenuItemTemplate item{Text(t[1]), *id, 0, {}};
                for (std::size_t k = 3; k < t.size(); ++k) {
                    if (t[k] == "grayed")
                        item.flags |= MF_GRAYED;
                    else if (t[k] == "checked")
                        item.flags |= MF_CHECKED;
                    else
                        return fail("unknown item state " + t[k]);
                }
                menuStack.back()->push_back(std::move(item));
            } else {
                return fail("unknown menu statement '" + word + "'");
            }
        } else if (word == "menu" && !open) {
            const auto id = t.size() == 2 ? FindId(t[1]) : std::nullopt;
            if (!id)
                return fail("menu needs a known id");
            if (menus.count(*id))
                return fail("menu " + t[1] + " given twice");
            menu = &menus.emplace(*id, MenuTemplate{*id, {}}).first->second;
            menuStack = {&menu->items};
        } else if (word == "dialog") {
            if (open)
                return fail("dialog inside a dialog");
            if (t.size() != 7 || t[6][0] != '"')
                return fail("dialog needs an id, x y cx cy and a caption");
            const auto id = FindId(t[1]);
            if (!id)
                return fail("unknown id " + t[1]);
            for (int k = 0; k < 4; ++k)
                if (!ParseInt(t[2 + k], n[k]))
                    return fail("not a number: " + t[2 + k]);
            if (dialogs.count(*id))
                return fail("dialog " + t[1] + " given twice");
            DialogTemplate d;
            d.id = *id;
            d.name = t[1];
            d.x = static_cast<int>(n[0]);
            d.y = static_cast<int>(n[1]);
            d.cx = static_cast<int>(n[2]);
            d.cy = static_cast<int>(n[3]);
            d.caption = Text(t[6]);
            open = &dialogs.emplace(d.id, std::move(d)).first->second;
        } else if (!open) {
            return fail("'" + word + "' outside a dialog");
        } else if (word == "end") {
            open = nullptr;
        } else if (word == "font") {
            if (t.size() != 3 || t[1][0] != '"' || !ParseInt(t[2], n[0]) || n[0] <= 0)
                return fail("font needs a face and a size");
            open->fontFace = Text(t[1]);
            open->pointSize = static_cast<int>(n[0]);
        } else if (word == "style") {
            if (t.size() != 2 || !styles(t[1], open->style))
                return fail("unknown style in " + line);
        } else if (word == "control") {
            if (t.size() < 8 || t.size() > 9 || t[7][0] != '"')
                return fail("control needs a class, an id, x y cx cy, a text and styles");
            ControlTemplate c;
            c.className = t[1];
            const auto id = FindId(t[2]);
            if (!id)
                return fail("unknown id " + t[2]);
            c.id = *id;
            for (int k = 0; k < 4; ++k)
                if (!ParseInt(t[3 + k], n[k]))
                    return fail("not a number: " + t[3 + k]);
            c.x = static_cast<int>(n[0]);
            c.y = static_cast<int>(n[1]);
            c.cx = static_cast<int>(n[2]);
            c.cy = static_cast<int>(n[3]);
            c.text = Text(t[7]);
            c.style = WS_CHILD | WS_VISIBLE;
            if (t.size() == 9 && !styles(t[8], c.style))
                return fail("unknown style in " + t[8]);
            if (!FindControlClass(c.className))
                return fail("unknown control class " + c.className);
            open->controls.push_back(std::move(c));
        } else {
            return fail("unknown statement '" + word + "'");
        }
    }
    if (open)
        return fail("dialog " + open->name + " has no end");
    if (menu)
        return fail("menu has no end");
    return true;
}

const DialogTemplate* ResourceFile::FindDialog(UINT id) const
{
    auto it = dialogs.find(id);
    return it == dialogs.end() ? nullptr : &it->second;
}

const MenuTemplate* ResourceFile::FindMenu(UINT id) const
{
    auto it = menus.find(id);
    return it == menus.end() ? nullptr : &it->second;
}

void SetResources(const ResourceFile* resources) { g_resources = resources; }
const ResourceFile* GetResources() { return g_resources; }

} // namespace platform::ui
