// Runs a built program as a child the way the analyser does: an argument
// vector, never a shell, with its output captured.
#pragma once

#include "platform/core/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace korvex_test {

// A bound only so that a child that hangs fails its test instead of the run.
constexpr DWORD kChildHangGuardMs = 240000;

struct ProgramRun {
    // The exit code; -1000 - the signal when a signal ended the child,
    // -1000 when it did not start. Never a code a program can exit with.
    int code = -1000;
    std::string out, err;
};

// Starts program with the arguments in folder (empty: this one).
inline std::unique_ptr<platform::Process> StartProgram(const std::string& program, const std::vector<std::string>& args,
                                                       const std::string& folder = {},
                                                       platform::ChildStream streams = platform::ChildStream::Capture)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    auto child = platform::Process::Start(argv, {folder, streams, streams});
    if (!child)
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(errno);
    return child;
}

// Waits for the child's end, under the hang guard.
inline ProgramRun FinishProgram(platform::Process* child)
{
    ProgramRun run;
    if (!child)
        return run;
    if (child->Wait(kChildHangGuardMs) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "child " << child->Id() << " still running: killed";
        child->Kill();
        child->Wait(INFINITE);
    }
    const platform::ProcessStatus status = child->Status();
    run.code = status.state == platform::ProcessState::Exited ? status.code : -1000 - status.code;
    run.out = child->Output();
    run.err = child->Errors();
    return run;
}

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& folder = {})
{
    return FinishProgram(StartProgram(program, args, folder).get());
}

} // namespace korvex_test
