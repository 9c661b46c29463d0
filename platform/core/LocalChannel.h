// A per-user local channel: one receiver listens under a name, senders of
// the same user hand it one message each and wait for its answer. Backed by
// a Unix-domain stream socket in the user's runtime folder (the folder the
// named mutexes use, private to the user), the socket file mode 0600.
//
// A message is a 32-bit tag, a 32-bit byte count (both little-endian) and
// that many bytes; the answer is one byte, 1 accepted or 0 refused.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class LocalChannelServer {
public:
    // Listens under the name, replacing whatever file is left there: call it
    // only while holding the lock that makes this process the one receiver
    // (a file left there belongs to a receiver that is gone). Names are
    // letters, digits, '_' and '-'. Null on failure.
    static std::unique_ptr<LocalChannelServer> Listen(std::string_view name);

    // Removes the socket file unless another receiver has replaced it.
    ~LocalChannelServer();
    LocalChannelServer(const LocalChannelServer&) = delete;
    LocalChannelServer& operator=(const LocalChannelServer&) = delete;

    // Readable while a sender waits to be served.
    int Descriptor() const { return m_fd; }
    const std::string& Path() const { return m_path; }

    // Takes one waiting sender and reads its message within timeoutMs; the
    // handler's answer goes back. A count above maxBytes is refused before
    // the bytes are read. False when no message was taken (nobody waiting, a
    // sender that left, was too slow or announced too much).
    using Handler = std::function<bool(std::uint32_t tag, std::span<const std::uint8_t> data)>;
    bool ServeOne(std::size_t maxBytes, int timeoutMs, const Handler& handler);

private:
    LocalChannelServer(int fd, std::string path, unsigned long inode)
        : m_fd(fd), m_path(std::move(path)), m_inode(inode)
    {
    }
    int m_fd;
    std::string m_path;
    unsigned long m_inode;
};

enum class LocalSendResult {
    Accepted,
    Refused,
    NoReceiver, // nobody listens under the name
    NoAnswer,   // the receiver did not answer in time or went away
};

// Sends one message to the receiver of the name and waits at most timeoutMs
// (in all) for its answer.
LocalSendResult SendLocalMessage(std::string_view name, std::uint32_t tag, std::span<const std::uint8_t> data,
                                 int timeoutMs);

// The socket path of the name; empty when the name is not allowed or the
// runtime folder is unusable.
std::string LocalChannelPath(std::string_view name);

} // namespace platform
