#include "platform/core/MappedFile.h"

#include "platform/core/FileReader.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

CMappedFile::~CMappedFile() { Close(); }

void CMappedFile::Close()
{
    if (mapped_)
        ::munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

MapFileResult CMappedFile::Open(const std::string& path)
{
    Close();
    OpenFileResult opened = OpenFileResult::Failed;
    std::uint64_t size = 0;
    const int fd = OpenRegularFile(path, opened, size);
    if (fd < 0)
        return opened == OpenFileResult::NotRegular ? MapFileResult::NotRegular : MapFileResult::Failed;
    MapFileResult result = MapFileResult::Mapped;
    if (size > SIZE_MAX) {
        result = MapFileResult::NotMapped;
    } else if (size > 0) {
        const auto bytes = static_cast<std::size_t>(size);
        // Populated at once: the pages are the file's own, already cached,
        // and one call maps them all instead of a fault per few pages.
        void* p = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) {
            result = MapFileResult::NotMapped;
        } else {
            data_ = static_cast<const char*>(p);
            size_ = bytes;
            mapped_ = true;
        }
    }
    ::close(fd);
    return result;
}

void CMappedFile::Drop(std::size_t offset, std::size_t bytes) const
{
    if (!mapped_ || offset >= size_)
        return;
    bytes = std::min(bytes, size_ - offset);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(data_ + offset);
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t end = (from + bytes) & ~(page - 1);
    // The mapping is private and never written: dropped pages come back
    // from the file unchanged.
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

} // namespace platform
