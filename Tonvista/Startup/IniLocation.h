// Where the analyser keeps its INI file.
#pragma once

#include <string>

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

} // namespace Startup
