/*
 * Converts MP3 files one after another with a child process and loads each result as a data item.
 * ImportMp3Files creates one progress channel for the whole batch; for each path it builds a
 * command, runs it and loads the output block, then sorts the outcome into loaded, failed or
 * cancelled. Channel and block names carry the process id, so the command and the loader arrive at
 * the same name independently. CMp3ImportQueue keeps batches from overlapping, which matters
 * because those names are the same for every import of this process.
 */
#include "ChildTools/Mp3Import.h"

#include "ChildTools/PathList.h"
#include "ChildTools/ToolFile.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/Utils/ProgressChannel.h"
#include "platform/core/System.h"

namespace Utils {

namespace {

enum : UINT { kMp3ConvertFailed = 40, kImportFailed = 41, kLoadingText = 125, kConvertingText = 126 };

std::string Text(UINT id) { return GenericUtility::LoadResourceString(id); }

unsigned long Pid() { return static_cast<unsigned long>(platform::GetCurrentProcessId()); }

// One file: run Quillet, then load its block.
ToolRunResult ConvertAndLoad(const ChildCommand& command, bool console, IRunProgress& progress, CSharedMemory& channel,
                             const std::string& dataName, IImportData& data, std::uint64_t& index)
{
    // Declared ahead of the run because the runner and then the loader both get its address; it
    // has to outlive both calls.
    CSharedMemory block;
    const ChildRunOutcome outcome =
        RunConverterProcess(command, console, progress, channel, {&block, Mp3OutputBlockName()});
    if (!outcome.started)
        return ToolRunResult::NotStarted;
    // Tested before the exit code, so that a run the user stopped is not reported as a converter
    // failure.
    if (outcome.stopped)
        return ToolRunResult::Cancelled;
    if (outcome.exitCode != 0)
        return ToolRunResult::ToolFailed;
    progress.SetMessage(Text(kLoadingText) + dataName);
    index = data.LoadWaveIntoList(Mp3OutputBlockName(), dataName, false, &block);
    // Index 0 means nothing was loaded. The progress state then tells a cancel during loading from
    // a real load failure.
    if (index != 0)
        return ToolRunResult::Succeeded;
    return progress.IsCancelled() ? ToolRunResult::Cancelled : ToolRunResult::LoadFailed;
}

} // namespace

std::string BareFileName(const std::string& path)
{
    GenericUtility::CSplitPath split(path);
    return split.name;
}

std::string Mp3ChannelName()
{
    // Built on the first call and kept, as the process id does not change. Process id 4660 gives
    // the root followed by 1234, since %lX prints hexadecimal.
    static const std::string name = GenericUtility::Format("%s%lX", kMp3ChannelRoot, Pid());
    return name;
}

std::string Mp3OutputBlockName() { return MakeWorkFileName(".wav", false); }

ChildCommand MakeQuilletCommand(const std::string& toolPath, bool verbose, const std::string& mp3Path)
{
    ChildCommand command;
    const std::string channelOption = "-P" + Mp3ChannelName();
    command.commandLine = "\"" + toolPath + "\" " + (verbose ? "-V" : "") + " " + channelOption + " \"" + mp3Path +
                          "\" \"" + Mp3OutputBlockName() + "\"";
    command.argv.push_back(toolPath);
    // Without verbose output the option is left out here altogether; an empty element would reach
    // the child as an argument of its own.
    if (verbose)
        command.argv.push_back("-V");
    command.argv.push_back(channelOption);
    command.argv.push_back(mp3Path);
    command.argv.push_back(Mp3OutputBlockName());
    return command;
}

ImportReport ImportMp3Files(const std::vector<std::string>& paths, const Mp3ImportSettings& settings, IImportData& data,
                            IRunProgress& progress)
{
    ImportReport report;
    if (paths.empty())
        return report;
    CSharedMemory channel;
    // Taken by a running import of this process: the queue prevents that,
    // so this is only a channel the system cannot make.
    if (!ProgressChannel::Create(channel, GenericUtility::Utf8ToWide(Mp3ChannelName()).c_str()))
        return report;
    std::string failed;
    // Holds the outcome of the latest file. With a single path that is the outcome of the whole
    // import, which the message below relies on.
    ToolRunResult last = ToolRunResult::Succeeded;
    std::uint64_t lastIndex = 0;
    for (const std::string& path : paths) {
        const std::string name = BareFileName(path);
        progress.SetMessage(Text(kConvertingText) + name);
        std::uint64_t index = 0;
        last = ConvertAndLoad(MakeQuilletCommand(settings.toolPath, settings.console, path), settings.console, progress,
                              channel, "<" + name + ">", data, index);
        if (last == ToolRunResult::Succeeded) {
            lastIndex = index;
            ++report.itemsLoaded;
            data.AddRecentFile(path);
        } else if (last == ToolRunResult::Cancelled) {
            // Leaves the loop but not the function: the selection, the recent-file list and the
            // report of earlier failures are still handled.
            break;
        } else {
            failed += "\n" + path;
        }
    }
    // Selects once, after the loop, the last item that loaded. The value stays 0 when none did,
    // and the selection is left alone.
    if (lastIndex != 0)
        data.SelectItem(lastIndex);
    data.SaveRecentFiles();
    if (!failed.empty()) {
        // A single file gets the text for its own kind of failure; several share one caption with
        // the failed paths below it. Each path in the list starts with a line feed, so the extra
        // one here leaves a blank line above the first.
        if (paths.size() == 1)
            report.message = last == ToolRunResult::ToolFailed ? Text(kMp3ConvertFailed) + "\n" + failed
                                                               : ToolRunErrorText(last, settings.toolPath);
        else
            report.message =
                GenericUtility::FormatResourceString(kImportFailed, settings.caption.c_str()) + "\n" + failed;
    }
    return report;
}

void CMp3ImportQueue::Import(std::vector<std::string> paths)
{
    if (paths.empty())
        return;
    pending_.push_back(std::move(paths));
    // A call made from inside the runner ends here; the loop of the outer call picks up the batch
    // just queued.
    if (running_)
        return;
    // Clears the flag in its destructor, so that an exception from the runner does not leave the
    // queue marked as running.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(running_);
    while (!pending_.empty()) {
        // The batch is moved out and removed before it runs, because the runner may re-enter
        // Import and append to the queue.
        const std::vector<std::string> next = std::move(pending_.front());
        pending_.pop_front();
        runner_(next);
    }
}

} // namespace Utils
