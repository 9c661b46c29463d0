// Running a child tool on the UI thread: start it, poll it every 110 ms while
// the progress window keeps the UI alive, follow its progress records,
// acknowledge its final record, free the input blocks once it has read them,
// kill it when the user stops the run.
#pragma once

#include "ChildTools/RunProgress.h"
#include "ChildTools/ToolRunResult.h"
#include "common/Utils/SharedMemory.h"
#include "platform/core/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Utils {

// The progress window's pump period plus 10 ms.
constexpr DWORD kChildPollMs = 110;
// The exit code of a child that was killed or ended by a signal: never a
// code a child can return on Linux, so it always reads as a failure.
constexpr DWORD kChildKilledExitCode = 0xFFFFFFFF;

// A child's command line as shown and listed, and the argument vector the
// child receives. Split derives the vector by the C runtime's rules that the
// children's own command lines follow; callers with names chosen by the user
// build the vector themselves, so that no quote in a name can split it.
struct ChildCommand {
    std::string commandLine;
    std::vector<std::string> argv;

    static ChildCommand Split(std::string commandLine);
};

using InputBlocks = std::vector<std::shared_ptr<CSharedMemory>>;

// A block the child creates and the runner opens at the final record, so
// that it outlives the child. An empty name or a null block: none.
struct ResultBlock {
    CSharedMemory* block = nullptr;
    std::string name;
};

struct ChildRunOutcome {
    bool started = false;
    // The progress window stopped the run (Cancel, or a quit of the
    // program while it waited): the child was killed.
    bool stopped = false;
    DWORD exitCode = kChildKilledExitCode;

    ToolRunResult ToResult() const
    {
        return !started ? ToolRunResult::NotStarted : stopped ? ToolRunResult::Cancelled : ToolRunResult::Succeeded;
    }
};

// The text of the message line while Morlap runs the command `name`.
std::string GetMorlapStepText(const std::string& name);

// A child writing the command processor's records (Morlap). The window gets
// one step of 100 units per command. Result names are removed from the
// system after the run, whatever became of the child.
ChildRunOutcome RunMorlapProcess(const ChildCommand& command, bool console, IRunProgress& progress,
                                 CSharedMemory* channel, InputBlocks* inputs, ResultBlock result1 = {},
                                 ResultBlock result2 = {});

// A child writing the converter's records (Quillet).
ChildRunOutcome RunConverterProcess(const ChildCommand& command, bool console, IRunProgress& progress,
                                    CSharedMemory& channel, ResultBlock result);

} // namespace Utils
