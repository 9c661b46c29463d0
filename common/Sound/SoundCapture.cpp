/*
 * Records sound continuously and passes it from the capture thread to the UI thread. Run opens the
 * device, builds the looping buffer and then stays in CaptureLoop until the stop event is set or a
 * call fails. In the loop a notification leads to ReadCaptured, which locks the finished periods
 * and gives them to OnData; TakeData later swaps the collected bytes out. The listener's lock
 * guards those bytes and the window to notify. Prepare has to come before Run, since it creates
 * the stop event without which CaptureLoop refuses to start.
 */
#include "common/Sound/SoundCapture.h"

#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/CriticalSection.h"

#include <algorithm>

namespace Sound {

// ---------------------------------------------------------------- listener

CCaptureListener::~CCaptureListener()
{
    if (m_stopEvent) {
        platform::CloseHandle(m_stopEvent);
    }
}

// The event lives from the first successful call to the destructor and is merely reset later, so a
// stop request left from the previous run does not end the next one at once.
bool CCaptureListener::Prepare()
{
    {
        GenericUtility::CCriticalSectionLock lock(m_lock);
        m_data.clear();
    }
    if (m_stopEvent) {
        return platform::ResetEvent(m_stopEvent);
    }
    m_stopEvent = platform::CreateEvent(true, false);
    return m_stopEvent != nullptr;
}

platform::Handle CCaptureListener::GetStopEvent() { return m_stopEvent; }

void CCaptureListener::OnData(const unsigned char* bytes, DWORD count)
{
    // The message is posted while the lock is held, so once SetNotify has returned no further tick
    // goes to the previous window.
    GenericUtility::CCriticalSectionLock lock(m_lock);
    m_data.insert(m_data.end(), bytes, bytes + count);
    if (m_notifyWindow && m_timerId != 0) {
        m_notifyWindow->PostMessage(platform::kTimerMessage, static_cast<WPARAM>(m_timerId), 0);
    }
}

void CCaptureListener::TakeData(fast_stl::fast_vector<unsigned char>& out)
{
    out.clear();
    {
        GenericUtility::CCriticalSectionLock lock(m_lock);
        if (m_data.empty()) {
            return;
        }
    }
    // Allocate outside the lock, so the capture thread never waits for it.
    if (m_reserve != 0 && out.capacity() < m_reserve) {
        fast_stl::fast_vector<unsigned char> block;
        block.reserve(static_cast<std::size_t>(m_reserve));
        out.swap(block);
    }
    // Bytes delivered between the two locks are part of this swap. The store goes on with the
    // emptied block of out, which is why its capacity was prepared above.
    GenericUtility::CCriticalSectionLock lock(m_lock);
    out.swap(m_data);
}

void CCaptureListener::SetNotify(platform::IWindowHandle* window, std::uint64_t timerId)
{
    GenericUtility::CCriticalSectionLock lock(m_lock);
    m_notifyWindow = window;
    m_timerId = timerId;
}

// ---------------------------------------------------------------- runner

CCaptureRunner::CCaptureRunner() : m_format(DSP::MakeWaveFormat(1, 8000, 8)) {}

bool CCaptureRunner::Prepare() { return m_listener && m_listener->Prepare(); }

bool CCaptureRunner::RequestStop()
{
    if (!m_listener || !m_listener->GetStopEvent()) {
        return false;
    }
    return platform::SetEvent(m_listener->GetStopEvent());
}

void CCaptureRunner::SetPeriod(int periodMs)
{
    m_period = std::clamp(periodMs, 1, 1000);
    // Rounded up, so the periods span at least 2000 ms: 125 ms gives 2124 / 125 = 16, and 300 ms
    // gives 2299 / 300 = 7, which is 2100 ms.
    m_count = (m_period + 1999) / m_period;
}

void CCaptureRunner::UpdateListenerReserve()
{
    if (!m_listener) {
        return;
    }
    if (m_format.wFormatTag == WAVE_FORMAT_PCM || m_format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        m_listener->SetReserve(2 * DSP::SecondsToBytes(m_format, m_period * 0.001));
    }
}

// Returns the thread's exit code: 0 when the stop event ended the loop and the last read
// succeeded, 1 for a failure at some step.
DWORD CCaptureRunner::Run()
{
    // Settings may hold a GUID of a device that has gone since; opening it
    // fails and so does the run, which the owner reports.
    const GUID device = m_device;
    std::unique_ptr<platform::ISoundCaptureDevice> dev;
    HRESULT hr = platform::SoundCaptureCreate(device == GUID_NULL ? nullptr : &device, dev);
    if (FAILED(hr)) {
        return 1;
    }
    std::unique_ptr<CCaptureBuffer> buffer;
    hr = CCaptureBuffer::Create(dev.get(), m_format, m_period, m_count, buffer);
    if (FAILED(hr)) {
        return 1;
    }
    hr = buffer->CaptureLoop(m_listener);
    buffer.reset(); // the buffer goes before its device
    dev.reset();
    return FAILED(hr) ? 1 : 0;
}

// ---------------------------------------------------------------- buffer

CCaptureBuffer::~CCaptureBuffer() { m_buffer.reset(); }

HRESULT CCaptureBuffer::Create(platform::ISoundCaptureDevice* device, const WAVEFORMATEX& format, int periodMs,
                               int count, std::unique_ptr<CCaptureBuffer>& out)
{
    out.reset();
    if (!device) {
        return E_INVALIDARG;
    }
    const std::uint64_t period = DSP::SecondsToBytes(format, periodMs * 0.001);
    const std::uint64_t total = period * static_cast<std::uint64_t>(std::max(count, 0));
    // The device takes 32-bit sizes: a size that does not fit is refused
    // rather than wrapped into a wrong, smaller buffer.
    if (period == 0 || count <= 0 || total == 0 || total > 0xFFFFFFFFu) {
        return E_INVALIDARG;
    }
    platform::SoundCaptureBufferDesc desc;
    desc.bufferBytes = static_cast<DWORD>(total);
    desc.format = &format;
    std::unique_ptr<platform::ISoundCaptureBuffer> buffer;
    HRESULT hr = device->CreateCaptureBuffer(desc, buffer);
    if (FAILED(hr)) {
        return hr;
    }
    if (!buffer) {
        return E_FAIL;
    }
    std::unique_ptr<CCaptureBuffer> self = Attach(std::move(buffer));
    hr = self->SetNotifications(static_cast<DWORD>(count));
    if (FAILED(hr)) {
        return hr;
    }
    out = std::move(self);
    return S_OK;
}

std::unique_ptr<CCaptureBuffer> CCaptureBuffer::Attach(std::unique_ptr<platform::ISoundCaptureBuffer> buffer)
{
    std::unique_ptr<CCaptureBuffer> self(new CCaptureBuffer);
    self->m_buffer = std::move(buffer);
    return self;
}

// Has to succeed before CaptureLoop and ReadCaptured are used: it sets the period size they divide
// by and the event they wait on.
HRESULT CCaptureBuffer::SetNotifications(DWORD count)
{
    if (!m_buffer) {
        return E_FAIL;
    }
    if (count == 0) {
        return E_INVALIDARG;
    }
    HRESULT hr = m_buffer->GetBufferBytes(&m_bufferBytes);
    if (FAILED(hr)) {
        return hr;
    }
    m_readOffset = 0;
    m_periodBytes = m_bufferBytes / count;
    // The size reported by the device must split evenly: 16000 bytes and 16 periods give 1000
    // bytes each.
    if (m_periodBytes == 0 || m_bufferBytes % count != 0) {
        return E_FAIL;
    }
    platform::Handle h = platform::CreateEvent(true, false);
    if (!h) {
        return E_FAIL;
    }
    std::shared_ptr<platform::KernelObject> event(h, [](platform::KernelObject* e) { platform::CloseHandle(e); });
    std::vector<platform::SoundPositionNotify> positions;
    positions.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        // The position is the last byte of the period, so with 1000-byte periods the signals sit
        // at 999, 1999 and so on. The lambda's own reference keeps the event open.
        positions.push_back({m_periodBytes * (i + 1) - 1, [event] { platform::SetEvent(event.get()); }});
    }
    hr = m_buffer->SetNotificationPositions(count, positions.data());
    if (FAILED(hr)) {
        return hr;
    }
    m_event = std::move(event);
    m_positions = std::move(positions);
    return S_OK;
}

HRESULT CCaptureBuffer::CaptureLoop(CSoundCapture::CaptureListener* listener)
{
    if (!m_event || !listener || !platform::ResetEvent(m_event.get()) || !m_buffer) {
        return E_FAIL;
    }
    // Without a stop event nothing could end the loop (there is no message
    // queue to wake it), so such a listener is refused instead of hanging.
    platform::Handle stop = listener->GetStopEvent();
    if (!stop) {
        return E_FAIL;
    }
    HRESULT hr = m_buffer->Start(platform::SOUND_CAPTURE_LOOPING);
    if (FAILED(hr)) {
        return hr;
    }
    const platform::Handle objects[2] = {stop, m_event.get()};
    for (;;) {
        // When both are signalled the lower index is reported, so a stop request wins over pending
        // data; the read after the loop collects that.
        DWORD r = platform::WaitForMultipleObjects(2, objects, false, INFINITE);
        if (r == WAIT_OBJECT_0) {
            break;
        }
        if (r != WAIT_OBJECT_0 + 1) {
            m_buffer->Stop();
            return E_FAIL;
        }
        // Reset comes before the read. A period ending while ReadCaptured runs then sets the event
        // again and wakes the next wait; resetting afterwards would wipe out that signal.
        if (!platform::ResetEvent(m_event.get())) {
            m_buffer->Stop();
            return E_FAIL;
        }
        hr = ReadCaptured(listener);
        if (FAILED(hr)) {
            m_buffer->Stop();
            return hr;
        }
    }
    hr = m_buffer->Stop();
    if (FAILED(hr)) {
        return hr;
    }
    // Whole periods captured since the last notification still count.
    hr = ReadCaptured(listener);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CCaptureBuffer::ReadCaptured(CSoundCapture::CaptureListener* listener)
{
    if (!m_buffer) {
        return E_FAIL;
    }
    DWORD capture = 0, read = 0;
    HRESULT hr = m_buffer->GetCurrentPosition(&capture, &read);
    if (FAILED(hr)) {
        return hr;
    }
    // The stretch from read to capture is being written, so an unread offset inside it has been
    // overtaken. With read 3000 and capture 3500, an offset of 3200 is an overrun and 2000 is not.
    // The second branch covers a stretch that wraps: read 15800 and capture 200 make 100 an
    // overrun.
    const DWORD offset = m_readOffset;
    bool overrun;
    if (read <= capture) {
        overrun = read < offset && offset <= capture;
    } else {
        overrun = offset <= capture || offset > read;
    }
    if (overrun) {
        m_readOffset = capture; // the bytes skipped are lost
    }
    // Distance around the ring: in 16000 bytes, read 3000 and offset 14000 give -11000, and adding
    // 16000 makes 5000.
    auto available = static_cast<std::int32_t>(read - m_readOffset);
    if (available < 0) {
        available += static_cast<std::int32_t>(m_bufferBytes);
    }
    // An unfinished period waits for the next call: 2500 bytes ready with 1000-byte periods yield
    // 2000. S_FALSE below is a success code, so CaptureLoop keeps running.
    DWORD whole = static_cast<DWORD>(available) / m_periodBytes * m_periodBytes;
    if (whole < m_periodBytes) {
        return S_FALSE;
    }
    void *part1 = nullptr, *part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    // A range running past the buffer's end comes back as two parts: 2000 bytes from offset 15000
    // of 16000 are 1000 at the end and 1000 at the start.
    hr = m_buffer->Lock(m_readOffset, whole, &part1, &bytes1, &part2, &bytes2, 0);
    if (FAILED(hr)) {
        return hr;
    }
    m_readOffset = (m_readOffset + bytes1) % m_bufferBytes;
    listener->OnData(static_cast<const unsigned char*>(part1), bytes1);
    if (part2) {
        m_readOffset = (m_readOffset + bytes2) % m_bufferBytes;
        listener->OnData(static_cast<const unsigned char*>(part2), bytes2);
    }
    m_buffer->Unlock(part1, bytes1, part2, bytes2);
    return S_OK;
}

} // namespace Sound
