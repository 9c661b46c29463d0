// Unnamed events and the waitable-handle base.
#pragma once

#include "platform/core/Sync.h"

namespace GenericUtility {

// Owns one kernel handle; users pass it to the platform's set and wait calls.
class CWaitableHandle {
public:
    CWaitableHandle() = default;
    virtual ~CWaitableHandle();
    CWaitableHandle(const CWaitableHandle&) = delete;
    CWaitableHandle& operator=(const CWaitableHandle&) = delete;

    platform::Handle GetHandle() const { return m_handle; }
    operator platform::Handle() const { return m_handle; }

protected:
    platform::Handle m_handle = nullptr;
};

// A manual-reset event, created non-signalled. Set it with
// platform::SetEvent(event); wait with platform::WaitForSingleObject.
class CEvent : public CWaitableHandle {
public:
    CEvent();
    bool Reset();
};

} // namespace GenericUtility
