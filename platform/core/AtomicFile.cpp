#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>

namespace platform {
namespace {

constexpr std::uint64_t kWritebackStep = 8 * 1024 * 1024;

// A name no other process picks: the temporary file is created exclusively.
std::string RandomSuffix()
{
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 engine{std::random_device{}() ^ (std::uint64_t(::getpid()) << 32)};
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t v = engine() ^ counter.fetch_add(1);
    std::string s;
    for (int i = 0; i < 8; ++i) {
        s += digits[v % 36];
        v /= 36;
    }
    return s;
}

// Writes all bytes at `offset`, or appends when `offset` is negative,
// resuming after short writes and interrupts.
bool WriteFully(int fd, const void* data, std::size_t size, off_t offset)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, p, size) : ::pwrite(fd, p, size, offset);
        if (n == 0)
            return false; // no progress: fail rather than spin
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}

// The file a write to `path` lands in: the target of a link, else the path.
std::string ResolveTarget(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
}

// An existing target must be a regular file that may be written; its mode
// goes to `mode`. A missing one is fine and leaves `mode` negative.
bool MayReplace(const std::string& target, int& mode)
{
    mode = -1;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
        return false;
    mode = static_cast<int>(st.st_mode & 07777);
    return true;
}

} // namespace

bool CAtomicFile::Begin(const std::string& path)
{
    Discard();
    std::string target = ResolveTarget(path);
    int mode = -1;
    if (target.empty() || !MayReplace(target, mode))
        return false;
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : target.substr(0, slash));
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty())
        return false;
    // Hidden, and short enough for any file system's name limit.
    const std::string stem = (folder == "/" ? "" : folder) + "/." + name.substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::string candidate = stem + RandomSuffix();
        // 0666 lets the umask decide the mode of a new file.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            tempPath_ = std::move(candidate);
        else if (errno != EEXIST)
            return false;
    }
    if (fd_ < 0)
        return false;
    if (mode >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
        Discard();
        return false;
    }
    targetPath_ = std::move(target);
    size_ = 0;
    writebackStart_ = 0;
    return true;
}

bool CAtomicFile::Write(const void* data, std::size_t size)
{
    if (fd_ < 0 || !WriteFully(fd_, data, size, -1))
        return false;
    size_ += size;
    if (size_ - writebackStart_ >= kWritebackStep) {
        (void)::sync_file_range(fd_, static_cast<off_t>(writebackStart_), static_cast<off_t>(size_ - writebackStart_),
                                SYNC_FILE_RANGE_WRITE);
        writebackStart_ = size_;
    }
    return true;
}

bool CAtomicFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (fd_ < 0 || offset > size_ || size > size_ - offset)
        return false;
    return WriteFully(fd_, data, size, static_cast<off_t>(offset));
}

bool CAtomicFile::Commit()
{
    if (fd_ < 0)
        return false;
    bool ok = ::fsync(fd_) == 0;
    if (::close(fd_) != 0)
        ok = false;
    fd_ = -1;
    if (ok)
        ok = ::rename(tempPath_.c_str(), targetPath_.c_str()) == 0;
    if (ok)
        tempPath_.clear();
    Discard();
    return ok;
}

void CAtomicFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    targetPath_.clear();
    size_ = 0;
    writebackStart_ = 0;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view data)
{
    CAtomicFile file;
    return file.Begin(path) && file.Write(data.data(), data.size()) && file.Commit();
}

} // namespace platform
