// Shared-memory names outlive their processes on Linux: a child killed
// after it made its result block leaves the block's names behind. These
// remove the names the analyser's children could have left.
#pragma once

#include <string>

namespace Utils {

// Removes a block's name and those of its mutex and events. Opened views
// stay usable; only the names go. Call it only when no child that could
// still use the block is running.
void RemoveBlockNames(const std::string& name);

// Removes every shared name of this process id that the analyser and its
// children use ("$Korvex$<pid>..." and "$Korvex_MP3$<pid>..."): at start-up
// they can only be left by an earlier process that had the same id.
// Returns how many were removed.
int RemoveStaleProcessNames();

// As RemoveStaleProcessNames, and the same names of every process that is no
// longer alive: what crashed runs left (the Morlap progress channel's block,
// its mutex and events). For the first instance, which removes the dead
// runs' work folders as well. Returns how many were removed.
int RemoveDeadProcessNames();

} // namespace Utils
