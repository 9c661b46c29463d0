// Sounds played through a device buffer: CSound holds the buffer and its
// wave source; CStreamingSound streams a longer source through a looping
// buffer of 16 segments, refilling what has been played at each segment end.
#pragma once

#include "common/DSP/WaveFile.h"
#include "platform/core/Sync.h"
#include "platform/sound/SoundDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DSP {

class CStreamingSound;

class CSound {
public:
    virtual ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    HRESULT Play();
    // Fills the whole buffer from the source, starting offset bytes into the
    // data; the rest is silence, or the data again with repeat.
    HRESULT FillFromSource(platform::ISoundBuffer* buffer, bool repeat, std::uint64_t offset);
    // S_FALSE when the buffer was not lost; restored (optional) tells whether it was.
    static HRESULT RestoreIfLost(platform::ISoundBuffer* buffer, bool* restored);
    platform::ISoundBuffer* PickBuffer();

    platform::ISoundBuffer* GetBuffer(std::size_t i) const
    {
        return i < m_buffers.size() ? m_buffers[i].get() : nullptr;
    }
    std::size_t GetBufferCount() const { return m_buffers.size(); }
    DWORD GetBufferSize() const { return m_bufferSize; }

protected:
    CSound(std::unique_ptr<platform::ISoundBuffer> buffer, DWORD bufferSize, std::unique_ptr<CWaveFile> source,
           DWORD creationFlags);

    // Reads up to n bytes of the source, keeping count of where it stands.
    HRESULT ReadSource(std::uint8_t* out, DWORD n, DWORD& got);
    HRESULT RewindSource(std::uint64_t offset);
    std::uint8_t SilenceByte() const;

    std::vector<std::unique_ptr<platform::ISoundBuffer>> m_buffers;
    DWORD m_bufferSize = 0;
    std::unique_ptr<CWaveFile> m_source;
    DWORD m_creationFlags = 0;
    // Bytes from the data start to the source's read position; the source is
    // a block in memory when m_memorySource is set.
    std::uint64_t m_sourceRead = 0;
    bool m_memorySource = false;

    friend HRESULT CreateStreamingSoundFromMemory(platform::ISoundDevice*, const void*, std::uint64_t,
                                                  const WAVEFORMATEX*, const GUID&, std::uint64_t, platform::Handle,
                                                  std::unique_ptr<CStreamingSound>&);
};

class CStreamingSound : public CSound {
public:
    HRESULT Restart(std::uint64_t start, bool loop);
    HRESULT OnNotification();
    HRESULT WriteBlock(std::uint8_t* destination, DWORD n, DWORD* written);
    HRESULT UpdatePlayPosition(DWORD playCursor);

    std::uint64_t GetPosition() const { return m_position; }
    std::uint64_t GetSilence() const { return m_silence; }
    std::uint64_t GetNextWrite() const { return m_nextWrite; }
    std::uint64_t GetNotifySize() const { return m_notifySize; }
    bool GetLoop() const { return m_loop; }

private:
    CStreamingSound(std::unique_ptr<platform::ISoundBuffer> buffer, DWORD bufferSize, std::unique_ptr<CWaveFile> source,
                    std::uint64_t notifySize);

    std::uint64_t m_position = 0;
    std::uint64_t m_notifySize = 0;
    std::uint64_t m_nextWrite = 0;
    std::uint64_t m_silence = 0;
    bool m_loop = false;

    friend HRESULT CreateStreamingSound(platform::ISoundDevice*, std::unique_ptr<CWaveFile>, const GUID&, std::uint64_t,
                                        platform::Handle, std::unique_ptr<CStreamingSound>&);
};

// A streaming sound over size bytes at data (borrowed; must stay valid and
// unchanged while it plays).
HRESULT CreateStreamingSoundFromMemory(platform::ISoundDevice* device, const void* data, std::uint64_t size,
                                       const WAVEFORMATEX* format, const GUID& algorithm3D, std::uint64_t notifySize,
                                       platform::Handle notifyEvent, std::unique_ptr<CStreamingSound>& out);

// A looping buffer of 16 segments of notifySize bytes, each end signalling
// notifyEvent, filled from the start of source.
HRESULT CreateStreamingSound(platform::ISoundDevice* device, std::unique_ptr<CWaveFile> source, const GUID& algorithm3D,
                             std::uint64_t notifySize, platform::Handle notifyEvent,
                             std::unique_ptr<CStreamingSound>& out);

} // namespace DSP
