/*
 * Builds the numbered file name of a take and clears the way for it by renaming what already lies
 * there. The two name functions only put strings together; MoveAsideExisting asks the file system
 * and tries the backup names in rising order.
 */
#include "Tools/SequentialNaming.h"

#include "platform/core/FileSystem.h"

#include <cinttypes>
#include <cstdio>

namespace Dialog {

std::string SequentialFileName(const std::string& folder, const std::string& prefix, std::uint64_t number)
{
    char digits[32];
    // Four digits are a minimum, not a limit: 7 gives "0007" and 12345 stays "12345".
    std::snprintf(digits, sizeof digits, "%04" PRIu64, number);
    return folder + prefix + "_" + digits + ".wav";
}

std::string BackupFileName(const std::string& path, int i)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot in a folder name is no extension: "/a.b/take" becomes "/a.b/take_bak1", while
    // "/a.b/take.wav" becomes "/a.b/take_bak1.wav".
    if (dot == std::string::npos || dot < nameStart)
        dot = path.size();
    return path.substr(0, dot) + "_bak" + std::to_string(i) + path.substr(dot);
}

BackupResult MoveAsideExisting(const std::string& path, std::string* backupPath, int maxNumber)
{
    const platform::FileKind kind = platform::GetLinkStatus(path).kind;
    if (kind == platform::FileKind::Missing)
        return BackupResult::NoFile;
    if (kind == platform::FileKind::Unknown) {
        if (platform::IsNameTooLong(path))
            return BackupResult::NameTooLong;
        // A folder the user may not search, or a file on the way: no file
        // can be seen there to keep, and the take's write says why it fails.
        return BackupResult::NoFile;
    }
    for (int i = 1; i <= maxNumber; ++i) {
        const std::string backup = BackupFileName(path, i);
        // The move itself reports a taken name, so there is no gap between a check and the move in
        // which another program could create the file.
        switch (platform::MoveFileNoReplace(path, backup)) {
        case platform::MoveFileResult::Moved:
            if (backupPath)
                *backupPath = backup;
            return BackupResult::MovedAside;
        case platform::MoveFileResult::TargetExists:
            continue;
        case platform::MoveFileResult::Failed:
            return BackupResult::Failed;
        }
    }
    return BackupResult::NoFreeName;
}

} // namespace Dialog
