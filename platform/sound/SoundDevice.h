// Capture and playback devices with looping buffers and position
// notifications. Two back ends serve this one interface: the PulseAudio client
// library (which also reaches PipeWire through pipewire-pulse) and a virtual
// device of our own, listed when KORVEX_VIRTUAL_SOUND is set (see README).
//
// The buffers hold the bytes in the caller's format. Where the server cannot
// take that format (64-bit float) the layer converts on the way in and out.
#pragma once

#include "platform/core/WinTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Results of the device layer besides the common ones of WinTypes.h.
constexpr HRESULT SOUND_E_NODRIVER = static_cast<HRESULT>(0x88780078u);   // no such device / no server
constexpr HRESULT SOUND_E_BADFORMAT = static_cast<HRESULT>(0x88780064u);  // format not offered
constexpr HRESULT SOUND_E_BUFFERLOST = static_cast<HRESULT>(0x88780096u); // buffer must be restored
constexpr HRESULT SOUND_E_GENERIC = E_FAIL;

// Start / Play flags.
constexpr DWORD SOUND_CAPTURE_LOOPING = 0x1;
constexpr DWORD SOUND_PLAY_LOOPING = 0x1;
// Status bits.
constexpr DWORD SOUND_STATUS_PLAYING = 0x1; // also "capturing" for a capture buffer
constexpr DWORD SOUND_STATUS_BUFFERLOST = 0x2;
constexpr DWORD SOUND_STATUS_LOOPING = 0x4;
// Lock flags.
constexpr DWORD SOUND_LOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD SOUND_LOCK_ENTIREBUFFER = 0x2;
// Cooperative level; accepted for the callers' sake, nothing depends on it here.
constexpr DWORD SOUND_COOP_NORMAL = 0x1;

// Called from the device's own thread when a notification position is passed
// (typically sets an event). Must not block.
using SoundSignal = std::function<void()>;

struct SoundPositionNotify {
    DWORD offset = 0; // byte offset in the buffer; the signal fires once that byte is done
    SoundSignal signal;
};

// Enumeration callback: guid is null for the system's default device, which
// comes first. Returning FALSE ends the enumeration.
using SoundEnumCallback = BOOL (*)(const GUID* guid, const wchar_t* description, const wchar_t* module, void* context);

class ISoundCaptureBuffer {
public:
    virtual ~ISoundCaptureBuffer() = default;
    virtual HRESULT GetBufferBytes(DWORD* bytes) = 0;
    virtual HRESULT SetNotificationPositions(DWORD count, const SoundPositionNotify* positions) = 0;
    virtual HRESULT Start(DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // capture: where the device writes next; read: bytes before it are safe to read.
    virtual HRESULT GetCurrentPosition(DWORD* capture, DWORD* read) = 0;
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
};

struct SoundCaptureBufferDesc {
    DWORD bufferBytes = 0;
    const WAVEFORMATEX* format = nullptr;
};

class ISoundCaptureDevice {
public:
    virtual ~ISoundCaptureDevice() = default;
    virtual HRESULT CreateCaptureBuffer(const SoundCaptureBufferDesc& desc,
                                        std::unique_ptr<ISoundCaptureBuffer>& out) = 0;
};

class ISoundBuffer {
public:
    virtual ~ISoundBuffer() = default;
    virtual HRESULT GetBufferBytes(DWORD* bytes) = 0;
    virtual HRESULT SetNotificationPositions(DWORD count, const SoundPositionNotify* positions) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // play: the next byte the device takes; write: bytes from here on may be written.
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    virtual HRESULT SetCurrentPosition(DWORD play) = 0;
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
    // Our buffers are never lost; kept so that callers written for lost
    // buffers work unchanged.
    virtual HRESULT Restore() = 0;
};

struct SoundBufferDesc {
    DWORD flags = 0;
    DWORD bufferBytes = 0;
    const WAVEFORMATEX* format = nullptr;
    GUID algorithm3D = GUID_NULL;
};

class ISoundDevice {
public:
    virtual ~ISoundDevice() = default;
    virtual HRESULT SetCooperativeLevel(const void* window, DWORD level) = 0;
    virtual HRESULT CreateSoundBuffer(const SoundBufferDesc& desc, std::unique_ptr<ISoundBuffer>& out) = 0;
};

HRESULT SoundCaptureEnumerate(SoundEnumCallback callback, void* context);
HRESULT SoundPlaybackEnumerate(SoundEnumCallback callback, void* context);
// device null or all zero: the default device.
HRESULT SoundCaptureCreate(const GUID* device, std::unique_ptr<ISoundCaptureDevice>& out);
HRESULT SoundPlaybackCreate(const GUID* device, std::unique_ptr<ISoundDevice>& out);

// The GUID under which a server device name is listed; stable across runs.
GUID SoundDeviceGuid(bool capture, const std::string& serverName);

// Where error texts of the layer (the server's own words included) go.
// Default: standard error. Pass an empty function to drop them.
void SetSoundLog(std::function<void(const std::string&)> log);
// The last error text reported on the calling thread ("" when none).
std::string GetLastSoundError();

} // namespace platform
