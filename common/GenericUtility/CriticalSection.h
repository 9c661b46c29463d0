// Critical sections are plain platform::CriticalSection members; this guard
// enters one for a scope.
#pragma once

#include "platform/core/Sync.h"

namespace GenericUtility {

class CCriticalSectionLock {
public:
    explicit CCriticalSectionLock(platform::CriticalSection* section) : m_section(section) { m_section->Enter(); }
    explicit CCriticalSectionLock(platform::CriticalSection& section) : CCriticalSectionLock(&section) {}
    ~CCriticalSectionLock() { Unlock(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

    // Leaves the section once; later calls and the destructor do nothing.
    void Unlock()
    {
        if (m_locked) {
            m_locked = false;
            m_section->Leave();
        }
    }

private:
    bool m_locked = true;
    platform::CriticalSection* m_section;
};

} // namespace GenericUtility
