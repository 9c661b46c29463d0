/*
 * Plays a sound from memory on a thread of its own. The setters store device, data and start
 * position under m_lock; Run opens the device, builds the streaming sound from them and stays in
 * PlayLoop until the sound ends, a command stops it or a call fails. SendCommand talks to that
 * loop through m_command and two events: 0 ends the thread, 1 refreshes the position that
 * GetCurrent returns.
 */
#include "common/Sound/PlayThread.h"

#include "common/GenericUtility/CriticalSection.h"

namespace Sound {

// Waits for the thread to end, because Run uses the members until its last step.
CPlayThread::~CPlayThread() { SendCommand(0); }

DWORD CPlayThread::NotifySize(const WAVEFORMATEX& format)
{
    // Three sixteenths of a second in bytes, rounded down to whole blocks: 44100 samples per
    // second at 4 bytes give 33075, then 33072. A block size of 0 gives 0 instead of a division by
    // zero.
    const DWORD raw = 3u * format.nSamplesPerSec * format.nBlockAlign / 16u;
    return format.nBlockAlign ? raw - raw % format.nBlockAlign : 0;
}

void CPlayThread::SetDevice(const GUID& device)
{
    GenericUtility::CCriticalSectionLock lock(m_lock);
    m_device = device;
}

void CPlayThread::SetData(const void* data, std::uint64_t size, const WAVEFORMATEX* format)
{
    GenericUtility::CCriticalSectionLock lock(m_lock);
    // Only the pointers are kept, so data and format must stay valid for as long as the thread may
    // use them.
    m_data = static_cast<const unsigned char*>(data);
    m_size = size;
    m_format = format;
}

void CPlayThread::SetStart(std::uint64_t start)
{
    GenericUtility::CCriticalSectionLock lock(m_lock);
    m_start = start;
    // GetCurrent then reports the start until the first position command.
    m_current = start;
}

std::uint64_t CPlayThread::GetCurrent()
{
    GenericUtility::CCriticalSectionLock lock(m_lock);
    return m_current;
}

void CPlayThread::ClearData()
{
    GenericUtility::CCriticalSectionLock lock(m_lock);
    m_data = nullptr;
    m_size = 0;
    m_format = nullptr;
    m_start = 0;
    m_current = 0;
}

bool CPlayThread::HasData()
{
    GenericUtility::CCriticalSectionLock lock(m_lock);
    return m_data && m_size && m_format;
}

bool CPlayThread::Prepare()
{
    // A thread still running uses the same events, so it has to end before they are reset.
    if (!SendCommand(0)) {
        return false;
    }
    return m_notifyEvent.Reset() && m_commandEvent.Reset() && m_replyEvent.Reset();
}

bool CPlayThread::RequestStop() { return SendCommand(0); }

// There is a single command slot and a single reply event, so callers must send one command at a
// time.
bool CPlayThread::SendCommand(int command)
{
    const platform::Handle thread = GetHandle();
    // The wait of zero length only tests whether the thread has ended; stopping a thread that is
    // not running counts as success.
    if (command == 0 && (!thread || platform::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0)) {
        return true;
    }
    {
        GenericUtility::CCriticalSectionLock lock(m_lock);
        m_command = command;
    }
    // The old reply is cleared before the command is signalled, or it could be taken for the
    // answer to this one.
    if (!m_replyEvent.Reset() || !platform::SetEvent(m_commandEvent)) {
        return false;
    }
    bool result;
    if (command != 0) {
        // A thread that ends instead of replying releases us with false.
        const platform::Handle objects[2] = {thread, m_replyEvent};
        result = thread && platform::WaitForMultipleObjects(2, objects, false, INFINITE) == WAIT_OBJECT_0 + 1;
    } else {
        // Waits for the thread itself and not for the reply, since Run still stops the buffers and
        // frees the device after replying.
        result = platform::WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0;
    }
    m_commandEvent.Reset();
    m_replyEvent.Reset();
    return result;
}

DWORD CPlayThread::Run()
{
    platform::IWindowHandle* window = m_owner;
    GUID device;
    {
        GenericUtility::CCriticalSectionLock lock(m_lock);
        device = m_device;
    }
    // Declared before sound, so that on an early return the sound is destroyed first and the
    // device it was made from last.
    std::unique_ptr<platform::ISoundDevice> dev;
    if (FAILED(platform::SoundPlaybackCreate(device == GUID_NULL ? nullptr : &device, dev))) {
        return 1;
    }
    if (FAILED(dev->SetCooperativeLevel(window, platform::SOUND_COOP_NORMAL))) {
        return 1;
    }
    std::unique_ptr<DSP::CStreamingSound> sound;
    HRESULT hr;
    {
        // Held over creation and Restart, so that data, size, format and start all belong
        // together.
        GenericUtility::CCriticalSectionLock lock(m_lock);
        if (!m_format) {
            return 1; // nothing to play: no format to size the buffer by
        }
        hr = DSP::CreateStreamingSoundFromMemory(dev.get(), m_data, m_size, m_format, GUID_NULL, NotifySize(*m_format),
                                                 m_notifyEvent, sound);
        if (SUCCEEDED(hr)) {
            hr = sound->Restart(m_start, sound->GetLoop());
        }
    }
    if (FAILED(hr)) {
        return 1;
    }
    hr = PlayLoop(sound.get());
    bool stopFailed = false;
    // Buffers are stopped even when PlayLoop failed, before the sound and its device are released.
    for (std::size_t i = 0; i < sound->GetBufferCount(); ++i) {
        if (platform::ISoundBuffer* b = sound->GetBuffer(i); b && FAILED(b->Stop())) {
            stopFailed = true;
        }
    }
    sound.reset();
    dev.reset();
    return FAILED(hr) || stopFailed ? 1 : 0;
}

HRESULT CPlayThread::PlayLoop(DSP::CStreamingSound* sound)
{
    if (!sound) {
        return CO_E_NOTINITIALIZED;
    }
    if (!m_notifyEvent.Reset()) {
        return E_FAIL;
    }
    HRESULT hr = sound->Play();
    if (FAILED(hr)) {
        return hr;
    }
    // The command comes first: when both events are signalled, the wait reports the lower index.
    const platform::Handle objects[2] = {m_commandEvent, m_notifyEvent};
    for (;;) {
        DWORD r = platform::WaitForMultipleObjects(2, objects, false, INFINITE);
        if (r > WAIT_OBJECT_0 + 1) {
            return E_FAIL;
        }
        bool notified = r == WAIT_OBJECT_0 + 1;
        if (r == WAIT_OBJECT_0) {
            // Reset before m_command is read, so that a command sent later signals again.
            if (!m_commandEvent.Reset()) {
                return E_FAIL;
            }
            int command;
            {
                GenericUtility::CCriticalSectionLock lock(m_lock);
                command = m_command;
            }
            // Ends without a reply; the sender is released by the end of the thread and gets
            // false.
            if (command != 0 && command != 1) {
                return E_FAIL;
            }
            if (command == 1) {
                DWORD play = 0, write = 0;
                platform::ISoundBuffer* buffer = sound->GetBuffer(0);
                hr = buffer ? buffer->GetCurrentPosition(&play, &write) : CO_E_NOTINITIALIZED;
                if (FAILED(hr)) {
                    return hr;
                }
                hr = sound->UpdatePlayPosition(play);
                if (FAILED(hr)) {
                    return hr;
                }
                GenericUtility::CCriticalSectionLock lock(m_lock);
                // Stored before the reply is signalled, so a caller whose command 1 succeeded
                // finds the new position in GetCurrent.
                m_current = sound->GetPosition();
            }
            if (!m_replyEvent.GetHandle() || !platform::SetEvent(m_replyEvent)) {
                return E_FAIL;
            }
            if (command == 0) {
                return S_OK;
            }
            // The wait above reported only the command, so a notification that came with it is
            // picked up here; a run of commands cannot hold it back.
            notified = platform::WaitForSingleObject(m_notifyEvent, 0) == WAIT_OBJECT_0;
        }
        if (!notified) {
            continue;
        }
        if (!m_notifyEvent.Reset()) {
            return E_FAIL;
        }
        hr = sound->OnNotification();
        if (FAILED(hr)) {
            return hr;
        }
        // One buffer still playing keeps the loop going; missing buffers are passed over.
        bool playing = false;
        for (std::size_t i = 0; i < sound->GetBufferCount(); ++i) {
            DWORD status = 0;
            platform::ISoundBuffer* b = sound->GetBuffer(i);
            if (!b) {
                continue;
            }
            hr = b->GetStatus(&status);
            if (FAILED(hr)) {
                return hr;
            }
            if (status & platform::SOUND_STATUS_PLAYING) {
                playing = true;
            }
        }
        if (!playing) {
            return S_OK; // the sound has ended
        }
    }
}

} // namespace Sound
