// Dastrel's program logic, callable from tests.
#pragma once

#include <string>
#include <vector>

namespace Dastrel {

// Exit codes are 8 bits wide: 1 + the position of the last converted dataset
// while that fits below kExitCodeMany; kExitCodeMany says that a dataset at
// position kExitCodeMany - 1 or later was converted, and the caller then looks
// for the files "<base>_<n>.wav" itself. 0 always means nothing was converted.
constexpr int kExitCodeMany = 255;
int ExitCodeForLastPosition(long long lastConvertedPosition);

// The output base when none is given: the UFF path without the extension of
// its last component.
std::string DefaultBaseName(const std::string& uffPath);

void PrintUsage();

// The whole program; arguments without the program name.
int Run(const std::vector<std::string>& args);

} // namespace Dastrel
