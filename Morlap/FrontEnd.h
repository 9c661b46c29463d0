// Morlap's command line: options, information mode, one command per
// argument, progress records for the parent.
#pragma once

namespace Morlap {

// Exit code of a failure at argument index `index`. Exit codes are 8 bits:
// indexes are capped at 254 so that no failure reads as 0 (success) or as
// 255, which is what -1 (usage, read error) becomes.
int ExitCodeForIndex(int index);

void PrintUsage();

// The whole program; returns the process exit code (-1 for usage and read
// errors, which the system reports as 255).
int Run(int argc, char** argv);

} // namespace Morlap
