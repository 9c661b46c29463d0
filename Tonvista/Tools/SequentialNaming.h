// Names of the takes of a sequential recording, and moving a file that is
// already at a take's name out of the way.
#pragma once

#include <cstdint>
#include <string>

namespace Dialog {

// folder (with its trailing "/") + prefix + "_" + the number with at least
// four digits + ".wav".
std::string SequentialFileName(const std::string& folder, const std::string& prefix, std::uint64_t number);

// "<name>_bak<i>.<ext>" beside path: the suffix goes before the extension.
std::string BackupFileName(const std::string& path, int i);

enum class BackupResult {
    NoFile,      // nothing at the path, or nothing the user can see there
    MovedAside,  // the file now has a backup name
    NoFreeName,  // every backup name up to the limit is taken
    Failed,      // the file could not be moved (rights, say)
    NameTooLong, // the system refuses the path as a name: no file can be made there
};

constexpr int kMaxBackupNumber = 10000;

// Moves a file at path to the first free backup name (_bak1, _bak2, ...),
// never replacing an existing file; backupPath receives the name used.
BackupResult MoveAsideExisting(const std::string& path, std::string* backupPath = nullptr,
                               int maxNumber = kMaxBackupNumber);

} // namespace Dialog
