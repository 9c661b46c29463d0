// Quillet's program logic, callable from tests.
#pragma once

#include <string>
#include <vector>

namespace Quillet {

// Exit codes: 0 when the whole file was decoded and written, 0xFF (-1 in
// 8 bits) for every failure and for the usage text.
constexpr int kExitFailure = 0xFF;

void PrintUsage();
// Arguments without the program name.
int Run(const std::vector<std::string>& args);

} // namespace Quillet
