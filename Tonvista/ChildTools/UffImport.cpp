#include "ChildTools/UffImport.h"

#include "ChildTools/PathList.h"
#include "ChildTools/ToolFile.h"
#include "ChildTools/WorkFiles.h"
#include "common/GenericUtility/AppUtility.h"
#include "platform/core/FileSystem.h"

#include <algorithm>
#include <cstdlib>

namespace Utils {

namespace {

enum : UINT { kUffNoDataset = 17, kCommandFailed = 45, kLoadingText = 125 };

std::string FileOf(const std::string& base, unsigned n) { return base + "_" + std::to_string(n) + ".wav"; }

bool IsPosition(const std::string& digits)
{
    return !digits.empty() && digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), ::isdigit) &&
           (digits.size() == 1 || digits[0] != '0');
}

// Calls `found` with each name in the base's folder that is an output file
// "<name>_<n>.wav" (with its position) or, when `temporaries` is set, the
// temporary file ".<name>_<n>.wav.<8 characters>" of one being written
// (position -1).
template <class Found>
void ForEachOutput(const std::string& base, bool temporaries, Found found)
{
    const std::string::size_type slash = base.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : base.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? base : base.substr(slash + 1)) + "_";
    for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
        const std::string& name = entry.name;
        const bool temporary = temporaries && name.size() > 10 && name[0] == '.' && name[name.size() - 9] == '.';
        const std::string plain = temporary ? name.substr(1, name.size() - 10) : name;
        if (plain.size() <= prefix.size() + 4 || plain.compare(0, prefix.size(), prefix) != 0 ||
            plain.compare(plain.size() - 4, 4, ".wav") != 0)
            continue;
        const std::string digits = plain.substr(prefix.size(), plain.size() - prefix.size() - 4);
        if (IsPosition(digits))
            found(folder + name, temporary ? -1L : std::strtol(digits.c_str(), nullptr, 10));
    }
}

std::vector<unsigned> ListedPositions(const std::string& base)
{
    std::vector<unsigned> positions;
    ForEachOutput(base, false, [&](const std::string&, long n) { positions.push_back(static_cast<unsigned>(n)); });
    std::sort(positions.begin(), positions.end());
    return positions;
}

// After a run that did not end by itself: everything it wrote goes.
void RemoveAllOutputs(const std::string& base)
{
    ForEachOutput(base, true, [](const std::string& path, long) { platform::RemoveFile(path); });
}

// Dastrel ends alike for a file without a dataset it converts and for
// datasets it could not write: a work folder that takes no file is said as
// such rather than blamed on the file.
std::string NothingConvertedText(const std::string& workFolder)
{
    const std::string notWritable = CheckWorkFolderTakesFiles(workFolder);
    return notWritable.empty() ? GenericUtility::LoadResourceString(kUffNoDataset) : notWritable;
}

} // namespace

std::string UffOutputBase(const std::string& workFolder) { return workFolder + MakeWorkFileName(nullptr, false); }

ChildCommand MakeDastrelCommand(const std::string& toolPath, const std::string& uffPath, const std::string& base)
{
    ChildCommand command;
    command.commandLine = "\"" + toolPath + "\" \"" + uffPath + "\" \"" + base + "\"";
    command.argv = {toolPath, uffPath, base};
    return command;
}

std::vector<unsigned> DastrelOutputPositions(DWORD exitCode, const std::string& base)
{
    if (exitCode == kDastrelManyFiles)
        return ListedPositions(base);
    std::vector<unsigned> positions;
    if (exitCode < kDastrelManyFiles)
        for (unsigned n = 0; n < exitCode; ++n)
            positions.push_back(n);
    return positions;
}

ImportReport ImportUffFile(const std::string& uffPath, const std::string& toolPath, const std::string& workFolder,
                           bool console, IImportData& data, IRunProgress& progress)
{
    ImportReport report;
    // Dastrel could only fail to write, and the file would be blamed.
    report.message = PrepareWorkFolder(workFolder);
    if (!report.message.empty())
        return report;
    const std::string base = UffOutputBase(workFolder);
    const ChildRunOutcome outcome =
        RunMorlapProcess(MakeDastrelCommand(toolPath, uffPath, base), console, progress, nullptr, nullptr);
    ToolRunResult result = outcome.ToResult();
    std::vector<unsigned> positions;
    bool crashed = false;
    if (outcome.exitCode == kChildKilledExitCode) {
        // Cancelled or crashed: nothing Dastrel wrote may stay in the work
        // folder, half-written files included.
        RemoveAllOutputs(base);
        crashed = result == ToolRunResult::Succeeded;
        if (crashed)
            result = ToolRunResult::ToolFailed;
    } else if (result == ToolRunResult::Succeeded) {
        positions = DastrelOutputPositions(outcome.exitCode, base);
        if (positions.empty())
            result = ToolRunResult::ToolFailed;
    }
    if (result == ToolRunResult::Succeeded)
        progress.SetStepCount(static_cast<std::int64_t>(positions.size()) + 1);
    const std::string name = BareFileName(uffPath);
    for (const unsigned n : positions) {
        const std::string file = FileOf(base, n);
        if (result == ToolRunResult::Succeeded && !progress.IsCancelled()) {
            const std::string dataName = "<" + name + " " + std::to_string(n) + ">";
            progress.SetMessage(GenericUtility::LoadResourceString(kLoadingText) + dataName);
            if (data.LoadWaveWithProgress(file, dataName, true, nullptr, &progress) != 0)
                ++report.itemsLoaded;
        }
        platform::RemoveFile(file);
    }
    if (result == ToolRunResult::Succeeded && report.itemsLoaded == 0)
        result = progress.IsCancelled() ? ToolRunResult::Cancelled : ToolRunResult::LoadFailed;
    // A Dastrel ended by a signal says nothing about the file's datasets.
    if (crashed)
        report.message = GenericUtility::LoadResourceString(kCommandFailed);
    else if (result == ToolRunResult::ToolFailed)
        report.message = NothingConvertedText(workFolder);
    else
        report.message = ToolRunErrorText(result, toolPath);
    return report;
}

} // namespace Utils
