// The analyser's entry points on the desktop: desktop entries on the user's
// desktop and in the applications menus, a file manager script as the Send
// To entry, and an open-with entry for the MIME types of .wav and .mp3.
// Every entry starts the analyser with "/f" and the files. The files written
// here carry a mark of their own (kMarkKey), and only marked files are ever
// deleted or rewritten: a user's own file of the same name stays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// In the fixed order the tool lists them.
enum class Item : int {
    DesktopUser = 0,      // the user's desktop folder
    ProgramsUser = 1,     // $XDG_DATA_HOME/applications
    DesktopAllUsers = 2,  // no such place on these desktops: always absent
    ProgramsAllUsers = 3, // the first writable system applications folder
    SendTo = 4,           // a script of the file manager's Scripts menu
    OpenWith = 5,         // the open-with entry for .wav and .mp3
};
constexpr int kItemCount = 6;

// The current entry points and those an older release left, which were
// named "Kor Vex" and captioned so.
enum class Release { Current, Older };

constexpr const char* kMarkKey = "X-Korvex-Belvane";
constexpr const char* kOldCaptionPrefix = "Kor Vex";

// The analyser beside a program: its folder + "/Korvex".
std::string TargetBeside(const std::string& programPath);
// TargetBeside this process's program, computed on first use.
const std::string& GetTargetProgramPath();
// The icon installed beside the analyser ("korvex.png").
std::string IconPathFor(const std::string& targetPath);

// The file of a shortcut item (0 to 4); empty for items that have none here
// (the desktop of all users) and for the open-with entry.
std::string ShortcutPath(Item item, Release release = Release::Current);
// The open-with entry: $XDG_DATA_HOME/applications/Korvex-open.desktop.
std::string OpenWithEntryPath();

// Writes the item's file (a desktop entry or a script) starting target;
// false when the path is empty or, for a desktop entry, does not end in
// ".desktop" exactly, when the place cannot be written, the target
// cannot be written into an entry, or an unmarked file is in the way.
bool CreateShortcut(Item item, const std::string& path, const std::string& target);
// Deletes a marked file; true also when there is none. An unmarked file is
// kept and gives false.
bool DeleteShortcut(const std::string& path);
// A regular file carrying Belvane's mark: one DeleteShortcut removes.
bool IsMarked(const std::string& path);
bool Exists(const std::string& path);

// The MIME types of the extension (".wav") the open-with entry covers.
std::vector<std::string> VerbTypes(std::string_view extension);
// The entry lists one of the extension's types.
bool HasVerb(std::string_view extension);
// The same, with the older release's caption and Belvane's mark: what
// DeleteOldVerb takes out, so a user's own entry of that caption never counts.
bool HasOldVerb(std::string_view extension);
// Adds the extension's types to the entry (written anew for target); false
// when the database knows no type for it or the entry cannot be written.
bool CreateVerb(std::string_view extension, const std::string& target);
// Takes the extension's types out of the entry; the entry goes with the last.
bool DeleteVerb(std::string_view extension);
// DeleteVerb, only when the entry has the older release's caption.
bool DeleteOldVerb(std::string_view extension);

// The contents written for an item, for target.
std::string DesktopEntryText(const std::string& target);
std::string OpenWithEntryText(const std::string& target, const std::vector<std::string>& types);
std::string SendToScriptText(const std::string& target);

} // namespace platform::shell
