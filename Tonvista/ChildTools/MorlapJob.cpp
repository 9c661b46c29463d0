/*
 * Builds the argument list for one Morlap run and the names of the blocks and files it uses, all
 * derived from one name per process. Begin starts the list, the Add methods append commands in
 * call order, and GetCommandLine joins them. Begin also tries to open the progress memory, whose
 * state decides the output words and names, so it must come before AddOutput.
 */
#include "ChildTools/MorlapJob.h"

#include "ChildTools/PathList.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/Utils/ProgressChannel.h"

namespace {

// Formatted once per process, as the names never change while it runs.
const std::string& ProgressName()
{
    static const std::string name = Utils::MakeWorkFileName(nullptr, false);
    return name;
}

const std::string& ProgressOption()
{
    static const std::string option = "-Progress" + ProgressName();
    return option;
}

const std::string& EqualizerFileName()
{
    static const std::string name = ProgressName() + ".csv";
    return name;
}

// A command naming a file or block: the whole argument quoted, the name in
// escaped quotes, as Morlap's argument splitting expects.
std::string QuotedCommand(const char* word, const std::string& name)
{
    // The word Write with the name a.wav becomes "Write \"a.wav\"", outer quotes and backslashes
    // included.
    return "\"" + std::string(word) + " \\\"" + name + "\\\"\"";
}

} // namespace

CMorlapJob::~CMorlapJob() { progressMemory.Close(); }

// The folders, verbose and the progress memory are left alone and carry over to the next job.
void CMorlapJob::Reset()
{
    inputs.clear();
    arguments.clear();
    commandLine.clear();
    optionCount = 0;
    equalizerFilter.reset();
}

void CMorlapJob::Begin(const std::vector<std::string>& options)
{
    // This also drops the equaliser filter and the inputs, so both have to be set after Begin.
    Reset();
    arguments.push_back("\"" + GetToolPath() + "\"");
    arguments.insert(arguments.end(), options.begin(), options.end());
    optionCount = options.size();
    if (!IsProgressMemoryOpen())
        Utils::ProgressChannel::Create(progressMemory, GenericUtility::Utf8ToWide(ProgressName()).c_str());
    if (IsProgressMemoryOpen()) {
        // The memory is reused between jobs and may still hold a value from the last run.
        progressMemory.GetData()[0] = 0;
        arguments.push_back(ProgressOption());
        // Must rise with each option added, or the command count and the failure listing would be
        // off by one.
        ++optionCount;
    }
    if (verbose) {
        arguments.push_back("-Verbose");
        ++optionCount;
    }
}

void CMorlapJob::AddInput(std::uint64_t dataIndex)
{
    inputs.push_back(dataIndex);
    arguments.push_back(QuotedCommand("Deserialize", GetInputName(dataIndex)));
}

void CMorlapJob::AddCommand(const std::string& text) { arguments.push_back(text); }

void CMorlapJob::AddOutput(unsigned k, bool raw)
{
    const bool memory = IsProgressMemoryOpen();
    // GetOutputName makes the same test, so a block word gets a bare name and a file word gets a
    // path in the work folder.
    const char* word = memory ? (raw ? "SerializeRaw" : "Serialize") : (raw ? "WriteRaw" : "Write");
    arguments.push_back(QuotedCommand(word, GetOutputName(k)));
}

std::string CMorlapJob::GetInputName(std::uint64_t dataIndex)
{
    return GenericUtility::Format("%s_i%lu.wav", ProgressName().c_str(),
                                  static_cast<unsigned long>(static_cast<std::uint32_t>(dataIndex)));
}

std::string CMorlapJob::GetOutputName(unsigned k) const
{
    std::string name = GenericUtility::Format("%s_o%lu.wav", ProgressName().c_str(), static_cast<unsigned long>(k));
    return IsProgressMemoryOpen() ? name : workFolder + name;
}

std::string CMorlapJob::GetEqualizerCsvPath() const { return workFolder + EqualizerFileName(); }

std::string CMorlapJob::GetProgressMemoryName() { return ProgressName(); }

std::string CMorlapJob::GetToolPath() const { return toolFolder + "Morlap"; }

const std::string& CMorlapJob::GetCommandLine()
{
    // An argument added after the first call would not show up, so the list must be complete by
    // then.
    if (commandLine.empty() && !arguments.empty()) {
        commandLine = arguments[0];
        for (std::size_t i = 1; i < arguments.size(); ++i)
            commandLine += " " + arguments[i];
    }
    return commandLine;
}

CMorlapJob::Refusal CMorlapJob::Check() const
{
    // The extra one is the tool path at index 0: 255 entries pass, 256 are refused.
    if (arguments.size() > kMaxArguments + 1)
        return Refusal::TooManyArguments;
    if (workFolder.find('"') != std::string::npos || toolFolder.find('"') != std::string::npos)
        return Refusal::QuoteInFolder;
    return Refusal::None;
}

std::size_t CMorlapJob::GetCommandCount() const
{
    // The comparison keeps the unsigned subtraction from wrapping on an empty list. Six entries
    // with 2 options give 3 commands.
    return arguments.size() > optionCount + 1 ? arguments.size() - optionCount - 1 : 0;
}
