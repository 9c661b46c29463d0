// A capture buffer whose cursors the test sets by hand, and a window double
// that records posted messages.
#pragma once

#include "platform/core/Sync.h"
#include "platform/core/WindowHandle.h"
#include "platform/sound/SoundDevice.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace soundtest {

// Lets a test play the part of a capture device. The test puts cursors and result codes into
// public fields, the code under test reads them through the interface calls, and calls such as
// Lock, Stop and Start leave their arguments or a count behind for checking. Notify signals the
// first stored position, so it has no effect until SetNotificationPositions has run. The window
// double keeps posted messages in order, and its mutex lets another thread post while Count is
// called.
class ScriptedCaptureBuffer : public platform::ISoundCaptureBuffer {
public:
    explicit ScriptedCaptureBuffer(DWORD size) : bytes(size)
    {
        // A byte holds its own offset modulo 256, so the first byte of a delivery tells where in
        // the buffer it was taken from.
        for (DWORD i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i);
        }
    }
    HRESULT GetBufferBytes(DWORD* n) override
    {
        *n = reportedSize ? reportedSize : static_cast<DWORD>(bytes.size());
        return S_OK;
    }
    HRESULT SetNotificationPositions(DWORD count, const platform::SoundPositionNotify* p) override
    {
        positions.assign(p, p + count);
        return S_OK;
    }
    HRESULT Start(DWORD flags) override
    {
        started = flags;
        if (startedEvent) {
            platform::SetEvent(startedEvent);
        }
        return startResult;
    }
    HRESULT Stop() override
    {
        ++stops;
        return S_OK;
    }
    HRESULT GetStatus(DWORD* s) override
    {
        *s = 0;
        return S_OK;
    }
    HRESULT GetCurrentPosition(DWORD* c, DWORD* r) override
    {
        *c = capture;
        *r = read;
        return positionResult;
    }
    HRESULT Lock(DWORD offset, DWORD n, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD) override
    {
        locks.push_back({offset, n});
        // A range past the end comes back in two parts: in 40 bytes, offset 30 with n 30 gives 10
        // bytes from 30 and 20 from 0. The offset must not exceed the size, or the unsigned
        // subtraction wraps.
        DWORD size = static_cast<DWORD>(bytes.size());
        *n1 = std::min(n, size - offset);
        *p1 = bytes.data() + offset;
        *n2 = n - *n1;
        *p2 = *n2 ? bytes.data() : nullptr;
        return S_OK;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return S_OK; }

    // Fires the notification as the device would.
    void Notify()
    {
        if (!positions.empty()) {
            positions[0].signal();
        }
    }

    std::vector<std::uint8_t> bytes;
    // Zero means the real size of bytes is reported.
    DWORD reportedSize = 0;
    DWORD capture = 0, read = 0;
    HRESULT positionResult = S_OK, startResult = S_OK;
    DWORD started = 0;
    platform::Handle startedEvent = nullptr; // set by Start, when given
    int stops = 0;
    std::vector<platform::SoundPositionNotify> positions;
    struct LockCall {
        DWORD offset, bytes;
    };
    std::vector<LockCall> locks;
};

class WindowDouble : public platform::IWindowHandle {
public:
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    bool PostMessage(UINT m, WPARAM w, LPARAM l) override
    {
        std::lock_guard<std::mutex> g(mutex);
        posted.push_back({m, w, l});
        return true;
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> g(mutex);
        return posted.size();
    }
    std::mutex mutex;
    std::vector<Posted> posted;
};

} // namespace soundtest
