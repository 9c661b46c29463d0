#include "platform/core/AtomicFile.h"

#include "platform/core/TerminationSignals.h"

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

// How many links a path may pass through, as the kernel allows.
constexpr int kMaxLinkHops = 40;

// The file a write to `path` lands in: the target of a link, else the path.
// A link that leads nowhere yet (its file not made) leads to the path it
// names, so the write makes that file and the link stays; empty for a loop.
std::string ResolveTarget(const std::string& path)
{
    std::string at = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        if (char* resolved = ::realpath(at.c_str(), nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
        std::string next(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), next.data(), next.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= next.size())
            return {};
        next.resize(static_cast<std::size_t>(n));
        const std::size_t slash = at.rfind('/');
        if (next.front() != '/' && slash != std::string::npos)
            next = at.substr(0, slash + 1) + next;
        at = std::move(next);
    }
    return {};
}

// The folder of a resolved target, and its name in it.
void SplitTarget(const std::string& target, std::string& folder, std::string& name)
{
    const std::size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : target.substr(0, slash));
    name = slash == std::string::npos ? target : target.substr(slash + 1);
}

// An existing target must be a regular file that may be written; its mode
// goes to `mode`. A missing one is fine and leaves `mode` negative.
ReplaceCheck CheckTarget(const std::string& target, int& mode)
{
    mode = -1;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return errno == ENOENT ? ReplaceCheck::Allowed : ReplaceCheck::NoNewFile;
    if (!S_ISREG(st.st_mode))
        return ReplaceCheck::NotRegular;
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
        return ReplaceCheck::ReadOnlyFile;
    mode = static_cast<int>(st.st_mode & 07777);
    return ReplaceCheck::Allowed;
}

// Writes `data` over the file itself, for a writable file in a folder that
// takes no temporary file. Its blocks are reserved first (its size kept), so
// that a full disk fails the write before a byte of the old contents changes.
bool RewriteInPlace(const std::string& target, std::string_view data)
{
    // Not blocking: a FIFO put in the file's place meanwhile is refused.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && !data.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(data.size())) != 0)
        ok = errno == EOPNOTSUPP; // a file system without reservations is written all the same
    ok = ok && WriteFully(fd, data.data(), data.size(), 0) && ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
         ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

} // namespace

bool CAtomicFile::Begin(const std::string& path)
{
    Discard();
    folderRefused_ = false;
    std::string target = ResolveTarget(path);
    int mode = -1;
    if (target.empty() || CheckTarget(target, mode) != ReplaceCheck::Allowed)
        return false;
    std::string folder, name;
    SplitTarget(target, folder, name);
    if (name.empty())
        return false;
    // Hidden, and short enough for any file system's name limit.
    const std::string stem = (folder == "/" ? "" : folder) + "/." + name.substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::string candidate = stem + RandomSuffix();
        // Marked before it exists, so that a signal right after the open
        // still finds it.
        mark_ = MarkTemporaryFile(candidate);
        // 0666 lets the umask decide the mode of a new file.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            tempPath_ = std::move(candidate);
            continue;
        }
        const int error = errno;
        UnmarkTemporaryFile(mark_);
        mark_ = -1;
        if (error != EEXIST) {
            folderRefused_ = error == EACCES || error == EPERM;
            return false;
        }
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
    renameRefused_ = false;
    if (fd_ < 0)
        return false;
    bool ok = ::fsync(fd_) == 0;
    if (::close(fd_) != 0)
        ok = false;
    fd_ = -1;
    if (ok) {
        ok = ::rename(tempPath_.c_str(), targetPath_.c_str()) == 0;
        renameRefused_ = !ok && (errno == EPERM || errno == EACCES);
    }
    if (ok) {
        tempPath_.clear();
        UnmarkTemporaryFile(mark_);
        mark_ = -1;
    }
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
    UnmarkTemporaryFile(mark_);
    mark_ = -1;
    targetPath_.clear();
    size_ = 0;
    writebackStart_ = 0;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view data)
{
    CAtomicFile file;
    return file.Begin(path) && file.Write(data.data(), data.size()) && file.Commit();
}

bool ReplaceFileContents(const std::string& path, std::string_view data)
{
    CAtomicFile file;
    if (file.Begin(path)) {
        if (!file.Write(data.data(), data.size()))
            return false;
        if (file.Commit())
            return true;
        if (!file.RenameRefused())
            return false;
    } else if (!file.FolderRefused()) {
        return false;
    }
    const std::string target = ResolveTarget(path);
    int mode = -1;
    // Only a file that is there may be written in place; a new one needs the folder.
    return CheckTarget(target, mode) == ReplaceCheck::Allowed && mode >= 0 && RewriteInPlace(target, data);
}

ReplaceCheck CheckReplaceFileContents(const std::string& path)
{
    const std::string target = ResolveTarget(path);
    if (target.empty())
        return ReplaceCheck::NoNewFile;
    int mode = -1;
    const ReplaceCheck check = CheckTarget(target, mode);
    if (check != ReplaceCheck::Allowed || mode >= 0)
        return check;
    std::string folder, name;
    SplitTarget(target, folder, name);
    return !name.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0 ? ReplaceCheck::Allowed
                                                                       : ReplaceCheck::NoNewFile;
}

} // namespace platform
