#include "platform/core/MappedFile.h"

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

bool CMappedFile::Open(const std::string& path)
{
    Close();
    // Only regular files are opened: even a non-blocking open of a FIFO
    // would count as its reader and could let a writer start too early.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
    if (ok && st.st_size > 0) {
        const auto bytes = static_cast<std::size_t>(st.st_size);
        // Populated at once: the pages are the file's own, already cached,
        // and one call maps them all instead of a fault per few pages.
        void* p = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        ok = p != MAP_FAILED;
        if (ok) {
            data_ = static_cast<const char*>(p);
            size_ = bytes;
            mapped_ = true;
        }
    }
    ::close(fd);
    return ok;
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
