/*
 * Creates a manual-reset event that starts non-signalled, and closes its handle when the object is
 * destroyed.
 */
#include "common/GenericUtility/Event.h"

namespace GenericUtility {

CWaitableHandle::~CWaitableHandle()
{
    if (m_handle)
        platform::CloseHandle(m_handle);
}

CEvent::CEvent() { m_handle = platform::CreateEvent(true, false); }

bool CEvent::Reset() { return m_handle && platform::ResetEvent(m_handle); }

} // namespace GenericUtility
