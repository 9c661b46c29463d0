/*
 * Reads resource scripts into the maps of a ResourceFile and hands out the results by id.
 * LoadFolder feeds each file to Load, Load passes the text and its folder to Parse, and a
 * ResourceParser made for that one text cuts every line into tokens and sends them to the handler
 * of the open block. Handlers add an entry to the ResourceFile first and then fill it in place
 * through a pointer kept until the block ends. An id has to be known before the line that uses it,
 * and the first error stops the reading. SetResources publishes a filled ResourceFile for the
 * program and registers its strings.
 */
#include "platform/ui/Resource.h"

#include "platform/ui/Controls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TreeView.h"

#include "platform/core/Resource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <span>

#include <cstdlib>
#include <sstream>

namespace platform::ui {

namespace {

// Not owned: whoever calls SetResources keeps the object alive for as long as it is published
// here. Null until then.
const ResourceFile* g_resources = nullptr;

// The # operator takes the argument before macro expansion, so the table holds the text "WS_POPUP"
// even when WS_POPUP is itself a macro. Name and value come from one spelling and cannot drift
// apart.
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
    KORVEX_STYLE(ES_NOHIDESEL),     KORVEX_STYLE(CBS_SIMPLE),
    KORVEX_STYLE(CBS_DROPDOWN),     KORVEX_STYLE(CBS_DROPDOWNLIST),
    KORVEX_STYLE(CBS_SORT),         KORVEX_STYLE(LBS_NOTIFY),
    KORVEX_STYLE(LBS_SORT),         KORVEX_STYLE(LBS_MULTIPLESEL),
    KORVEX_STYLE(LBS_EXTENDEDSEL),  KORVEX_STYLE(TBS_HORZ),
    KORVEX_STYLE(TBS_VERT),         KORVEX_STYLE(TBS_AUTOTICKS),
    KORVEX_STYLE(TBS_NOTICKS),      KORVEX_STYLE(UDS_WRAP),
    KORVEX_STYLE(UDS_SETBUDDYINT),  KORVEX_STYLE(UDS_ALIGNRIGHT),
    KORVEX_STYLE(UDS_ALIGNLEFT),    KORVEX_STYLE(UDS_AUTOBUDDY),
    KORVEX_STYLE(UDS_ARROWKEYS),    KORVEX_STYLE(UDS_HORZ),
    KORVEX_STYLE(UDS_NOTHOUSANDS),  KORVEX_STYLE(WS_MINIMIZEBOX),
    KORVEX_STYLE(WS_MAXIMIZEBOX),
};
const NamedStyle kListViewStyles[] = {
    KORVEX_STYLE(LVS_REPORT),     KORVEX_STYLE(LVS_SINGLESEL),    KORVEX_STYLE(LVS_SHOWSELALWAYS),
    KORVEX_STYLE(LVS_EDITLABELS), KORVEX_STYLE(LVS_NOSORTHEADER), KORVEX_STYLE(LVS_NOCOLUMNHEADER),
};
const NamedStyle kTreeViewStyles[] = {
    KORVEX_STYLE(TVS_HASBUTTONS),      KORVEX_STYLE(TVS_HASLINES),      KORVEX_STYLE(TVS_LINESATROOT),
    KORVEX_STYLE(TVS_DISABLEDRAGDROP), KORVEX_STYLE(TVS_SHOWSELALWAYS),
};
#undef KORVEX_STYLE

// Splits a line into words and quoted strings (kept with a leading '"').
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Files are read in binary mode, so a CRLF line still ends in '\r' here; it counts as
        // blank space.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // A '#' starts a comment only where a token would start. Inside a word, as in a#b, or
            // inside quotes it is an ordinary character.
            break;
        } else if (c == '"') {
            // The leading quote marks the token as text, which lets handlers tell "5" in quotes
            // from the number 5. It also means that no token is ever empty: "" becomes a single
            // quote character, so callers may read token[0] without a length check.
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
                    else if (d == 'r')
                        d = '\r';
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

// Accepts the token only if strtoll uses all of it. Base 0 lets the prefix choose the base: "16"
// and "0x10" both give 16, while "010" gives 8. A quoted token fails at its leading quote.
bool ParseInt(const std::string& s, long long& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 0);
    return end && *end == 0;
}

// Expects a quoted token: the first character is dropped unseen and the rest is decoded as UTF-8.
std::wstring Text(const std::string& token) { return QString::fromUtf8(token.substr(1)).toStdWString(); }

// The pointer leads into the map itself, so it belongs to the map's owner and is good only while
// that entry exists. A missing id gives null and adds nothing, unlike operator[].
template <typename Map>
const typename Map::mapped_type* FindIn(const Map& map, UINT id)
{
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

// A token as it was written, for messages.
std::string Written(const std::string& token) { return token[0] == '"' ? token + '"' : token; }

#define KORVEX_KEY(name)                                                                                               \
    {                                                                                                                  \
#name, name                                                                                                    \
    }
struct NamedKey {
    const char* name;
    UINT vk;
};
const NamedKey kKeys[] = {
    KORVEX_KEY(VK_BACK),      KORVEX_KEY(VK_TAB),        KORVEX_KEY(VK_RETURN),   KORVEX_KEY(VK_SHIFT),
    KORVEX_KEY(VK_CONTROL),   KORVEX_KEY(VK_MENU),       KORVEX_KEY(VK_PAUSE),    KORVEX_KEY(VK_CAPITAL),
    KORVEX_KEY(VK_ESCAPE),    KORVEX_KEY(VK_SPACE),      KORVEX_KEY(VK_PRIOR),    KORVEX_KEY(VK_NEXT),
    KORVEX_KEY(VK_END),       KORVEX_KEY(VK_HOME),       KORVEX_KEY(VK_LEFT),     KORVEX_KEY(VK_UP),
    KORVEX_KEY(VK_RIGHT),     KORVEX_KEY(VK_DOWN),       KORVEX_KEY(VK_INSERT),   KORVEX_KEY(VK_DELETE),
    KORVEX_KEY(VK_MULTIPLY),  KORVEX_KEY(VK_ADD),        KORVEX_KEY(VK_SUBTRACT), KORVEX_KEY(VK_DECIMAL),
    KORVEX_KEY(VK_DIVIDE),    KORVEX_KEY(VK_OEM_1),      KORVEX_KEY(VK_OEM_PLUS), KORVEX_KEY(VK_OEM_COMMA),
    KORVEX_KEY(VK_OEM_MINUS), KORVEX_KEY(VK_OEM_PERIOD), KORVEX_KEY(VK_OEM_2),    KORVEX_KEY(VK_OEM_3),
    KORVEX_KEY(VK_OEM_4),     KORVEX_KEY(VK_OEM_5),      KORVEX_KEY(VK_OEM_6),    KORVEX_KEY(VK_OEM_7),
};
#undef KORVEX_KEY

// A key of an accelerator line: a VK_ name (VK_F1..VK_F24 and VK_NUMPAD0..9
// by their number), a number, or one character in quotes (a letter is its
// upper-case virtual key when the entry is a virtual key).
std::optional<WORD> KeyByName(const std::string& token, bool virtualKey)
{
    // A quoted single character is a token of length two. With virtualKey set, "s" in quotes gives
    // 0x53, the code of 'S'; without it the character keeps its case and gives 0x73. Characters
    // outside printable ASCII are refused.
    if (token.size() == 2 && token[0] == '"') {
        const unsigned char c = static_cast<unsigned char>(token[1]);
        if (c < 0x20 || c > 0x7E)
            return std::nullopt;
        return static_cast<WORD>(virtualKey && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    for (const auto& k : kKeys)
        if (token == k.name)
            return static_cast<WORD>(k.vk);
    long long n = 0;
    // Leaves the parsed number in n for the return that follows. Comparing with the rebuilt name
    // refuses other spellings of the same number: VK_F5 passes, VK_F05 and VK_F0x5 do not.
    const auto numbered = [&](const std::string& prefix, int first, int last) {
        return token.starts_with(prefix) && ParseInt(token.substr(prefix.size()), n) && n >= first && n <= last &&
               token == prefix + std::to_string(n);
    };
    // The function keys are consecutive, so VK_F5 is VK_F1 + 5 - 1.
    if (numbered("VK_F", 1, 24))
        return static_cast<WORD>(VK_F1 + n - 1);
    if (numbered("VK_NUMPAD", 0, 9))
        return static_cast<WORD>(VK_NUMPAD0 + n);
    // A bare number is a key code from 1 to 255, not a character: an unquoted 5 means code 5,
    // while "5" in quotes means 0x35.
    if (!token.starts_with("VK_") && ParseInt(token, n) && n > 0 && n <= 0xFF)
        return static_cast<WORD>(n);
    return std::nullopt;
}

// Ors the flags of a list such as VIRTKEY|CONTROL into value. An empty part, as in "ALT|" or
// "ALT||SHIFT", matches no name and fails. Flags found before a bad name are already set in value
// by then, so callers must give up on failure.
bool AcceleratorFlags(const std::string& spec, BYTE& value)
{
    static const struct {
        const char* name;
        BYTE flag;
    } kFlags[] = {{"VIRTKEY", FVIRTKEY}, {"SHIFT", FSHIFT}, {"CONTROL", FCONTROL}, {"ALT", FALT}};
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = spec.find('|', start);
        const std::string name = spec.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        const auto* f =
            std::find_if(std::begin(kFlags), std::end(kFlags), [&](const auto& k) { return name == k.name; });
        if (f == std::end(kFlags))
            return false;
        value |= f->flag;
        if (bar == std::string::npos)
            return true;
        start = bar + 1;
    }
}

} // namespace

// Searches by name only and does not look at the control class, so a list view style is found for
// any control. The optional keeps an unknown name apart from a style whose value is 0, such as
// SS_LEFT.
std::optional<DWORD> StyleByName(const std::string& name)
{
    for (const std::span<const NamedStyle> table :
         {std::span<const NamedStyle>(kStyles), std::span<const NamedStyle>(kListViewStyles),
          std::span<const NamedStyle>(kTreeViewStyles)})
        for (const NamedStyle& s : table)
            if (name == s.name)
                return s.value;
    return std::nullopt;
}

// Looks a name up in three steps: ids from the files, then the built-in names, then a plain number
// from 0 to 65535. A script may therefore write 1001 or 0x3E9 where an id is expected without
// declaring it.
std::optional<UINT> ResourceFile::FindId(const std::string& name) const
{
    static const std::map<std::string, UINT> kKnown = {
        {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES}, {"IDNO", IDNO}, {"IDC_STATIC", IDC_STATIC}};
    // Declared ids come first, so an "id" statement for a built-in name such as IDOK takes
    // precedence over the built-in value.
    if (auto it = ids.find(name); it != ids.end())
        return it->second;
    if (auto it = kKnown.find(name); it != kKnown.end())
        return it->second;
    long long v;
    if (ParseInt(name, v) && v >= 0 && v <= 0xFFFF)
        return static_cast<UINT>(v);
    return std::nullopt;
}

// One pass over the statements of a text: each block (dialog, menu, string
// table, accelerators, tool bar) has its own handler for the lines inside it.
class ResourceParser {
public:
    // Serves one text only: the line number and the open block start afresh with each parser, so
    // no block can run on into the next file. The ResourceFile is held by reference, and what was
    // added before an error stays in it.
    ResourceParser(ResourceFile& file, std::string folder) : file(file), folder(std::move(folder)) {}

    bool Run(const std::string& text, std::string* error)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // Blank and comment lines count too, so that messages give the line number an editor
            // shows.
            ++number;
            std::vector<std::string> t;
            std::string why;
            // A line without tokens must not reach Statement, which reads t[0] at once.
            if (!Tokenize(line, t, why) || (!t.empty() && !Statement(t, why)))
                return Fail(error, why);
        }
        // The text has run out: a block still open here lacks its "end". The message carries the
        // number of the last line read, and a dialog is also named since its name is at hand.
        std::string why;
        if (block == Block::Dialog)
            why = "dialog " + dialog->name + " has no end";
        else if (block != Block::None)
            why = BlockName() + " has no end";
        return why.empty() || Fail(error, why);
    }

private:
    enum class Block { None, Dialog, Menu, StringTable, Accelerators, ToolBar };

    // Returns false in every case so that callers can report and leave in one statement. The
    // message is optional; error may be null.
    bool Fail(std::string* error, const std::string& why) const
    {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return false;
    }

    std::string BlockName() const
    {
        switch (block) {
        case Block::Menu:
            return "menu";
        case Block::StringTable:
            return "stringtable";
        case Block::Accelerators:
            return "accelerators";
        case Block::ToolBar:
            return "toolbar";
        default:
            return "dialog";
        }
    }

    bool Statement(const std::vector<std::string>& t, std::string& why)
    {
        // Handled before the block is looked at, so ids may be declared inside any block as well
        // as outside.
        if (t[0] == "id")
            return Id(t, why);
        switch (block) {
        case Block::Dialog:
            return DialogLine(t, why);
        case Block::Menu:
            return MenuLine(t, why);
        case Block::StringTable:
            return StringLine(t, why);
        case Block::Accelerators:
            return AcceleratorLine(t, why);
        case Block::ToolBar:
            return ToolBarLine(t, why);
        case Block::None:
            break;
        }
        return TopLevel(t, why);
    }

    bool Id(const std::vector<std::string>& t, std::string& why)
    {
        long long n = 0;
        if (t.size() != 3 || !ParseInt(t[2], n) || n < 0 || n > 0xFFFF) {
            why = "id needs a name and a number up to 65535";
            return false;
        }
        // emplace leaves an existing entry alone, and "it" then points to the old one. Repeating
        // an id with the same number is accepted, so several files can declare the ids they share;
        // only a different number is an error.
        const auto [it, added] = file.ids.emplace(t[1], static_cast<UINT>(n));
        if (!added && it->second != n) {
            why = "id " + t[1] + " given twice with different numbers";
            return false;
        }
        return true;
    }

    // The id named by a token; sets why when there is none.
    std::optional<UINT> IdOf(const std::string& token, std::string& why) const
    {
        // Looks only at what has been read so far: an id declared further down, or in a file
        // loaded later, is still unknown here.
        auto id = file.FindId(token);
        if (!id)
            why = "unknown id " + token;
        return id;
    }

    // Adds a resource under its id, refusing one given before (here or in an
    // earlier file).
    template <typename Map, typename Value>
    bool Add(Map& map, UINT id, const std::string& kind, const std::string& name, Value&& value, std::string& why)
    {
        // emplace does not overwrite, so the resource given first stays as it was when a second
        // one is refused.
        if (!map.emplace(id, std::forward<Value>(value)).second) {
            why = kind + " " + name + " given twice";
            return false;
        }
        return true;
    }

    bool TopLevel(const std::vector<std::string>& t, std::string& why)
    {
        const std::string& word = t[0];
        if (word == "dialog")
            return OpenDialog(t, why);
        if (word == "menu" || word == "accelerators") {
            const auto id = t.size() == 2 ? file.FindId(t[1]) : std::nullopt;
            if (!id) {
                why = word + " needs a known id";
                return false;
            }
            if (word == "menu") {
                if (!Add(file.menus, *id, "menu", t[1], MenuTemplate{*id, {}}, why))
                    return false;
                // The stack starts with the top item list of the stored menu, looked up again
                // because the template was handed over to the map. The list pushed here is the one
                // that the menu's own "end" takes off.
                menuStack = {&file.menus[*id].items};
                block = Block::Menu;
            } else {
                if (!Add(file.accelerators, *id, "accelerators", t[1], std::vector<ACCEL>{}, why))
                    return false;
                accelerators = &file.accelerators[*id];
                block = Block::Accelerators;
            }
            return true;
        }
        if (word == "stringtable") {
            if (t.size() != 1) {
                why = "stringtable takes nothing after it";
                return false;
            }
            block = Block::StringTable;
            return true;
        }
        if (word == "toolbar")
            return OpenToolBar(t, why);
        if (word == "icon")
            return Icon(t, why);
        why = word == "control" || word == "font" || word == "style" ? "'" + word + "' outside a dialog"
                                                                     : "unknown statement '" + word + "'";
        return false;
    }

    bool OpenDialog(const std::vector<std::string>& t, std::string& why)
    {
        long long n[4];
        // Seven tokens: the word itself, the id, four numbers and the caption. The length test has
        // to come first, since t[6] exists only after it.
        if (t.size() != 7 || t[6][0] != '"') {
            why = "dialog needs an id, x y cx cy and a caption";
            return false;
        }
        const auto id = IdOf(t[1], why);
        if (!id)
            return false;
        for (int k = 0; k < 4; ++k) {
            if (!ParseInt(t[2 + k], n[k])) {
                why = "not a number: " + t[2 + k];
                return false;
            }
        }
        DialogTemplate d;
        d.id = *id;
        d.name = t[1];
        d.x = static_cast<int>(n[0]);
        d.y = static_cast<int>(n[1]);
        d.cx = static_cast<int>(n[2]);
        d.cy = static_cast<int>(n[3]);
        d.caption = Text(t[6]);
        if (!Add(file.dialogs, *id, "dialog", t[1], std::move(d), why))
            return false;
        // Points at the stored template, so that the lines which follow fill it directly. It stays
        // good through the block, because a nested dialog is refused and nothing else adds to the
        // dialogs before "end".
        dialog = &file.dialogs[*id];
        block = Block::Dialog;
        return true;
    }

    // Applies a list of styles to value from left to right; a leading '~' takes bits away.
    // Starting from WS_CHILD|WS_VISIBLE, the list "WS_TABSTOP|~WS_VISIBLE" leaves
    // WS_CHILD|WS_TABSTOP. Empty parts are refused. On failure value may already hold the parts
    // before the bad one.
    bool Styles(const std::string& spec, DWORD& value) const
    {
        std::size_t start = 0;
        while (start <= spec.size()) {
            const std::size_t bar = spec.find('|', start);
            std::string name = spec.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            const bool remove = !name.empty() && name[0] == '~';
            if (remove)
                name.erase(0, 1);
            long long n = 0;
            std::optional<DWORD> v = StyleByName(name);
            // Names are tried first; anything else may be a number such as 0x10, for bits that
            // have no name in the tables.
            if (!v && ParseInt(name, n))
                v = static_cast<DWORD>(n);
            if (!v)
                return false;
            // '~' clears every bit of the named value, including bits that another style in the
            // list shares with it, so the order of the parts matters.
            value = remove ? (value & ~*v) : (value | *v);
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return true;
    }

    bool DialogLine(const std::vector<std::string>& t, std::string& why)
    {
        const std::string& word = t[0];
        long long n[4];
        if (word == "end") {
            block = Block::None;
            return true;
        }
        if (word == "dialog") {
            why = "dialog inside a dialog";
            return false;
        }
        if (word == "font") {
            if (t.size() != 3 || t[1][0] != '"' || !ParseInt(t[2], n[0]) || n[0] <= 0) {
                why = "font needs a face and a size";
                return false;
            }
            dialog->fontFace = Text(t[1]);
            dialog->pointSize = static_cast<int>(n[0]);
            return true;
        }
        if (word == "style") {
            // Works on the style the dialog already has, so several style lines add up and '~' can
            // remove a bit set before.
            if (t.size() != 2 || !Styles(t[1], dialog->style)) {
                why = "unknown style in style " + (t.size() > 1 ? t[1] : std::string{});
                return false;
            }
            return true;
        }
        if (word != "control") {
            why = "unknown statement '" + word + "'";
            return false;
        }
        // The style list is the optional ninth token. Without it the control keeps the two default
        // styles set below.
        if (t.size() < 8 || t.size() > 9 || t[7][0] != '"') {
            why = "control needs a class, an id, x y cx cy, a text and styles";
            return false;
        }
        ControlTemplate c;
        c.className = t[1];
        const auto id = IdOf(t[2], why);
        if (!id)
            return false;
        c.id = *id;
        for (int k = 0; k < 4; ++k) {
            if (!ParseInt(t[3 + k], n[k])) {
                why = "not a number: " + t[3 + k];
                return false;
            }
        }
        c.x = static_cast<int>(n[0]);
        c.y = static_cast<int>(n[1]);
        c.cx = static_cast<int>(n[2]);
        c.cy = static_cast<int>(n[3]);
        c.text = Text(t[7]);
        // Set before the list is applied, so a script need not repeat these two and can still drop
        // one, for example with ~WS_VISIBLE to start hidden.
        c.style = WS_CHILD | WS_VISIBLE;
        if (t.size() == 9 && !Styles(t[8], c.style)) {
            why = "unknown style in " + t[8];
            return false;
        }
        // Checked while reading, so a misspelt class stops the load with its line number.
        if (!FindControlClass(c.className)) {
            why = "unknown control class " + c.className;
            return false;
        }
        dialog->controls.push_back(std::move(c));
        return true;
    }

    // Inside a menu: popups nest up to their end.
    bool MenuLine(const std::vector<std::string>& t, std::string& why)
    {
        const std::string& word = t[0];
        // Each "end" closes the innermost list. For a menu with one popup the stack holds two
        // lists: the first "end" returns to the menu, the second empties the stack and closes the
        // block.
        if (word == "end") {
            menuStack.pop_back();
            if (menuStack.empty())
                block = Block::None;
        } else if (word == "separator") {
            menuStack.back()->push_back(MenuItemTemplate{L"", 0, MF_SEPARATOR, {}});
        } else if (word == "popup") {
            if (t.size() != 2 || t[1][0] != '"') {
                why = "popup needs a text";
                return false;
            }
            menuStack.back()->push_back(MenuItemTemplate{Text(t[1]), 0, MF_POPUP, {}});
            // The pointer leads into an element of the parent's vector, which would move if that
            // vector grew. It does not grow while the popup is open, since items go to the top of
            // the stack only; the popup's "end" must therefore come off before the parent gets its
            // next item.
            menuStack.push_back(&menuStack.back()->back().children);
        } else if (word == "item") {
            if (t.size() < 3 || t[1][0] != '"') {
                why = "item needs a text and an id";
                return false;
            }
            const auto id = IdOf(t[2], why);
            if (!id)
                return false;
            MenuItemTemplate item{Text(t[1]), *id, 0, {}};
            // States may follow the id in any order and add up: "grayed checked" sets both flags.
            for (std::size_t k = 3; k < t.size(); ++k) {
                if (t[k] == "grayed") {
                    item.flags |= MF_GRAYED;
                } else if (t[k] == "checked") {
                    item.flags |= MF_CHECKED;
                } else {
                    why = "unknown item state " + t[k];
                    return false;
                }
            }
            menuStack.back()->push_back(std::move(item));
        } else {
            why = "unknown menu statement '" + word + "'";
            return false;
        }
        return true;
    }

    bool StringLine(const std::vector<std::string>& t, std::string& why)
    {
        if (t[0] == "end") {
            block = Block::None;
            return true;
        }
        if (t[0] != "string" || t.size() != 3 || t[2][0] != '"') {
            why = "a string table holds lines: string ID \"text\"";
            return false;
        }
        const auto id = IdOf(t[1], why);
        // Strings stay UTF-8 with just the quote mark removed, unlike captions and menu texts,
        // which Text turns into wide strings. An unknown id ends the expression before Add, with
        // why already set by IdOf.
        return id && Add(file.strings, *id, "string", t[1], t[2].substr(1), why);
    }

    bool AcceleratorLine(const std::vector<std::string>& t, std::string& why)
    {
        if (t[0] == "end") {
            block = Block::None;
            return true;
        }
        if (t[0] != "key" || t.size() < 3 || t.size() > 4) {
            why = "an accelerator table holds lines: key KEY ID FLAGS";
            return false;
        }
        ACCEL a{0, 0, 0};
        // The flags are the last token but have to be read first: whether FVIRTKEY is among them
        // decides how a quoted letter is turned into a key below. Without a fourth token fVirt is
        // 0 and the key is a character.
        if (t.size() == 4 && !AcceleratorFlags(t[3], a.fVirt)) {
            why = "unknown flag in " + t[3];
            return false;
        }
        const auto key = KeyByName(t[1], (a.fVirt & FVIRTKEY) != 0);
        if (!key) {
            why = "unknown key " + Written(t[1]);
            return false;
        }
        const auto id = IdOf(t[2], why);
        if (!id)
            return false;
        a.key = *key;
        a.cmd = static_cast<WORD>(*id);
        // A duplicate means the same key with exactly the same flags, so S with CONTROL and S with
        // CONTROL|SHIFT can stand in one table. The command plays no part: even the same command
        // twice is refused.
        for (const ACCEL& other : *accelerators) {
            if (other.key == a.key && other.fVirt == a.fVirt) {
                why = "key " + Written(t[1]) + " given twice";
                return false;
            }
        }
        accelerators->push_back(a);
        return true;
    }

    bool OpenToolBar(const std::vector<std::string>& t, std::string& why)
    {
        long long w = 0, h = 0;
        if (t.size() != 5 || !ParseInt(t[2], w) || !ParseInt(t[3], h) || w <= 0 || h <= 0 || t[4][0] != '"') {
            why = "toolbar needs an id, the button width and height and an image";
            return false;
        }
        const auto id = IdOf(t[1], why);
        if (!id)
            return false;
        ToolBarTemplate bar{*id, static_cast<int>(w), static_cast<int>(h), Path(t[4]), {}};
        if (!Add(file.toolBars, *id, "toolbar", t[1], std::move(bar), why))
            return false;
        // Later button lines append to this stored entry. The name is kept beside it because the
        // template holds only the number, and messages should show what the script wrote.
        toolBar = &file.toolBars[*id];
        toolBarName = t[1];
        block = Block::ToolBar;
        return true;
    }

    bool ToolBarLine(const std::vector<std::string>& t, std::string& why)
    {
        if (t[0] == "end") {
            // Only now is the number of buttons final, so the image is compared with it here and
            // not when the tool bar is opened.
            block = Block::None;
            return StripHoldsButtons(why);
        }
        if (t[0] == "separator" && t.size() == 1) {
            toolBar->buttons.push_back(ID_SEPARATOR);
            return true;
        }
        if (t[0] != "button" || t.size() != 2) {
            why = "a toolbar holds lines: button ID, separator";
            return false;
        }
        const auto id = IdOf(t[1], why);
        if (id)
            toolBar->buttons.push_back(*id);
        return id.has_value();
    }

    // A strip narrower than its buttons would show them without images or
    // with their neighbours': refused while the file is read.
    bool StripHoldsButtons(std::string& why) const
    {
        // Text parsed without a folder has nothing to resolve image names against, so the image is
        // not looked at.
        if (folder.empty())
            return true;
        // An invalid size covers both a file that is missing and one that Qt cannot read as an
        // image.
        const QSize size = QImageReader(QString::fromStdString(toolBar->image)).size();
        if (!size.isValid()) {
            why = "toolbar " + toolBarName + ": no image " + toolBar->image;
            return false;
        }
        // Whole images only: a strip 70 wide with buttons of 16 holds 4, and the remaining 6
        // columns do not count. Separators need no image and are left out of the count, so 4
        // buttons and 2 separators fit that strip.
        const auto images = size.width() / toolBar->buttonWidth;
        const auto buttons =
            std::count_if(toolBar->buttons.begin(), toolBar->buttons.end(), [](UINT id) { return id != ID_SEPARATOR; });
        if (images < buttons || size.height() < toolBar->buttonHeight) {
            why = "toolbar " + toolBarName + ": " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                  " image holds " + std::to_string(images) + " buttons, not " + std::to_string(buttons);
            return false;
        }
        return true;
    }

    bool Icon(const std::vector<std::string>& t, std::string& why)
    {
        if (t.size() != 3 || t[2][0] != '"') {
            why = "icon needs an id and an image";
            return false;
        }
        const auto id = IdOf(t[1], why);
        if (!id)
            return false;
        const std::string path = Path(t[2]);
        // Tests only that the file is there; it is not opened or decoded. As with tool bars, there
        // is no test without a folder.
        if (!folder.empty() && !QFileInfo::exists(QString::fromStdString(path))) {
            why = "icon " + t[1] + ": no image " + path;
            return false;
        }
        return Add(file.icons, *id, "icon", t[1], path, why);
    }

    // An image name relative to the folder of the file being read.
    std::string Path(const std::string& token) const
    {
        // Absolute paths and Qt resource names (":/...") stay as written. Otherwise "open.png" in
        // a script from /app/res becomes /app/res/open.png.
        const std::string name = token.substr(1);
        if (folder.empty() || name.starts_with('/') || name.starts_with(":/"))
            return name;
        return folder + "/" + name;
    }

    ResourceFile& file;
    const std::string folder;
    int number = 0;
    Block block = Block::None;
    // These pointers lead into the entries of file and are set when their block opens. They are
    // used only by that block's handlers and are not reset at "end", so block, not a null test,
    // tells which one is current.
    DialogTemplate* dialog = nullptr;
    std::vector<std::vector<MenuItemTemplate>*> menuStack; // the item lists being filled
    std::vector<ACCEL>* accelerators = nullptr;
    ToolBarTemplate* toolBar = nullptr;
    std::string toolBarName;
};

// Adds to what this object already holds, so ids of earlier texts are known and their resources
// cannot be given again. An empty folder turns off the image checks.
bool ResourceFile::Parse(const std::string& text, std::string* error, const std::string& folder)
{
    return ResourceParser(*this, folder).Run(text, error);
}

bool ResourceFile::Load(const std::string& path, std::string* error)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + ": " + f.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    std::string why;
    // Never empty: for a bare file name QFileInfo gives ".", so files read through Load always
    // have their images checked.
    const std::string folder = QFileInfo(f.fileName()).path().toStdString();
    if (Parse(bytes.toStdString(), &why, folder))
        return true;
    if (error)
        *error = path + " " + why;
    return false;
}

bool ResourceFile::LoadFolder(const std::string& folder, std::string* error)
{
    const QDir dir(QString::fromStdString(folder));
    // Sorted by name so that the order is the same on every run. It matters: a file can use ids
    // declared in files sorted before it, not in later ones.
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.krc")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        if (error)
            *error = folder + ": no resource files";
        return false;
    }
    // Stops at the first file that fails; what the files before it added remains in this object.
    for (const QString& name : files)
        if (!Load(dir.filePath(name).toStdString(), error))
            return false;
    return true;
}

const DialogTemplate* ResourceFile::FindDialog(UINT id) const { return FindIn(dialogs, id); }

const MenuTemplate* ResourceFile::FindMenu(UINT id) const { return FindIn(menus, id); }

const std::string* ResourceFile::FindString(UINT id) const { return FindIn(strings, id); }

const std::vector<ACCEL>* ResourceFile::FindAccelerators(UINT id) const { return FindIn(accelerators, id); }

const ToolBarTemplate* ResourceFile::FindToolBar(UINT id) const { return FindIn(toolBars, id); }

const std::string* ResourceFile::FindIcon(UINT id) const { return FindIn(icons, id); }

void ResourceFile::RegisterStrings() const
{
    std::vector<platform::StringTableEntry> entries;
    entries.reserve(strings.size());
    // The entries are built from pointers to the texts in strings, which stay this object's
    // property; the vector itself lives only for this call.
    for (const auto& [id, text] : strings)
        entries.push_back({id, text.c_str()});
    platform::RegisterStringTable(entries);
}

// Registers the strings held at this moment, so load the files first: Parse and Load do not
// register any. Passing null only clears the published pointer and withdraws no strings here.
void SetResources(const ResourceFile* resources)
{
    g_resources = resources;
    if (resources)
        resources->RegisterStrings();
}
const ResourceFile* GetResources() { return g_resources; }

} // namespace platform::ui
