#include "platform/core/NamedMutex.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Sync.h"
#include "platform/core/System.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// A folder is usable for locks only when it is a real folder (no symbolic
// link) of this user that nobody else may write into.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st {};
    return IsOwnFolder(path) && ::lstat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Any byte outside a plain set is written as %XX, so a name never reaches
// outside the folder.
std::string EncodeName(std::string_view name)
{
    std::string out;
    for (const unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
            c == '-' || (c == '.' && !out.empty())) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

bool Lock(int fd, short type, off_t start, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

std::string NamedMutex::RuntimeFolder()
{
    const std::string xdg = GetEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.empty() && xdg[0] == '/' && IsPrivateFolder(xdg))
        return xdg;
    const std::string folder = "/tmp/korvex-" + std::to_string(GetUserId());
    if (MakeFolder(folder) == MakeFolderResult::Failed)
        return {};
    return IsPrivateFolder(folder) ? folder : std::string{};
}

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name, bool initiallyOwned, bool& alreadyExisted)
{
    alreadyExisted = false;
    const std::string folder = RuntimeFolder();
    if (folder.empty() || name.empty())
        return nullptr;
    const std::string path = folder + "/" + EncodeName(name) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<NamedMutex> mutex(new NamedMutex(fd));

    // Whoever gets byte 0 exclusively is alone: it creates the mutex, takes
    // ownership while still alone, and then lets others in by turning its
    // lock into a shared one (an atomic change for these locks).
    if (Lock(fd, F_WRLCK, 0, false)) {
        if (initiallyOwned)
            mutex->m_owned = Lock(fd, F_WRLCK, 1, false);
        if (!Lock(fd, F_RDLCK, 0, true))
            return nullptr;
        return mutex;
    }
    if (errno != EAGAIN && errno != EACCES)
        return nullptr;
    alreadyExisted = true;
    if (!Lock(fd, F_RDLCK, 0, true))
        return nullptr;
    return mutex;
}

NamedMutex::~NamedMutex()
{
    ::close(m_fd); // drops both locks
}

DWORD NamedMutex::Wait(DWORD milliseconds)
{
    if (m_owned)
        return WAIT_OBJECT_0;
    if (milliseconds == INFINITE) {
        if (!Lock(m_fd, F_WRLCK, 1, true))
            return WAIT_FAILED;
        m_owned = true;
        return WAIT_OBJECT_0;
    }
    // These locks have no timed wait: poll.
    DWORD waited = 0;
    for (;;) {
        if (Lock(m_fd, F_WRLCK, 1, false)) {
            m_owned = true;
            return WAIT_OBJECT_0;
        }
        if (errno != EAGAIN && errno != EACCES)
            return WAIT_FAILED;
        if (waited >= milliseconds)
            return WAIT_TIMEOUT;
        const DWORD step = milliseconds - waited < 5 ? milliseconds - waited : 5;
        Sleep(step);
        waited += step;
    }
}

bool NamedMutex::Release()
{
    if (!m_owned)
        return false;
    m_owned = false;
    return Lock(m_fd, F_UNLCK, 1, false);
}

} // namespace platform
