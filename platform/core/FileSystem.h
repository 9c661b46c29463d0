// Folders and what is in them: status without following links, listing,
// making and deleting folders, and the user's cache folder. Paths are UTF-8
// with "/" separators.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Unknown: it could not be examined (no search right on the way, say).
enum class FileKind { Missing, File, Folder, Link, Other, Unknown };

struct FileStatus {
    FileKind kind = FileKind::Missing;
    // Owned by the user this process runs as (its real user id).
    bool ownedByUser = false;
};

// The longest name of one entry of a folder, in bytes (NAME_MAX of the
// Linux file systems).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// What is at `path` itself: a symbolic link is reported as a link, never
// followed.
FileStatus GetLinkStatus(const std::string& path);
// Whether the system refuses `path` as a name: a part of it longer than its
// file system takes, or the whole longer than a path may be. No file can be
// there, and none can be made.
bool IsNameTooLong(const std::string& path);
// A real folder (not a link to one) owned by this user.
bool IsOwnFolder(const std::string& path);
// Whether `path` leads to anything, links followed: a dangling link, or a
// path that cannot be examined, leads nowhere.
bool FileExists(const std::string& path);

struct FolderEntry {
    std::string name;
    FileStatus status; // as GetLinkStatus
};
// The entries of a folder, without "." and ".."; empty when it cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// Removes a file (not a folder); false when it could not be removed.
bool RemoveFile(const std::string& path);

// Whether this user may write into `path` (a file or a folder).
bool MayWrite(const std::string& path);

enum class MakeFolderResult { Made, Exists, Failed };
// Makes one folder with `mode` (less the umask); its parent must exist.
MakeFolderResult MakeFolder(const std::string& path, unsigned mode = 0700);
// Makes the folder and its missing parents, private to the user; true when
// a folder (or a link to one) is there afterwards.
bool MakeFolders(const std::string& path);

enum class MoveFileResult { Moved, TargetExists, Failed };
// Renames `from` to `to` without ever replacing an existing `to` (plain
// rename replaces its target). Uses renameat2 with RENAME_NOREPLACE; where the
// file system refuses that flag, a hard link plus unlinking the source, which
// fails just as atomically on an existing target.
MoveFileResult MoveFileNoReplace(const std::string& from, const std::string& to);

namespace detail {
// The fallback of MoveFileNoReplace on its own, so that it can be tested on
// file systems that accept the flag.
MoveFileResult MoveFileByLink(const std::string& from, const std::string& to);
} // namespace detail

// Deletes the folder (trailing "/" ignored) and everything in it, never
// following a symbolic link: a link is removed, not what it points to. A
// path that is no folder is deleted as a file; "/" never. Best effort, silent.
void DeleteDirectoryTree(std::string_view path);

// The user's cache folder by the XDG rules: $XDG_CACHE_HOME, else
// $HOME/.cache; relative values are ignored. Empty when neither is usable.
// No trailing "/".
std::string GetCacheFolder();
// The user's configuration folder likewise: $XDG_CONFIG_HOME, else
// $HOME/.config.
std::string GetConfigFolder();

} // namespace platform
