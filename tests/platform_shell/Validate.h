// desktop-file-validate's verdict on a written entry.
#pragma once

#include "platform/core/Process.h"

#include <string>

namespace shell_testing {

// Empty when the tool accepts the file without errors or warnings, else what
// it said. Set-up installs it (desktop-file-utils); without it the check fails.
inline std::string ValidationProblems(const std::string& path)
{
    platform::ProcessOptions options;
    options.output = platform::ChildStream::Capture;
    options.errors = platform::ChildStream::Capture;
    auto child = platform::Process::Start({"desktop-file-validate", path}, options);
    if (!child)
        return "desktop-file-validate cannot be started (install desktop-file-utils)";
    child->Wait(60000);
    const std::string said = child->Output() + child->Errors();
    if (!child->Status().Succeeded() || said.find("error:") != std::string::npos ||
        said.find("warning:") != std::string::npos)
        return said.empty() ? "desktop-file-validate failed" : said;
    return {};
}

} // namespace shell_testing
