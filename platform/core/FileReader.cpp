/*
 * Opens regular files by descriptor and reads them at explicit offsets. OpenRegularFile makes the
 * checks, and both the descriptor reader and the C stream opener go through it, so they refuse the
 * same things. The whole-file read sits on top of the reader and treats the size taken at opening
 * only as an early hint, since its own loop enforces the bound.
 */
#include "platform/core/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

int OpenRegularFile(const std::string& path, OpenFileResult& result, std::uint64_t& size)
{
    // Looked at before the open: even a non-blocking open of a FIFO counts as
    // its reader and could let a writer start too early.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        result = errno == ENOENT ? OpenFileResult::Missing : OpenFileResult::Failed;
        return -1;
    }
    if (!S_ISREG(named.st_mode)) {
        result = OpenFileResult::NotRegular;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result = errno == ENOENT ? OpenFileResult::Missing : OpenFileResult::Failed;
        return -1;
    }
    // Replaced meanwhile by something else: that is what was opened.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        result = OpenFileResult::NotRegular;
        return -1;
    }
    result = OpenFileResult::Opened;
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

OpenFileResult CFileReader::Open(const std::string& path)
{
    // Closing first leaves the reader closed with size 0 when the new open fails, because
    // OpenRegularFile sets the size only on success.
    Close();
    OpenFileResult result = OpenFileResult::Failed;
    fd_ = OpenRegularFile(path, result, size_);
    return result;
}

std::FILE* OpenRegularFileStream(const std::string& path)
{
    OpenFileResult result = OpenFileResult::Failed;
    std::uint64_t size = 0;
    const int fd = OpenRegularFile(path, result, size);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* stream = ::fdopen(fd, "r");
    if (!stream)
        ::close(fd);
    return stream;
}

void CFileReader::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool CFileReader::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) const
{
    got = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    while (got < size) {
        // pread takes its own offset and leaves the descriptor's position alone, so reads may come
        // in any order. A short read just goes round again for the rest.
        const ssize_t n = ::pread(fd_, p + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

ReadFileResult ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out)
{
    out.clear();
    CFileReader file;
    switch (file.Open(path)) {
    case OpenFileResult::Opened:
        break;
    case OpenFileResult::Missing:
        return ReadFileResult::Missing;
    case OpenFileResult::NotRegular:
        return ReadFileResult::NotRegular;
    case OpenFileResult::Failed:
        return ReadFileResult::Failed;
    }
    if (file.Size() > maxBytes)
        return ReadFileResult::TooLarge;
    // Up to one byte past the bound tells a file that grew beyond it.
    std::string text;
    constexpr std::size_t kChunk = 64 * 1024;
    for (;;) {
        const std::size_t at = text.size();
        // With maxBytes 100 the first round asks for 101 bytes: a file of 100 gives a short read
        // and ends the loop, while one that grew to 101 fills the request and is TooLarge.
        const std::size_t want = std::min(kChunk, maxBytes + 1 - at);
        text.resize(at + want);
        std::size_t got = 0;
        if (!file.ReadAt(at, text.data() + at, want, got))
            return ReadFileResult::Failed;
        text.resize(at + got);
        if (text.size() > maxBytes)
            return ReadFileResult::TooLarge;
        if (got < want)
            break;
    }
    out = std::move(text);
    return ReadFileResult::Read;
}

} // namespace platform
