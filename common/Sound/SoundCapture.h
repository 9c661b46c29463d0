// Live capture on a thread of its own: a looping capture buffer of equal
// periods, a notification at the end of each, whole periods handed to a
// listener that keeps them for the UI thread.
#pragma once

#include "common/GenericUtility/Thread.h"
#include "common/fast_stl/fast_vector.h"
#include "platform/core/Sync.h"
#include "platform/core/WindowHandle.h"
#include "platform/sound/SoundDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Sound {

class CSoundCapture {
public:
    class CaptureListener {
    public:
        virtual ~CaptureListener() = default;
        // The event whose signal ends the capture loop.
        virtual platform::Handle GetStopEvent() = 0;
        // Captured bytes, in order, on the capture thread.
        virtual void OnData(const unsigned char* bytes, DWORD count) = 0;
    };
};

// Keeps captured bytes until the UI thread takes them; in boost mode it also
// posts the capture timer tick itself after every delivery.
class CCaptureListener : public CSoundCapture::CaptureListener {
public:
    CCaptureListener() = default;
    ~CCaptureListener() override;
    CCaptureListener(const CCaptureListener&) = delete;
    CCaptureListener& operator=(const CCaptureListener&) = delete;

    // UI thread: empties the data and makes (or resets) the stop event.
    bool Prepare();
    platform::Handle GetStopEvent() override;
    void OnData(const unsigned char* bytes, DWORD count) override;
    // UI thread: out receives every byte captured since the last take; the
    // two blocks alternate, so the capture thread seldom allocates.
    void TakeData(fast_stl::fast_vector<unsigned char>& out);
    // UI thread: where to post the tick (null window or id 0: post nothing).
    void SetNotify(platform::IWindowHandle* window, std::uint64_t timerId);

    void SetReserve(std::uint64_t bytes) { m_reserve = bytes; }
    std::uint64_t GetReserve() const { return m_reserve; }

private:
    platform::Handle m_stopEvent = nullptr;
    std::uint64_t m_reserve = 0;
    fast_stl::fast_vector<unsigned char> m_data;
    platform::CriticalSection m_lock;
    platform::IWindowHandle* m_notifyWindow = nullptr;
    std::uint64_t m_timerId = 0;
};

// The capture thread's body.
class CCaptureRunner : public GenericUtility::CThread::Runnable {
public:
    CCaptureRunner();
    CCaptureRunner(const CCaptureRunner&) = delete;
    CCaptureRunner& operator=(const CCaptureRunner&) = delete;

    bool Prepare() override;
    DWORD Run() override;
    bool RequestStop() override;

    // Reserve of two periods for the listener's take (PCM and float only).
    void UpdateListenerReserve();

    void SetListener(CCaptureListener* listener) { m_listener = listener; }
    void SetDevice(const GUID& device) { m_device = device; }
    void SetFormat(const WAVEFORMATEX& format) { m_format = format; }
    // The period clamped to 1..1000 ms, and as many periods as cover two seconds.
    void SetPeriod(int periodMs);
    int GetPeriod() const { return m_period; }
    int GetCount() const { return m_count; }
    const WAVEFORMATEX& GetFormat() const { return m_format; }

private:
    CCaptureListener* m_listener = nullptr;
    GUID m_device = GUID_NULL;
    WAVEFORMATEX m_format;
    int m_period = 125;
    int m_count = 16;
};

// The looping capture buffer while Run lasts.
class CCaptureBuffer {
public:
    ~CCaptureBuffer();
    CCaptureBuffer(const CCaptureBuffer&) = delete;
    CCaptureBuffer& operator=(const CCaptureBuffer&) = delete;

    static HRESULT Create(platform::ISoundCaptureDevice* device, const WAVEFORMATEX& format, int periodMs, int count,
                          std::unique_ptr<CCaptureBuffer>& out);
    // Wraps a buffer that exists already (scripted buffers in tests).
    static std::unique_ptr<CCaptureBuffer> Attach(std::unique_ptr<platform::ISoundCaptureBuffer> buffer);

    HRESULT SetNotifications(DWORD count);
    HRESULT CaptureLoop(CSoundCapture::CaptureListener* listener);
    // S_FALSE when less than one whole period was ready.
    HRESULT ReadCaptured(CSoundCapture::CaptureListener* listener);

    DWORD GetPeriodBytes() const { return m_periodBytes; }
    DWORD GetReadOffset() const { return m_readOffset; }
    platform::Handle GetNotificationEvent() const { return m_event ? m_event.get() : nullptr; }

private:
    CCaptureBuffer() = default;

    std::unique_ptr<platform::ISoundCaptureBuffer> m_buffer;
    DWORD m_bufferBytes = 0;
    // Shared with the device's signals, so a late signal never meets a closed event.
    std::shared_ptr<platform::KernelObject> m_event;
    std::vector<platform::SoundPositionNotify> m_positions;
    DWORD m_periodBytes = 0;
    DWORD m_readOffset = 0;
};

} // namespace Sound
