/*
 * Creates, finds and removes the program's desktop shortcuts, menu entries, file manager script
 * and "open with" entry, all of them plain files. ShortcutPath and OpenWithEntryPath say where a
 * file goes, the text builders produce its content, and WriteNewFile puts it in place. Ownership
 * rests on a mark inside each file: one that exists without the mark is neither replaced nor
 * deleted. A single "open with" entry serves all extensions, so verbs are added and removed by
 * changing its list of types, read afresh from disk on each call, after which the desktop's
 * handler database is refreshed.
 */
#include "platform/shell/DesktopIntegration.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileReader.h"
#include "platform/core/Process.h"
#include "platform/core/System.h"
#include "platform/shell/DesktopEntry.h"
#include "platform/shell/MimeDatabase.h"
#include "platform/shell/ShellFolders.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::shell {

namespace {

// IsMarked compares the script's whole second line with this text. Changing it would make scripts
// already installed look like somebody else's, to be neither replaced nor deleted.
constexpr const char* kScriptMarkLine = "# X-Korvex-Belvane=true";

// Never gives an empty string: "Korvex" gives ".", "/Korvex" gives "/", and "/opt/k/Korvex" gives
// "/opt/k".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BaseName(Release release) { return release == Release::Current ? "Korvex" : "Kor Vex"; }

bool IsDesktopEntryPath(const std::string& path)
{
    static const std::string suffix = ".desktop";
    return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Entries are small files: anything else in their place reads as none.
std::optional<std::string> ReadFile(const std::string& path)
{
    std::string text;
    if (ReadWholeFile(path, kMaxSettingsFileBytes, text) != ReadFileResult::Read)
        return std::nullopt;
    return text;
}

// Makes the folder and its missing parents readable by everybody, as the
// desktop's shared folders are.
bool MakeFolderPath(const std::string& folder)
{
    // Relative paths are refused because the loop builds every step from "/", which would put them
    // in the wrong place.
    if (folder.empty() || folder[0] != '/')
        return false;
    std::string path;
    std::istringstream parts(folder);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty())
            continue;
        path += "/" + part;
        // EEXIST is the normal case for the upper folders. It is also reported when a plain file
        // has the name, which the stat at the end sorts out.
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Puts a file in place unless one without the mark is there. Empty text is how the builders report
// a path that no entry can hold, so it is refused before anything on disk is touched. The mode is
// set last, on the file that now bears the name.
bool WriteNewFile(const std::string& path, const std::string& text, mode_t mode)
{
    if (text.empty() || (Exists(path) && !IsMarked(path)))
        return false;
    if (!MakeFolderPath(FolderOf(path)) || !ReplaceFileAtomically(path, text))
        return false;
    return chmod(path.c_str(), mode) == 0;
}

std::string JoinList(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += item + ";";
    return out;
}

// The Exec value: the quoted analyser, "/f" and the files; empty when the
// path cannot stand in an entry.
std::string ExecValue(const std::string& target, const char* fieldCode)
{
    // Quoting comes before the value escape, the reverse of how a reader undoes them. The field
    // code is added after the closing quote, since codes inside quotes are not expanded.
    const std::optional<std::string> quoted = EscapeValue(QuoteExecArgument(target));
    return quoted ? *quoted + " /f " + fieldCode : std::string();
}

// Builds a complete marked entry. The caller's keys and values are copied in unescaped, so they
// must already be in their written form; just the values derived from target are escaped here.
// Returns empty text if one of those cannot be written.
std::string EntryText(const std::string& target, const std::vector<std::pair<std::string, std::string>>& keys)
{
    const std::string exec = ExecValue(target, "%F");
    const std::optional<std::string> folder = EscapeValue(FolderOf(target));
    const std::optional<std::string> icon = EscapeValue(IconPathFor(target));
    if (exec.empty() || !folder || !icon)
        return {};
    std::string text = "[Desktop Entry]\nType=Application\n";
    for (const auto& [key, value] : keys)
        text += key + "=" + value + "\n";
    text += "Exec=" + exec + "\nPath=" + *folder + "\nIcon=" + *icon + "\nTerminal=false\n";
    // This line makes the entry recognisable to IsMarked and ReadVerbEntry; without it the program
    // could not update or remove its own file later.
    return text + kMarkKey + "=true\n";
}

// The entry's list of types; the entry's own text is updated in place so
// that whatever else it says stays.
std::string WithTypes(const std::string& text, const std::vector<std::string>& types)
{
    std::istringstream lines(text);
    std::string out;
    bool inGroup = false, written = false;
    for (std::string line; std::getline(lines, line);) {
        // Each header is checked anew, so a MimeType line in another group is copied unchanged.
        if (!line.empty() && line[0] == '[')
            inGroup = line == "[Desktop Entry]";
        if (inGroup && line.compare(0, 9, "MimeType=") == 0) {
            line = "MimeType=" + JoinList(types);
            written = true;
        }
        out += line + "\n";
    }
    if (!written)
        out += "MimeType=" + JoinList(types) + "\n";
    return out;
}

// What one reading of the "open with" entry found. The raw text is kept beside the parsed values
// because WithTypes edits that text and leaves its other lines alone.
struct VerbEntry {
    std::string text;
    std::string caption;
    std::vector<std::string> types;
    bool marked = false;
};

// Null means that there is no entry or that it cannot be read. Absent keys are no failure: they
// leave an empty caption, no types and no mark.
std::optional<VerbEntry> ReadVerbEntry()
{
    const std::optional<std::string> text = ReadFile(OpenWithEntryPath());
    if (!text)
        return std::nullopt;
    const auto keys = ReadEntryKeys(*text);
    VerbEntry entry{*text, {}, {}, false};
    if (auto name = keys.find("Name"); name != keys.end())
        entry.caption = UnescapeValue(name->second);
    if (auto types = keys.find("MimeType"); types != keys.end())
        entry.types = SplitList(types->second);
    // The value must be exactly "true"; any other spelling leaves the entry unmarked, and so
    // untouched by the verb functions.
    if (auto mark = keys.find(kMarkKey); mark != keys.end())
        entry.marked = mark->second == "true";
    return entry;
}

bool ListsAny(const VerbEntry& entry, const std::vector<std::string>& types)
{
    return std::any_of(types.begin(), types.end(), [&entry](const std::string& t) {
        return std::find(entry.types.begin(), entry.types.end(), t) != entry.types.end();
    });
}

// The database of MIME handlers follows the entries when its tool is there.
void UpdateDesktopDatabase()
{
    const std::string path = OpenWithEntryPath();
    if (path.empty())
        return;
    ProcessOptions quiet;
    quiet.output = ChildStream::Discard;
    quiet.errors = ChildStream::Discard;
    // Nothing is reported back: the entry files are what counts, and a missing or failing tool
    // does not make the caller's change fail. A child that does not finish within the wait is
    // killed, so it cannot hold up the caller for good.
    auto child = Process::Start({"update-desktop-database", "-q", FolderOf(path)}, quiet);
    if (child && child->Wait(30000) != WAIT_OBJECT_0)
        child->Kill();
}

bool WriteVerbTypes(const VerbEntry& entry, const std::vector<std::string>& remaining)
{
    const std::string path = OpenWithEntryPath();
    // An entry without types would serve no file, so the file goes with its last type; otherwise
    // the list alone is rewritten. The result speaks for the file, not for the database refresh
    // after it.
    const bool ok =
        remaining.empty() ? unlink(path.c_str()) == 0 : ReplaceFileAtomically(path, WithTypes(entry.text, remaining));
    UpdateDesktopDatabase();
    return ok;
}

// What taking the extension's types out of the entry meets: none of them
// (for onlyOld: none under the older caption), an entry that is not Belvane's
// and stays, or types it takes.
enum class VerbRemoval { Nothing, NotOurs, Types };

// The types are checked before the mark: a foreign entry that does not list them is no obstacle
// and gives Nothing, while one that does gives NotOurs.
VerbRemoval RemovalOf(const VerbEntry& entry, const std::vector<std::string>& types, bool onlyOld)
{
    if (!ListsAny(entry, types) || (onlyOld && entry.caption.rfind(kOldCaptionPrefix, 0) != 0))
        return VerbRemoval::Nothing;
    return entry.marked ? VerbRemoval::Types : VerbRemoval::NotOurs;
}

// True means that the types are no longer offered or, with onlyOld, not under the old caption,
// including when there was nothing to do. If the entry lists a, b and c and the extension maps to
// b, "a;c;" is written. A type shared by two extensions goes for both.
bool RemoveVerbTypes(std::string_view extension, bool onlyOld)
{
    const std::optional<VerbEntry> entry = ReadVerbEntry();
    if (!entry)
        return true;
    const std::vector<std::string> types = VerbTypes(extension);
    switch (RemovalOf(*entry, types, onlyOld)) {
    case VerbRemoval::Nothing:
        return true;
    case VerbRemoval::NotOurs:
        return false;
    case VerbRemoval::Types:
        break;
    }
    std::vector<std::string> remaining;
    for (const std::string& t : entry->types)
        if (std::find(types.begin(), types.end(), t) == types.end())
            remaining.push_back(t);
    return WriteVerbTypes(*entry, remaining);
}

} // namespace

std::string TargetBeside(const std::string& programPath) { return FolderOf(programPath) + "/Korvex"; }

const std::string& GetTargetProgramPath()
{
    // Worked out at the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::string target = TargetBeside(GetModuleFileName());
    return target;
}

std::string IconPathFor(const std::string& targetPath) { return FolderOf(targetPath) + "/korvex.png"; }

// For Release::Current and ProgramsUser, a data folder /d gives /d/applications/Korvex.desktop.
// Items without a shortcut file of this kind give an empty path, which CreateShortcut refuses and
// DeleteShortcut treats as already gone.
std::string ShortcutPath(Item item, Release release)
{
    // A folder that cannot be found names no file (never one at the root).
    auto below = [](const std::string& folder, const std::string& rest) {
        return folder.empty() ? folder : folder + rest;
    };
    const std::string entry = "/" + BaseName(release) + ".desktop";
    switch (item) {
    case Item::DesktopUser:
        return below(DesktopFolder(), entry);
    case Item::ProgramsUser:
        return below(DataHome(), "/applications" + entry);
    case Item::ProgramsAllUsers:
        return SystemApplicationsFolder() + entry;
    case Item::SendTo:
        return below(DataHome(), "/nautilus/scripts/" + BaseName(release));
    case Item::DesktopAllUsers:
    case Item::OpenWith:
        break;
    }
    return {};
}

// One fixed name for all extensions and both releases; old and new verbs are told apart by the
// caption inside, not by the file.
std::string OpenWithEntryPath()
{
    const std::string data = DataHome();
    return data.empty() ? data : data + "/applications/Korvex-open.desktop";
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing. WriteNewFile then sees
    // that the name is taken and leaves the link alone.
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool IsMarked(const std::string& path)
{
    struct stat st {};
    // A link is never taken as the program's own, even when it leads to a marked file; only a
    // regular file at this very path can be.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::optional<std::string> text = ReadFile(path);
    if (!text)
        return false;
    // The two kinds of file carry the mark differently: an entry as a key in its main group, a
    // script as its second line, right after the "#!" line.
    if (IsDesktopEntryPath(path)) {
        const auto keys = ReadEntryKeys(*text);
        const auto mark = keys.find(kMarkKey);
        return mark != keys.end() && mark->second == "true";
    }
    std::istringstream lines(*text);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    return first.rfind("#!", 0) == 0 && second == kScriptMarkLine;
}

std::string DesktopEntryText(const std::string& target)
{
    return EntryText(target, {{"Name", "Korvex"},
                              {"Name[ja]", "Korvex"},
                              {"Comment", "Sound analyser"},
                              {"Categories", "AudioVideo;Audio;"}});
}

// The type names go in as they are, each followed by ';'. NoDisplay keeps the entry out of the
// menus while file managers can still offer it for its types.
std::string OpenWithEntryText(const std::string& target, const std::vector<std::string>& types)
{
    const std::string text = EntryText(target, {{"Name", "Open with Korvex"},
                                                {"Name[ja]", "Korvex で開く"},
                                                {"NoDisplay", "true"},
                                                {"MimeType", JoinList(types)}});
    return text;
}

std::string SendToScriptText(const std::string& target)
{
    // Single quotes keep every byte of the path; a quote inside is closed,
    // escaped and reopened.
    std::string quoted = "'";
    // Turns the path /it's/Korvex into '/it'\''s/Korvex', which the shell reads back as the
    // original.
    for (const char c : target)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    // The file manager hands over names relative to the folder shown; the
    // running analyser may be elsewhere, so they become absolute first.
    return std::string("#!/bin/sh\n") + kScriptMarkLine +
           "\nfor f do\n"
           "    case $f in /*) ;; *) f=$PWD/$f ;; esac\n"
           "    set -- \"$@\" \"$f\"\n"
           "    shift\n"
           "done\n"
           "exec " +
           quoted + " /f \"$@\"\n";
}

// Writes the script or the entry that the item calls for. An existing marked file is replaced, so
// calling it again with another target repoints the shortcut; an unmarked file at the path makes
// it fail.
bool CreateShortcut(Item item, const std::string& path, const std::string& target)
{
    if (path.empty())
        return false;
    if (item == Item::SendTo)
        return WriteNewFile(path, SendToScriptText(target), 0755);
    // Desktops read entries by their exact suffix only.
    if (!IsDesktopEntryPath(path))
        return false;
    // Desktops launch an entry on the desktop only when it is executable.
    return WriteNewFile(path, DesktopEntryText(target), item == Item::DesktopUser ? 0755 : 0644);
}

// A file that is already gone counts as deleted. One without the mark stays, and the result is
// false.
bool DeleteShortcut(const std::string& path)
{
    if (!Exists(path))
        return true;
    return IsMarked(path) && unlink(path.c_str()) == 0;
}

std::vector<std::string> VerbTypes(std::string_view extension) { return MimeTypesForExtension(extension); }

// Counts an entry without the mark as well, so a verb found here may still be one that DeleteVerb
// refuses to remove.
bool HasVerb(std::string_view extension)
{
    const std::optional<VerbEntry> entry = ReadVerbEntry();
    return entry && ListsAny(*entry, VerbTypes(extension));
}

// True just when DeleteOldVerb would have types to take out: the entry is marked, lists one of
// them and bears the older caption.
bool HasOldVerb(std::string_view extension)
{
    const std::optional<VerbEntry> entry = ReadVerbEntry();
    return entry && RemovalOf(*entry, VerbTypes(extension), true) == VerbRemoval::Types;
}

// Adds the extension's types to those already listed. The entry is built anew from the template,
// unlike in DeleteVerb, so the caption and target change for all its types, and other lines in the
// old file are not carried over. An extension without known types gives false.
bool CreateVerb(std::string_view extension, const std::string& target)
{
    const std::vector<std::string> added = VerbTypes(extension);
    if (added.empty())
        return false;
    std::vector<std::string> types;
    const std::optional<VerbEntry> entry = ReadVerbEntry();
    if (entry) {
        // Stops before anything is written, so another owner's entry keeps its types and the
        // database is not refreshed.
        if (!entry->marked)
            return false;
        types = entry->types;
    }
    // Skips types that are already present, so creating the same verb twice leaves the list as it
    // was.
    for (const std::string& t : added)
        if (std::find(types.begin(), types.end(), t) == types.end())
            types.push_back(t);
    const bool ok = WriteNewFile(OpenWithEntryPath(), OpenWithEntryText(target, types), 0644);
    UpdateDesktopDatabase();
    return ok;
}

bool DeleteVerb(std::string_view extension) { return RemoveVerbTypes(extension, false); }

bool DeleteOldVerb(std::string_view extension) { return RemoveVerbTypes(extension, true); }

} // namespace platform::shell
