/*
 * Carries one job from its check to its final message. RunEditJob sets the order: refuse, prepare
 * the work folder, write the inputs and the curve, run and load through RunAndLoad, clean up, then
 * choose the text. The input blocks belong to RunEditJob and are lent to the runner, so they exist
 * while the child starts. Whether the job's progress memory is open decides how results come back:
 * in shared blocks, or as files in the work folder.
 */
#include "ChildTools/EditJobRun.h"

#include "ChildTools/ToolFile.h"
#include "ChildTools/WorkFiles.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/FileSystem.h"

#include <cstdio>

namespace Utils {

namespace {

enum : UINT {
    kLoadResultFailed = 3,
    kWriteFailed = 42,
    kCheckPageFile = 43,
    kCommandFailed = 45,
    kRunningText = 69,
    kLoadingText = 125,
    kSavingText = 164,
    kQuoteInFolder = 900,
    kTooManyArguments = 901,
};

std::string Text(UINT id) { return GenericUtility::LoadResourceString(id); }

// Writes every input into its block; false with the failing tab name. A
// range whose block length "8 + segments" passes 32 bits is refused here,
// before it could wrap.
bool WriteInputs(CMorlapJob& job, IEditJobData& data, IRunProgress& progress, InputBlocks& blocks,
                 std::string& failedName)
{
    // The block name is made from the item index by the same function AddInput used for the
    // command, so the child finds each block under the name in its arguments.
    for (const std::uint64_t n : job.inputs) {
        std::string tabName;
        PcmBlockHeader header{};
        ByteSegment first, second;
        if (!data.SelectInput(n, tabName, header, first, second)) {
            failedName = tabName;
            return false;
        }
        progress.SetMessage(Text(kSavingText) + tabName);
        auto block = std::make_shared<CSharedMemory>();
        // Kept in the caller's list so that the block outlives this function. It is added before
        // Create, so a block that fails is released with the rest.
        blocks.push_back(block);
        if (!PcmBlock::Create(*block, GenericUtility::Utf8ToWide(CMorlapJob::GetInputName(n)).c_str(), header,
                              first.bytes, first.size, second.bytes, second.size)) {
            failedName = tabName;
            return false;
        }
    }
    return true;
}

// The equaliser curve as Morlap's filter data file; the points the filter
// adds itself when it builds its response are left out.
bool WriteEqualizerFile(const CMorlapJob& job, std::string& failedName)
{
    // A job without a filter counts as written, since there is nothing that could fail.
    if (!job.equalizerFilter)
        return true;
    const std::string path = job.GetEqualizerCsvPath();
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    if (!file) {
        failedName = path;
        return false;
    }
    bool ok = true;
    for (const auto& point : job.equalizerFilter->GetPoints()) {
        if (point.kind == DSP::CFrequencyFilter::Transition)
            continue;
        // A point at 1000 with gain -3.5 that is not flat gives the line "1000, -3.5, 0".
        const std::string line =
            GenericUtility::Format("%.6g, %.6g, %d\n", point.frequency, point.gain, point.flat ? 1 : 0);
        // After the first failed write the short circuit skips further writes, while the loop
        // still runs on to the close.
        ok = ok && std::fputs(line.c_str(), file) >= 0;
    }
    // The close stands first so that it happens even after a failed write. Its result counts too,
    // because buffered text may reach a full disk only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        failedName = path;
    return ok;
}

ToolRunResult RunAndLoad(CMorlapJob& job, IEditJobData& data, IRunProgress& progress, bool console, InputBlocks& inputs,
                         const std::string& dataName1, const std::string& dataName2, DWORD& exitCode)
{
    // Read once, so that the result blocks, the loading and the file removal below all follow the
    // same route.
    const bool blocks = job.IsProgressMemoryOpen();
    CSharedMemory block1, block2;
    const std::string name1 = job.GetFirstOutputName();
    const std::string name2 = dataName2.empty() ? std::string() : job.GetSecondOutputName();
    ResultBlock result1, result2;
    if (blocks) {
        result1 = {&block1, name1};
        result2 = {name2.empty() ? nullptr : &block2, name2};
    }
    const ChildRunOutcome outcome = RunMorlapProcess(ChildCommand::Split(job.GetCommandLine()), console, progress,
                                                     blocks ? &job.progressMemory : nullptr, &inputs, result1, result2);
    exitCode = outcome.exitCode;
    ToolRunResult result = outcome.ToResult();
    // The child ran to its end but reported an error; its exit code then serves as the argument
    // index in FormatCommandListing.
    if (result == ToolRunResult::Succeeded && exitCode != 0)
        result = ToolRunResult::ToolFailed;
    if (result == ToolRunResult::Succeeded) {
        const std::string* names[] = {&name1, &name2};
        const std::string* dataNames[] = {&dataName1, &dataName2};
        CSharedMemory* loaded[] = {&block1, &block2};
        for (int k = 0; k < 2; ++k) {
            // After a cancel nothing more is loaded.
            if (names[k]->empty() || dataNames[k]->empty() || progress.IsCancelled())
                continue;
            progress.SetMessage(Text(kLoadingText) + *dataNames[k]);
            // The last result becomes the selected item: with two results that is the second, with
            // one it is the first.
            const bool select = k == 1 || dataName2.empty();
            // Index 0 means nothing was added. A failed first result does not stop the second from
            // being tried, but the first error is the one kept. A load that ends in a cancel is
            // reported as cancelled, not as failed.
            if (data.LoadWaveWithProgress(*names[k], *dataNames[k], select, blocks ? loaded[k] : nullptr, &progress) ==
                    0 &&
                result == ToolRunResult::Succeeded)
                result = progress.IsCancelled() ? ToolRunResult::Cancelled : ToolRunResult::LoadFailed;
        }
    }
    // On the file route the result files are removed whatever the outcome, also when the tool
    // failed or the load was cancelled.
    if (!blocks) {
        platform::RemoveFile(name1);
        if (!name2.empty())
            platform::RemoveFile(name2);
    }
    return result;
}

std::string RefusalMessage(CMorlapJob::Refusal refusal, const CMorlapJob& job)
{
    if (refusal == CMorlapJob::Refusal::TooManyArguments)
        return GenericUtility::FormatResourceString(kTooManyArguments,
                                                    static_cast<unsigned>(CMorlapJob::kMaxArguments));
    return GenericUtility::FormatResourceString(kQuoteInFolder, job.workFolder.c_str());
}

} // namespace

std::int64_t EditJobStepCount(const CMorlapJob& job)
{
    return job.IsProgressMemoryOpen() ? static_cast<std::int64_t>(job.GetCommandCount()) : 2;
}

std::string FormatCommandListing(const CMorlapJob& job, DWORD exitCode)
{
    // Index 0 is the tool path and the options follow it. With 2 options and 3 commands the first
    // command is at 3: exit code 4 lists 3 to 5 and marks 4, while exit code 2 lists from 1 and
    // marks 2. A code past the end, such as 255, marks nothing.
    const std::uint64_t firstCommand = job.optionCount + 1;
    const std::uint64_t start = exitCode >= firstCommand ? firstCommand : 1;
    std::string listing;
    for (std::uint64_t i = start; i < job.arguments.size(); ++i)
        listing += (i == exitCode ? ">>>   " : "      ") + job.arguments[i] + "\n";
    return listing;
}

EditJobReport RunEditJob(CMorlapJob& job, IEditJobData& data, IRunProgress& progress, bool console,
                         const std::string& dataName1, const std::string& dataName2)
{
    EditJobReport report;
    // Checked before anything is written; a refused job returns with its result still NotStarted.
    const CMorlapJob::Refusal refusal = job.Check();
    if (refusal != CMorlapJob::Refusal::None) {
        report.message = RefusalMessage(refusal, job);
        return report;
    }
    if (job.UsesWorkFolder()) {
        report.message = PrepareWorkFolder(job.workFolder);
        if (!report.message.empty())
            return report;
    }
    InputBlocks inputs;
    std::string failedName;
    bool written = WriteInputs(job, data, progress, inputs, failedName);
    // The curve is not attempted once an input has failed, so failedName keeps the tab name of
    // that input.
    written = written && WriteEqualizerFile(job, failedName);
    if (written) {
        progress.SetMessage(Text(kRunningText));
        report.result = RunAndLoad(job, data, progress, console, inputs, dataName1, dataName2, report.exitCode);
    }
    // Reached after success and failure alike. The early returns above come before SelectInput has
    // moved the current item, so they have nothing to restore.
    platform::RemoveFile(job.GetEqualizerCsvPath());
    inputs.clear();
    data.RestoreShownItem();

    // Tested first, because without a run the result is still NotStarted and would hide which
    // input or file failed.
    if (!written)
        report.message =
            GenericUtility::FormatResourceString(kWriteFailed, failedName.c_str()) + "\n\n" + Text(kCheckPageFile);
    else if (report.result == ToolRunResult::ToolFailed)
        report.message = Text(kCommandFailed) + "\n\n" + FormatCommandListing(job, report.exitCode);
    else
        report.message = ToolRunErrorText(report.result, job.GetToolPath());
    return report;
}

} // namespace Utils
