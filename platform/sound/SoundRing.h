// The looping buffer shared by every back end: the bytes in the caller's
// format, the device cursor, the notification positions and the lock/unlock
// rules. A back end only moves bytes in (capture) or out (playback) in real
// time; everything the callers see is decided here.
#pragma once

#include "platform/sound/SoundDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::sound_detail {

class SoundRing {
public:
    SoundRing(DWORD bytes, const WAVEFORMATEX& format);

    DWORD Size() const { return static_cast<DWORD>(data_.size()); }
    const WAVEFORMATEX& Format() const { return format_; }
    std::uint8_t SilenceByte() const { return format_.wBitsPerSample == 8 ? 0x80 : 0x00; }

    HRESULT SetNotifications(DWORD count, const SoundPositionNotify* positions);
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD flags,
                 bool fromWriteCursor);
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) const;

    // Capture side: append n bytes at the cursor, wrapping; fires the positions passed.
    void Produce(const std::uint8_t* bytes, std::size_t n);
    // Capture side: append n bytes of silence (a hole in the stream).
    void ProduceSilence(std::size_t n);
    // Playback side: take n bytes at the cursor into out. Without looping the
    // device stops at the buffer's end and the rest of out is silence.
    void Consume(std::uint8_t* out, std::size_t n);

    void SetRunning(bool running, bool looping);
    bool Running() const;
    bool Looping() const;
    DWORD Cursor() const;
    void SetCursor(DWORD cursor);
    // The span the device is busy with right after the cursor (the last
    // transfer's size), reported as the gap between the two cursors.
    DWORD Busy() const;

    // The device is gone: every waiter is woken so that its next call fails.
    void Fail(const std::string& why);
    bool Failed() const { return failed_.load(); }

private:
    void Advance(std::size_t n, std::vector<SoundSignal>& fire);
    void FireAll();

    WAVEFORMATEX format_;
    std::vector<std::uint8_t> data_;
    mutable std::mutex mutex_;
    std::vector<SoundPositionNotify> positions_;
    DWORD cursor_ = 0;
    DWORD busy_ = 0;
    bool running_ = false;
    bool looping_ = false;
    std::atomic<bool> failed_{false};
};

// What a back end puts under a buffer: the ring it fills or drains in real
// time and how the device starts, stops and seeks. The buffer objects the
// callers see are the same for every back end and built on this.
class RingDriver {
public:
    RingDriver(DWORD bytes, const WAVEFORMATEX& format) : ring_(bytes, format) {}
    virtual ~RingDriver() = default;
    RingDriver(const RingDriver&) = delete;
    RingDriver& operator=(const RingDriver&) = delete;

    // Starts or stops the device; a failed device answers SOUND_E_NODRIVER.
    virtual HRESULT Run(bool run, bool looping) = 0;
    // Playback: the next byte heard and the next byte the device takes.
    // Without a latency of its own a device hears what it takes.
    virtual void PlaybackCursors(DWORD& play, DWORD& write) { play = write = ring_.Cursor(); }
    // Playback: moves the cursor (already checked to lie in the buffer).
    virtual void Seek(DWORD cursor) { ring_.SetCursor(cursor); }

    SoundRing ring_;
};

// Opens a back end's driver for a buffer whose size and format have been
// checked: whole frames of a device format.
using DriverOpener = std::function<HRESULT(DWORD bytes, const WAVEFORMATEX& format, std::unique_ptr<RingDriver>& out)>;

// The device objects of a back end, given how it opens its drivers.
std::unique_ptr<ISoundCaptureDevice> MakeCaptureDevice(DriverOpener open);
std::unique_ptr<ISoundDevice> MakePlaybackDevice(DriverOpener open);

// Frame conversion between the caller's format and what the server takes.
// Only 64-bit float needs it: the server takes 32-bit float instead.
bool NeedsConversion(const WAVEFORMATEX& format);
WORD ServerBytesPerFrame(const WAVEFORMATEX& format);
void ServerToClient(const WAVEFORMATEX& format, const std::uint8_t* in, std::size_t frames, std::uint8_t* out);
void ClientToServer(const WAVEFORMATEX& format, const std::uint8_t* in, std::size_t frames, std::uint8_t* out);

// The formats every back end takes: 8/16-bit PCM, 32/64-bit float, 1 or 2
// channels, consistent block align and byte rate, 1..384000 Hz.
bool IsDeviceFormat(const WAVEFORMATEX* format);

// Reports an error text to the log and keeps it as the thread's last error.
void ReportSoundError(const std::string& text);

std::wstring WidenUtf8(const std::string& text);

} // namespace platform::sound_detail
