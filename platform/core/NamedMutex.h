// A mutex named per user and shared between processes. The name exists while
// any process holds it open; ownership is released when the owner releases
// it or dies. Backed by open-file-description locks on a lock file in the
// user's runtime folder ($XDG_RUNTIME_DIR when it is the user's own private
// folder, else /tmp/korvex-<uid>, mode 0700): byte 0 is held shared by every
// open handle (so "already existed" means another handle is open now, not
// that a file was left behind), byte 1 exclusively by the owner.
#pragma once

#include "platform/core/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class NamedMutex {
public:
    // Opens or creates the mutex. alreadyExisted tells whether another
    // handle was open. With initiallyOwned, a creator owns it at once (an
    // opener of an existing mutex never does). Null on failure.
    static std::unique_ptr<NamedMutex> Create(std::string_view name, bool initiallyOwned, bool& alreadyExisted);

    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // WAIT_OBJECT_0 once owned, WAIT_TIMEOUT or WAIT_FAILED. Not re-entrant.
    DWORD Wait(DWORD milliseconds);
    bool Release();
    bool IsOwned() const { return m_owned; }

    // The folder that holds the lock files of this user; empty when none
    // can be made safely.
    static std::string RuntimeFolder();

private:
    explicit NamedMutex(int fd) : m_fd(fd) {}
    int m_fd;
    bool m_owned = false;
};

} // namespace platform
