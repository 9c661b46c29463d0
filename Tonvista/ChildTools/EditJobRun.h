// The whole Morlap run of a job: inputs written into shared memory, the
// equaliser file, the run, the results loaded as new data items, and the
// message that reports a failure. The data list is reached through a small
// interface so that the run needs no window.
#pragma once

#include "ChildTools/ChildRunner.h"
#include "ChildTools/MorlapJob.h"
#include "common/Utils/PcmBlock.h"

#include <cstdint>
#include <string>

namespace Utils {

struct ByteSegment {
    const unsigned char* bytes = nullptr;
    std::uint64_t size = 0;
};

class IEditJobData {
public:
    virtual ~IEditJobData() = default;
    // Makes item `dataIndex` current and gives its tab name, its format and
    // its shown range as up to two segments in time order; false when the
    // item is missing.
    virtual bool SelectInput(std::uint64_t dataIndex, std::string& tabName, PcmBlockHeader& header, ByteSegment& first,
                             ByteSegment& second) = 0;
    // Loads a result as a new data item: from `block` when given, else from
    // the file `resultName`. The new item's index, 0 on failure.
    virtual std::uint64_t LoadWaveIntoList(const std::string& resultName, const std::string& dataName, bool select,
                                           CSharedMemory* block) = 0;
    // As LoadWaveIntoList; a file is read reporting to `listener`, whose
    // cancel stops the read and adds nothing.
    virtual std::uint64_t LoadWaveWithProgress(const std::string& name, const std::string& dataName, bool select,
                                               CSharedMemory* block, GenericUtility::CProgressListener* /*listener*/)
    {
        return LoadWaveIntoList(name, dataName, select, block);
    }
    // Makes the item shown on screen current again. SelectInput moves the
    // current item, which Save As and the other commands work on: the run
    // calls this when it ends, whatever its outcome.
    virtual void RestoreShownItem() {}
};

struct EditJobReport {
    ToolRunResult result = ToolRunResult::NotStarted;
    DWORD exitCode = kChildKilledExitCode;
    // The message box text; empty when nothing is to be said.
    std::string message;
};

// The progress window's step count for the job: one per command with a
// progress channel, else 2.
std::int64_t EditJobStepCount(const CMorlapJob& job);

// The listing after message 45: the arguments from the first command (or
// from 1 when Morlap failed at an option), the failing one marked ">>>   ".
std::string FormatCommandListing(const CMorlapJob& job, DWORD exitCode);

// Runs the job; the caller has started the progress window with
// EditJobStepCount steps and shows the report's message when it has one.
// `dataName2` empty: the job has one result.
EditJobReport RunEditJob(CMorlapJob& job, IEditJobData& data, IRunProgress& progress, bool console,
                         const std::string& dataName1, const std::string& dataName2 = {});

} // namespace Utils
