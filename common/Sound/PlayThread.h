// Playback of a range of PCM bytes on a thread of its own, through a
// streaming sound. The UI thread talks to it by commands: 1 asks for the
// current position, 0 stops the thread and joins it.
#pragma once

#include "common/DSP/StreamingSound.h"
#include "common/GenericUtility/Event.h"
#include "common/GenericUtility/Thread.h"
#include "platform/core/Sync.h"
#include "platform/core/WindowHandle.h"

#include <cstdint>

namespace Sound {

class CPlayThread : public GenericUtility::CThread, public GenericUtility::CThread::Runnable {
public:
    CPlayThread() = default;
    // Stops a running thread first, so it never outlives the events and the lock.
    ~CPlayThread() override;
    CPlayThread(const CPlayThread&) = delete;
    CPlayThread& operator=(const CPlayThread&) = delete;

    bool Prepare() override;
    DWORD Run() override;
    bool RequestStop() override;

    bool SendCommand(int command);
    bool HasData();
    HRESULT PlayLoop(DSP::CStreamingSound* sound);

    // Segment size: 3/16 s of the format, whole frames.
    static DWORD NotifySize(const WAVEFORMATEX& format);

    // The fields below are shared with the play thread; the setters take the lock.
    void SetDevice(const GUID& device);
    // data and format are borrowed and must stay valid while the thread plays.
    void SetData(const void* data, std::uint64_t size, const WAVEFORMATEX* format);
    // start and current := the given byte offset.
    void SetStart(std::uint64_t start);
    // The byte offset last reported by command 1.
    std::uint64_t GetCurrent();
    void ClearData();
    void SetOwner(platform::IWindowHandle* owner) { m_owner = owner; }
    platform::CriticalSection& GetLock() { return m_lock; }

private:
    GUID m_device = GUID_NULL;
    const unsigned char* m_data = nullptr;
    std::uint64_t m_size = 0;
    const WAVEFORMATEX* m_format = nullptr;
    std::uint64_t m_start = 0;
    std::uint64_t m_current = 0;
    GenericUtility::CEvent m_notifyEvent;
    GenericUtility::CEvent m_commandEvent;
    GenericUtility::CEvent m_replyEvent;
    int m_command = 0;
    platform::IWindowHandle* m_owner = nullptr;
    platform::CriticalSection m_lock;
};

} // namespace Sound
