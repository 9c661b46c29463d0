// The outcome of a child-tool run, shared by the runner and its callers.
#pragma once

namespace Utils {

enum class ToolRunResult {
    NotStarted = 1, // the child process could not be created
    ToolFailed = 2, // it ended with an exit code that marks failure
    LoadFailed = 3, // it succeeded, but a result could not be loaded
    Cancelled = 4,  // the run was stopped from the progress window
    Succeeded = 5,
};

} // namespace Utils
