// Replacing a file as a whole: the new contents go to a temporary file in the
// target's folder (created exclusively, so no other process or planted link
// can share it), reach the disk, and are then renamed over the target. A
// reader sees the old file or the new one, never a part, and a crash leaves
// one complete file of the two.
//
// A symbolic link is followed, so the link stays and the file it points to is
// replaced; a link whose file is not there yet makes that file. An existing
// target keeps its mode; a new one gets the umask's.
// A target that is not a regular file is refused (renaming over a folder or a
// device would replace it rather than write into it), and so is one that may
// not be written: one this user has no write access to, and one with no write
// bit at all (read-only to everybody, the super-user included).
// A console program ended by SIGTERM, SIGINT, SIGHUP or SIGPIPE removes the
// temporary first (EndOnTerminationSignals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The streaming form, for writes too large to hold in memory.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile() { Discard(); }
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Starts replacing `path` (discarding an unfinished replacement first).
    // False, with nothing created, when the target may not be replaced or
    // no temporary file can be made beside it.
    bool Begin(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // After a Begin that failed: the folder refused the temporary file
    // (no right to make files there).
    bool FolderRefused() const { return folderRefused_; }
    // After a Commit that failed: the folder refused the rename (a sticky
    // folder keeps another user's file from being replaced).
    bool RenameRefused() const { return renameRefused_; }

    // Appends. The disk writes of every few MiB are started at once, so that
    // Commit only waits for the tail.
    bool Write(const void* data, std::size_t size);
    // Overwrites bytes already written (headers whose sizes are known last).
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint64_t Size() const { return size_; }

    // Flushes to the disk and renames over the target. On failure the
    // temporary file is deleted and the target left as it was; either way the
    // object is closed afterwards.
    bool Commit();
    // Deletes the temporary file; the target stays as it was.
    void Discard();

private:
    int fd_ = -1;
    std::string tempPath_;
    int mark_ = -1; // the temporary's mark for a program ended by a signal
    std::string targetPath_;
    std::uint64_t size_ = 0;
    std::uint64_t writebackStart_ = 0;
    bool folderRefused_ = false;
    bool renameRefused_ = false;
};

// Replaces `path` by `data` in one go; the rules are those of CAtomicFile.
bool ReplaceFileAtomically(const std::string& path, std::string_view data);

// As ReplaceFileAtomically; but where the folder refuses the temporary file
// (a writable file in a read-only folder) or the rename over the file (a
// writable file of another user in a sticky folder), the file itself is
// written over, in place: a crash during that write may leave it part old,
// part new, so it serves only where the replacement cannot.
bool ReplaceFileContents(const std::string& path, std::string_view data);

enum class ReplaceCheck {
    Allowed,
    NotRegular,   // a folder, a FIFO or a device in the file's place
    ReadOnlyFile, // no write right to the file, or no write bit at all
    NoNewFile,    // missing, and its folder takes no new file (or is missing)
};
// Whether ReplaceFileContents may write `path`, as far as the rights on the
// file and its folder tell now.
ReplaceCheck CheckReplaceFileContents(const std::string& path);

} // namespace platform
