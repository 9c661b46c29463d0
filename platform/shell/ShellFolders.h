// Where the desktop keeps its entry points, read from the environment on each
// call: the XDG base folders, the user's desktop folder, and the system's
// shared data folders. Every location can be redirected, so that nothing but
// the environment decides which real folders are touched.
#pragma once

#include <string>
#include <vector>

namespace platform::shell {

// The variable that moves the system folders (/usr/local/share, /usr/share)
// under another root; unset or empty, they are the real ones.
constexpr const char* kSystemRootVariable = "KORVEX_SYSTEM_ROOT";

// $HOME, else the user's password entry; no trailing "/". Empty when
// neither is an absolute path: the folders below it are then unknown
// (empty) rather than guessed at the root.
std::string HomeFolder();
// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string DataHome();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string ConfigHome();
// The absolute entries of $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
std::vector<std::string> DataDirs();
// XDG_DESKTOP_DIR of ConfigHome()/user-dirs.dirs ("$HOME/..." or absolute),
// else ~/Desktop.
std::string DesktopFolder();
// /usr/local/share and /usr/share below $KORVEX_SYSTEM_ROOT.
std::vector<std::string> SystemDataFolders();
// The applications folder of the first system data folder this user may
// write (or make); when there is none, the first one's, which cannot be
// written then.
std::string SystemApplicationsFolder();

// The value of XDG_DESKTOP_DIR in the text of a user-dirs.dirs file, with
// "$HOME" replaced by home; empty when the file does not set it usably.
std::string ParseDesktopDir(const std::string& text, const std::string& home);

} // namespace platform::shell
