// The child tools' files beside the program, and the messages that report a
// tool that is missing or could not be started.
#pragma once

#include "ChildTools/ToolRunResult.h"

#include <string>

namespace Utils {

// The program's folder followed by the tool name; the result is
// CheckToolFile's.
bool GetToolFile(std::string& path, const char* toolName, const char* caption);
// True when the file exists; else, with a caption, message 32.
bool CheckToolFile(const std::string& path, const char* caption);

// The text ShowToolRunError shows; empty for results that need none
// (a tool failure is reported by each caller in its own words).
std::string ToolRunErrorText(ToolRunResult result, const std::string& toolPath);
void ShowToolRunError(ToolRunResult result, const std::string& toolPath);

} // namespace Utils
