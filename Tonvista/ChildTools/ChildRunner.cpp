/*
 * Starts a child process and polls it until it ends, turning its shared-memory records into
 * progress steps, messages and ticks. Each poll reads a record if one is due, then reports to the
 * progress window, whose refusal kills the child. The final record ties both sides together: the
 * runner opens the result blocks first and only then sets the read event the child is waiting for.
 * That event is therefore reset before the child starts, and the result names are removed after it
 * has ended.
 */
#include "ChildTools/ChildRunner.h"

#include "ChildTools/SharedNames.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/Utils/ProgressChannel.h"
#include "platform/core/Process.h"

#include <algorithm>
#include <cstring>

namespace Utils {

namespace {

// String-table numbers of the message line.
enum : UINT { kRunningText = 69, kUnknownStepText = 92 };

struct StepTextEntry {
    const char* name;
    UINT text;
};

constexpr StepTextEntry kStepTexts[] = {
    {"Deserialize", 70},
    {"Read", 70},
    {"Scale", 71},
    {"Truncate", 72},
    {"Add", 73},
    {"SwapCh", 74},
    {"GetCh", 75},
    {"ScaleRate", 76},
    {"Reverse", 77},
    {"PitchShift", 78},
    {"FrequencyFilterLogarithmic", 79},
    {"FIRFilterFFT", 80},
    {"AverageFilter", 80},
    {"Serialize", 81},
    {"SerializeRaw", 81},
    {"Write", 81},
    {"WriteRaw", 81},
    {"Pop", 81},
    {"Dirac", 82},
    {"Generate", 83},
    {"GenerateLinear", 84},
    {"GenerateExponential", 85},
    {"GeneratePulse", 86},
    {"GenerateImpulse", 87},
    {"GenerateWhiteNoise", 88},
    {"ColoredNoiseFilter", 89},
    {"Duplicate", 165},
    {"CombineCh", 165},
    {"AutoCorrelation", 90},
    {"CrossCorrelation", 91},
};

// Stdio goes to /dev/null unless the debug console is on, where the child
// writes into the analyser's terminal.
std::unique_ptr<platform::Process> StartChild(const ChildCommand& command, bool console)
{
    // No arguments means nothing to start; the null pointer reaches the caller as an outcome with
    // started still false.
    if (command.argv.empty())
        return nullptr;
    platform::ProcessOptions options;
    options.output = console ? platform::ChildStream::Inherit : platform::ChildStream::Discard;
    options.errors = options.output;
    return platform::Process::Start(command.argv, options);
}

DWORD ExitCodeOf(const platform::Process& process)
{
    const platform::ProcessStatus status = process.Status();
    // Only a normal exit has a code of its own; any other state maps to the killed code.
    return status.state == platform::ProcessState::Exited ? static_cast<DWORD>(status.code) : kChildKilledExitCode;
}

void OpenResult(ResultBlock& result)
{
    // A block that already has data is left alone, so a final record seen twice does not open it
    // again.
    if (result.block && !result.name.empty() && !result.block->GetData())
        result.block->Open(GenericUtility::Utf8ToWide(result.name).c_str(), true);
}

void RemoveResultNames(const ResultBlock& result)
{
    if (!result.name.empty() && result.block)
        RemoveBlockNames(result.name);
}

// One report per poll; a refusal stops the run for good and kills the child.
void ReportTicks(IRunProgress& progress, int ticks, bool& stopped, platform::Process& process)
{
    // Ticks counted per poll can pass 100 in a long run, hence the cap. Because stopped is never
    // cleared, the kill is repeated on every poll until the child is gone.
    if (!progress.Progress(std::min(ticks, 100)))
        stopped = true;
    if (stopped)
        process.Kill(SIGKILL);
}

void ReleaseInputs(InputBlocks* inputs)
{
    if (inputs)
        inputs->clear();
}

// Reads a record under the channel's lock, waiting for the lock at most one
// poll period: a child that hangs holding it must not take the Cancel
// button with it. `pending` stays set while the record could not be read.
// The lock is recursive, so the record's own read takes it again at once.
template <class Record>
bool ReadRecord(CSharedMemory& channel, Record& record, bool& pending)
{
    const DWORD wait = channel.GetMutex().Wait(kChildPollMs);
    // An abandoned mutex counts as acquired: its holder ended without releasing it, and the record
    // is still read and the lock released here.
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
        return false;
    // Cleared before the read, so a record that Read turns down is not tried again until the next
    // write event.
    pending = false;
    const bool read = Record::Read(channel, record);
    channel.GetMutex().Release();
    return read;
}

// Follows the command processor's records between polls.
class EditRecordFollower {
public:
    EditRecordFollower(IRunProgress& progress, CSharedMemory& channel, ResultBlock& r1, ResultBlock& r2)
        : progress_(progress), channel_(channel), result1_(r1), result2_(r2)
    {
    }

    // The tick count to report after this poll.
    int Poll()
    {
        EditProgressRecord record;
        // The signal is remembered in pending_, so a poll that fails to get the lock tries again
        // next time, whether or not the event still tests as set.
        if (channel_.GetWriteEvent().Test())
            pending_ = true;
        if (pending_ && ReadRecord(channel_, record, pending_))
            Take(record);
        // Without a percentage the bar creeps by one unit per poll, so a step needs at least 100
        // polls of 110 ms, or 11 seconds, to fill.
        if (!percentKnown_)
            ++ticks_;
        return ticks_;
    }

private:
    void Take(const EditProgressRecord& record)
    {
        int current = record.index;
        const bool final = record.IsFinal();
        if (final) {
            // The child waits for the read event and ends right after it:
            // the result blocks must be open before, or they vanish with it.
            OpenResult(result1_);
            OpenResult(result2_);
            channel_.GetReadEvent().Set();
            // Moves on to the last step whatever index the record carries, so that the loop below
            // closes the steps before it.
            current = record.count - 1;
        }
        if (current == stepsDone_) {
            if (!textShown_) {
                progress_.SetMessage(GetMorlapStepText(record.word));
                textShown_ = true;
            }
        } else {
            // Short commands can pass between two polls. Going from step 0 to index 3 closes three
            // steps and opens three, which leaves exactly one open for the runner to end.
            while (stepsDone_ < current) {
                progress_.EndStep();
                progress_.BeginStep(100);
                ++stepsDone_;
            }
            if (!final) {
                ticks_ = 0;
                progress_.SetMessage(GetMorlapStepText(record.word));
            }
            // The percentage belonged to the previous step; until the new one reports its own, the
            // ticks are counted again.
            percentKnown_ = false;
        }
        // A negative value means the record has no percentage, and the count goes on.
        if (record.percent >= 0) {
            ticks_ = record.percent;
            percentKnown_ = true;
        }
    }

    IRunProgress& progress_;
    CSharedMemory& channel_;
    ResultBlock& result1_;
    ResultBlock& result2_;
    int stepsDone_ = 0;
    int ticks_ = 0;
    bool percentKnown_ = false;
    bool textShown_ = false;
    bool pending_ = false;
};

} // namespace

ChildCommand ChildCommand::Split(std::string commandLine)
{
    ChildCommand command;
    // The split has to come first, because the next line moves the string away.
    command.argv = platform::SplitCommandLine(commandLine);
    command.commandLine = std::move(commandLine);
    return command;
}

std::string GetMorlapStepText(const std::string& name)
{
    UINT text = kUnknownStepText;
    // The first match wins, and a name not in the table keeps the unknown-step text. "Reverse"
    // gives text 69 followed by text 77 in parentheses.
    for (const StepTextEntry& entry : kStepTexts) {
        if (name == entry.name) {
            text = entry.text;
            break;
        }
    }
    return GenericUtility::LoadResourceString(kRunningText) + " (" + GenericUtility::LoadResourceString(text) + ")";
}

ChildRunOutcome RunMorlapProcess(const ChildCommand& command, bool console, IRunProgress& progress,
                                 CSharedMemory* channel, InputBlocks* inputs, ResultBlock result1, ResultBlock result2)
{
    ChildRunOutcome outcome;
    // A signal left from an earlier run would let the child end before its result blocks are
    // opened.
    if (channel)
        channel->GetReadEvent().Reset();
    const std::unique_ptr<platform::Process> process = StartChild(command, console);
    if (!process)
        return outcome;
    outcome.started = true;
    progress.BeginStep(100);

    // Without a mapped channel there are no records to follow: progress is just the number of
    // polls, and the inputs are kept until the child has ended.
    const bool follow = channel && channel->GetData();
    std::unique_ptr<EditRecordFollower> follower;
    if (follow)
        follower = std::make_unique<EditRecordFollower>(progress, *channel, result1, result2);
    int ticks = 0;
    while (process->Wait(kChildPollMs) == WAIT_TIMEOUT) {
        if (follow) {
            // The last input is read last: once it is, all of them are.
            if (inputs && !inputs->empty() && inputs->back()->GetReadEvent().Test())
                inputs->clear();
            ticks = follower->Poll();
        } else {
            ++ticks;
        }
        ReportTicks(progress, ticks, outcome.stopped, *process);
    }
    if (!outcome.stopped)
        progress.EndStep();
    // Covers the runs in which the inputs were not released in the loop, such as a child killed
    // before it had read them.
    ReleaseInputs(inputs);
    outcome.exitCode = ExitCodeOf(*process);
    RemoveResultNames(result1);
    RemoveResultNames(result2);
    return outcome;
}

ChildRunOutcome RunConverterProcess(const ChildCommand& command, bool console, IRunProgress& progress,
                                    CSharedMemory& channel, ResultBlock result)
{
    ChildRunOutcome outcome;
    channel.GetReadEvent().Reset();
    const std::unique_ptr<platform::Process> process = StartChild(command, console);
    if (!process)
        return outcome;
    outcome.started = true;
    progress.BeginStep(100);
    int percent = 0;
    bool pending = false;
    // Simpler than the command processor's loop: there is one step for the whole run, and percent
    // keeps its last value through polls that bring no record.
    while (process->Wait(kChildPollMs) == WAIT_TIMEOUT) {
        ConvertProgressRecord record;
        if (channel.GetWriteEvent().Test())
            pending = true;
        if (pending && ReadRecord(channel, record, pending)) {
            if (record.done != 0) {
                // The result must be opened before the event is set, for the same reason as in
                // EditRecordFollower.
                OpenResult(result);
                channel.GetReadEvent().Set();
            }
            percent = record.percent;
        }
        // A negative percentage is shown as 0, since this loop has no tick count to fall back on.
        ReportTicks(progress, std::max(percent, 0), outcome.stopped, *process);
    }
    if (!outcome.stopped)
        progress.EndStep();
    outcome.exitCode = ExitCodeOf(*process);
    RemoveResultNames(result);
    return outcome;
}

} // namespace Utils
