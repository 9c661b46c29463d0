// One command list for the Morlap child program and what is needed to run
// it: the folders, the inputs that go into shared memory, the arguments, the
// cached command line, the equaliser filter and the progress channel. The
// main window holds one for its whole life; the tool dialogs fill it and the
// runner runs it.
#pragma once

#include "common/DSP/FrequencyFilter.h"
#include "common/Utils/SharedMemory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMorlapJob {
public:
    // Morlap's exit code names the failing argument and has 8 bits; 255 is
    // its usage failure. A longer list could fail at an index that reads as
    // another argument or as success.
    static constexpr std::size_t kMaxArguments = 254;

    // Why a job cannot run; the runner shows the text of the kind.
    enum class Refusal {
        None = 0,
        TooManyArguments = 1,
        QuoteInFolder = 2, // a quote would end Morlap's quoted name early
    };

    CMorlapJob() = default;
    CMorlapJob(const CMorlapJob&) = delete;
    CMorlapJob& operator=(const CMorlapJob&) = delete;
    ~CMorlapJob();

    void Reset();
    void Begin(const std::vector<std::string>& options);
    void AddInput(std::uint64_t dataIndex);
    // One complete argument, quote marks included.
    void AddCommand(const std::string& text);
    void AddOutput(unsigned k, bool raw);

    static std::string GetInputName(std::uint64_t dataIndex);
    std::string GetOutputName(unsigned k) const;
    std::string GetFirstOutputName() const { return GetOutputName(1); }
    std::string GetSecondOutputName() const { return GetOutputName(2); }
    std::string GetEqualizerCsvPath() const;
    static std::string GetProgressMemoryName();
    std::string GetToolPath() const;

    // The arguments joined by single blanks; built once and kept until Reset.
    const std::string& GetCommandLine();
    Refusal Check() const;

    bool IsProgressMemoryOpen() const { return progressMemory.GetData() != nullptr; }
    // Files go through the work folder: the equaliser's curve, and the
    // results when there is no shared memory for them.
    bool UsesWorkFolder() const { return equalizerFilter || !IsProgressMemoryOpen(); }
    // The number of commands: arguments after the options.
    std::size_t GetCommandCount() const;

    bool verbose = false;
    std::string toolFolder; // ends in "/"
    std::string workFolder; // ends in "/"
    std::vector<std::uint64_t> inputs;
    std::vector<std::string> arguments;
    std::string commandLine;
    std::uint64_t optionCount = 0;
    std::unique_ptr<DSP::CFrequencyFilter> equalizerFilter;
    Utils::CSharedMemory progressMemory;
};
