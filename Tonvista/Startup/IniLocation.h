// Where the analyser keeps its INI file, and what a run can do with it.
#pragma once

#include <string>

namespace platform {
enum class IniSaveFailure;
}

namespace Startup {

// The file named by -I, made absolute against the working folder (so that
// the final save writes where the load read, whatever folder the run moves
// to). Without one: the program's path with the extension ".ini" when the
// program's folder is writable, else $XDG_CONFIG_HOME/korvex/Korvex.ini
// (default ~/.config/korvex/), the folder made private (0700) when missing.
std::string ResolveIniPath(const std::string* iniArgument, const std::string& modulePath);

// The file as the settings read it. All but Missing and Readable exist and
// cannot be read: such a file must not be replaced.
enum class IniState {
    Missing, // starts from the defaults
    Readable,
    Unreadable, // no permission, or a read error
    NotRegular, // a folder, FIFO, device or socket in its place
    TooLarge,   // more than any settings file holds
};
IniState GetIniState(const std::string& path);
bool MayLoad(IniState state);
// Why the file cannot be read, for the user; empty when it can.
const char* DescribeIniState(IniState state);

// Whether the settings read from the file may be saved to it at the end:
// the file must take writes, or, where it is missing, its folder new files.
enum class IniWriteState {
    Writable,
    ReadOnly,  // the file may not be written (no right, or no write bit)
    NoNewFile, // missing, and its folder is missing or takes no new file
};
IniWriteState GetIniWriteState(const std::string& path);
// Why the file cannot be written, for the user; empty when it can.
const char* DescribeIniWriteState(IniWriteState state);

// How a run found its settings file at start. A run that will not save its
// settings says so on standard error and, since a program started from the
// desktop has nobody reading that, in a box once the main window shows.
struct SettingsNotice {
    std::string path;
    IniState read = IniState::Readable;
    IniWriteState write = IniWriteState::Writable;
    bool MaySave() const { return MayLoad(read) && write == IniWriteState::Writable; }
};
// The box's text in the program's language: what the run does instead,
// the file and why; empty when the run saves.
std::string SettingsNoticeText(const SettingsNotice& notice);

// The box's text in the program's language for a save at the end that wrote
// nothing: the file, as it was, and why.
std::string SaveFailureText(const std::string& path, platform::IniSaveFailure failure);

} // namespace Startup
