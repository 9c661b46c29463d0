// Reading regular files: opened for reading at any offset, or read whole.
// Only regular files are taken, and the open never blocks, so that a FIFO or
// a device put in a file's place cannot hang the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

enum class OpenFileResult {
    Opened,
    Missing,    // nothing of that name
    NotRegular, // a folder, a pipe, a device
    Failed,     // there, but not readable for this user (or no descriptor left)
};

class CFileReader {
public:
    CFileReader() = default;
    ~CFileReader() { Close(); }
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    // Closes a file open before.
    OpenFileResult Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // The size when it was opened.
    std::uint64_t Size() const { return size_; }

    // Reads up to `size` bytes at `offset` into buffer; got tells how many
    // (fewer only at the end of the file). False on a read error.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Opens a regular file for reading (close-on-exec; the open never blocks)
// and tells its size then; -1 with the reason otherwise.
int OpenRegularFile(const std::string& path, OpenFileResult& result, std::uint64_t& size);

// A regular file opened for reading through the C library; null when path
// is no regular file or cannot be opened.
std::FILE* OpenRegularFileStream(const std::string& path);

// Far beyond any settings file, far below what a machine could not hold.
constexpr std::size_t kMaxSettingsFileBytes = 4 << 20;

enum class ReadFileResult {
    Read,
    Missing,
    NotRegular,
    Failed,   // not readable for this user, or a read error
    TooLarge, // more than the bound: nothing is kept
};

// The whole of a file that is small by nature (settings, lists). No more than
// maxBytes are ever held, also when the file grows while it is read or
// claims no size (as files of /proc do). `out` is empty unless Read.
ReadFileResult ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out);

} // namespace platform
