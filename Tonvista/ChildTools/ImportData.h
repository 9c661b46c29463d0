// What the imports need of the main window's data list.
#pragma once

#include "common/GenericUtility/ProgressListener.h"
#include "common/Utils/SharedMemory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Utils {

class IImportData {
public:
    virtual ~IImportData() = default;
    // Loads a sound as a new unsaved data item: from `block` when given,
    // else from the file `name`. The new item's index, 0 on failure.
    virtual std::uint64_t LoadWaveIntoList(const std::string& name, const std::string& dataName, bool select,
                                           CSharedMemory* block) = 0;
    // As LoadWaveIntoList; a file is read reporting to `listener`, whose
    // cancel stops the read and adds nothing.
    virtual std::uint64_t LoadWaveWithProgress(const std::string& name, const std::string& dataName, bool select,
                                               CSharedMemory* block, GenericUtility::CProgressListener* /*listener*/)
    {
        return LoadWaveIntoList(name, dataName, select, block);
    }
    virtual void SelectItem(std::uint64_t index) = 0;
    // Puts a path at the front of the recent-file list.
    virtual void AddRecentFile(const std::string& path) = 0;
    // Writes the list out and refreshes its menu.
    virtual void SaveRecentFiles() = 0;
};

struct ImportReport {
    // Empty when nothing is to be said.
    std::string message;
    std::uint64_t itemsLoaded = 0;
};

// The file name of a path without folder and extension.
std::string BareFileName(const std::string& path);

// Takes the paths that are no regular file (a FIFO, a device, a folder) out
// of the list, before a child would wait on them or read them without end;
// the WAV open refuses them too. Gives them one per line, each after a
// line feed, as the message of files that cannot be opened lists them.
std::string TakeSpecialFiles(std::vector<std::string>& paths);
// The message of the files that cannot be opened, listed as above.
std::string OpenFailedMessage(const std::string& failed);

} // namespace Utils
