#include "platform/core/MappedFile.h"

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

} // namespace platform
