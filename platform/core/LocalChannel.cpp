/*
 * Carries one message and a one-byte answer per connection over a Unix stream socket in the user's
 * runtime folder. The sender writes an eight-byte header (tag, then byte count) and the data; the
 * receiver passes them to its handler and answers 1 for accepted or 0 for refused. Sockets are
 * non-blocking, and each side sets one deadline that its reads and writes share. Listen must have
 * bound the name before a sender can connect, and ServeOne handles a single connection per call.
 */
#include "platform/core/LocalChannel.h"

#include "platform/core/NamedMutex.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Closes its descriptor on every early return; -1 means it holds none. Release hands the
// descriptor on without closing it.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int Get() const { return fd_; }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Neither "/" nor "." is allowed, so a name cannot lead out of the runtime folder.
bool IsPlainName(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// The path must be shorter than the field so that a zero from the clearing ends it. An empty path,
// which LocalChannelPath returns for a refused name, is turned down here because Linux does not
// read an empty socket name as a file.
bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Never negative, since poll takes a negative timeout as waiting for ever; 0 makes it look once
// and return.
int Remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out anew each round, so signals cannot stretch the wait. An
        // error or hang-up also counts as ready, and the caller's next recv or send then reports
        // it.
        const int n = ::poll(&p, 1, Remaining(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Both directions move whole buffers on a non-blocking socket under one
// deadline, so a stalled peer costs at most the time given.
bool ReadAll(int fd, void* buffer, std::size_t size, Clock::time_point deadline)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        // Reading is tried first and poll is called only when nothing is there. A size of 0
        // succeeds without touching the socket.
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
        } else if (n == 0) {
            // The peer closed before the whole buffer came.
            return false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFor(fd, POLLIN, deadline))
                return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, std::size_t size, Clock::time_point deadline)
{
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    while (size > 0) {
        // MSG_NOSIGNAL makes a vanished peer an EPIPE error here instead of a SIGPIPE that could
        // end the process.
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n >= 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Lowest byte first whatever the machine's order: 0x01020304 is sent as 04 03 02 01, and GetWord
// puts it together again.
void PutWord(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetWord(const std::uint8_t* p)
{
    // The top byte is widened to unsigned first, because 128 or more shifted by 24 does not fit an
    // int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

std::string LocalChannelPath(std::string_view name)
{
    if (!IsPlainName(name))
        return {};
    const std::string folder = NamedMutex::RuntimeFolder();
    if (folder.empty())
        return {};
    return folder + "/" + std::string(name) + ".sock";
}

std::unique_ptr<LocalChannelServer> LocalChannelServer::Listen(std::string_view name)
{
    const std::string path = LocalChannelPath(name);
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return nullptr;
    OwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0)
        return nullptr;
    // A socket file outlives a receiver that crashed, and binding over it
    // fails; the caller holds the receiver's lock, so whatever is there is
    // stale.
    ::unlink(path.c_str());
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return nullptr;
    // The folder is already private; the mode keeps the socket so when the
    // folder is shared with other files of the user's session.
    ::chmod(path.c_str(), 0600);
    // The inode is kept so that the destructor can tell this socket file from a later one at the
    // same path.
    struct stat st {};
    if (::listen(fd.Get(), 8) != 0 || ::lstat(path.c_str(), &st) != 0) {
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<LocalChannelServer>(
        new LocalChannelServer(fd.Release(), path, static_cast<unsigned long>(st.st_ino)));
}

LocalChannelServer::~LocalChannelServer()
{
    // Another receiver may have put its own socket at this path since; removing that would cut it
    // off from its senders.
    struct stat st {};
    if (::lstat(m_path.c_str(), &st) == 0 && static_cast<unsigned long>(st.st_ino) == m_inode)
        ::unlink(m_path.c_str());
    ::close(m_fd);
}

bool LocalChannelServer::ServeOne(std::size_t maxBytes, int timeoutMs, const Handler& handler)
{
    // The listening socket does not block, so this returns false at once when nobody is waiting.
    // False also stands for a request that broke off or was too large.
    OwnedFd peer(::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (peer.Get() < 0)
        return false;
    // The handler's running time counts too: if it uses up the rest, the answer goes out only if
    // the socket takes it at once.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t header[8];
    if (!ReadAll(peer.Get(), header, sizeof header, deadline))
        return false;
    const std::uint32_t tag = GetWord(header);
    const std::uint32_t count = GetWord(header + 4);
    const std::uint8_t refused = 0;
    // Checked before the buffer is made, so a peer's count cannot make this side allocate more
    // than maxBytes.
    if (count > maxBytes) {
        WriteAll(peer.Get(), &refused, 1, deadline);
        return false;
    }
    std::vector<std::uint8_t> data(count);
    if (!ReadAll(peer.Get(), data.data(), data.size(), deadline))
        return false;
    // The message counts as served once the handler has run, whether it accepted or not and even
    // if the answer cannot be delivered.
    const std::uint8_t answer = handler(tag, data) ? 1 : 0;
    WriteAll(peer.Get(), &answer, 1, deadline);
    return true;
}

LocalSendResult SendLocalMessage(std::string_view name, std::uint32_t tag, std::span<const std::uint8_t> data,
                                 int timeoutMs)
{
    sockaddr_un address;
    // The header has 32 bits for the count, so larger data is turned down before connecting.
    if (!MakeAddress(LocalChannelPath(name), address) || data.size() > 0xFFFFFFFFu)
        return LocalSendResult::NoReceiver;
    OwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0)
        return LocalSendResult::NoReceiver;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A full backlog of a live receiver says EAGAIN; a file without a
        // receiver says ECONNREFUSED, no file ENOENT.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return LocalSendResult::NoReceiver;
        if (!WaitFor(fd.Get(), POLLOUT, deadline))
            return LocalSendResult::NoAnswer;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return LocalSendResult::NoReceiver;
    }
    std::uint8_t header[8];
    PutWord(header, tag);
    PutWord(header + 4, static_cast<std::uint32_t>(data.size()));
    // A receiver that refuses the count answers before it reads the bytes and
    // then hangs up, so a failed write still leaves its answer to read.
    if (WriteAll(fd.Get(), header, sizeof header, deadline))
        WriteAll(fd.Get(), data.data(), data.size(), deadline);
    std::uint8_t answer = 0;
    // No answer does not mean the message was not handled: the receiver's handler may have run, or
    // still be running, when the time ran out.
    if (!ReadAll(fd.Get(), &answer, 1, deadline))
        return LocalSendResult::NoAnswer;
    return answer == 1 ? LocalSendResult::Accepted : LocalSendResult::Refused;
}

} // namespace platform
