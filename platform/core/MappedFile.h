// A whole regular file mapped read-only, so that a reader works on its bytes
// in place: no copy, and no fresh memory to fault in and clear.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class MapFileResult {
    Mapped,
    NotRegular, // a pipe, a device, a folder
    Failed,     // missing, or not readable for this user
    // A regular file, readable, that cannot be mapped: no room in the
    // address space (a limit on it), or a file system without maps.
    NotMapped,
};

class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Maps the regular file at path. An empty file maps to no bytes.
    MapFileResult Open(const std::string& path);

    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

    // Gives back the memory of the pages lying wholly inside [offset,
    // offset + bytes); their bytes stay readable and are read from the file
    // again when touched. For a reader done with a part of a large file.
    void Drop(std::size_t offset, std::size_t bytes) const;

private:
    void Close();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};

} // namespace platform
