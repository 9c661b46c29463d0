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

enum class IniState {
    Missing, // starts from the defaults
    Readable,
    Unreadable, // exists but cannot be read: must not be replaced
};
IniState GetIniState(const std::string& path);

} // namespace Startup
