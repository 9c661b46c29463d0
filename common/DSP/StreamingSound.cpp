/*
 * Plays a wave source through a looping device buffer and keeps that buffer filled. Creation sets
 * a notification at each segment end, fills the buffer and leaves it stopped; Play starts it, and
 * OnNotification must then run on each event. OnNotification works out the play position, stops at
 * the end of the sound, and otherwise refills the stretch already played through WriteBlock. The
 * refill point m_nextWrite, the source position m_sourceRead and the silence count m_silence
 * together tie buffer offsets to sound offsets, so reads and rewinds go through ReadSource and
 * RewindSource.
 */
#include "common/DSP/StreamingSound.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace DSP {

namespace {
constexpr DWORD kSegments = 16;
// Position notify, global focus, accurate play cursor.
constexpr DWORD kStreamingBufferFlags = 0x18100;
} // namespace

// ---------------------------------------------------------------- CSound

CSound::CSound(std::unique_ptr<platform::ISoundBuffer> buffer, DWORD bufferSize, std::unique_ptr<CWaveFile> source,
               DWORD creationFlags)
    : m_bufferSize(bufferSize), m_source(std::move(source)), m_creationFlags(creationFlags)
{
    m_buffers.push_back(std::move(buffer));
}

CSound::~CSound()
{
    // Releases the buffers before the source; the implicit member destruction would run the other
    // way round, since m_source is declared later.
    m_buffers.clear();
    m_source.reset();
}

std::uint8_t CSound::SilenceByte() const
{
    const WAVEFORMATEX* f = m_source ? m_source->GetFormat() : nullptr;
    // Eight-bit PCM is unsigned with its midpoint at 0x80; wider samples are signed and rest at
    // zero.
    return f && f->wBitsPerSample == 8 ? 0x80 : 0x00;
}

HRESULT CSound::ReadSource(std::uint8_t* out, DWORD n, DWORD& got)
{
    got = 0;
    HRESULT hr = m_source->Read(out, n, &got);
    if (SUCCEEDED(hr)) {
        // Counted only on success. UpdatePlayPosition derives the play position from this total.
        m_sourceRead += got;
    }
    return hr;
}

HRESULT CSound::RewindSource(std::uint64_t offset)
{
    HRESULT hr = offset == 0 ? m_source->ResetFile() : m_source->SetReadOffset(offset);
    if (SUCCEEDED(hr)) {
        // The count restarts at the new offset, so in a looping sound it is relative to the
        // current lap. The clamp keeps it inside the data.
        m_sourceRead = std::min(offset, m_source->GetSize());
    }
    return hr;
}

// Both S_OK and S_FALSE are successes, so callers test FAILED and use restored to learn whether
// the contents need refilling. The call blocks, retrying every 10 ms while the device still
// reports the buffer as lost.
HRESULT CSound::RestoreIfLost(platform::ISoundBuffer* buffer, bool* restored)
{
    if (!buffer) {
        return CO_E_NOTINITIALIZED;
    }
    if (restored) {
        *restored = false;
    }
    DWORD status = 0;
    HRESULT hr = buffer->GetStatus(&status);
    if (FAILED(hr)) {
        return hr;
    }
    if (!(status & platform::SOUND_STATUS_BUFFERLOST)) {
        return S_FALSE;
    }
    while (buffer->Restore() == platform::SOUND_E_BUFFERLOST) {
        platform::Sleep(10);
    }
    if (restored) {
        *restored = true;
    }
    return S_OK;
}

// Prefers the first buffer that is not playing. When none is found it takes a random one, which
// may cut off a sound in progress. The pointer stays owned by m_buffers.
platform::ISoundBuffer* CSound::PickBuffer()
{
    for (auto& b : m_buffers) {
        DWORD status = 0;
        if (b && SUCCEEDED(b->GetStatus(&status)) && !(status & platform::SOUND_STATUS_PLAYING)) {
            return b.get();
        }
    }
    if (m_buffers.empty()) {
        return nullptr;
    }
    return m_buffers[static_cast<std::size_t>(std::rand()) % m_buffers.size()].get();
}

HRESULT CSound::Play()
{
    if (m_buffers.empty()) {
        return CO_E_NOTINITIALIZED;
    }
    platform::ISoundBuffer* buffer = PickBuffer();
    if (!buffer) {
        return E_FAIL;
    }
    bool restored = false;
    HRESULT hr = RestoreIfLost(buffer, &restored);
    if (FAILED(hr)) {
        return hr;
    }
    // A restored buffer no longer holds its samples, so it is filled from the start of the source
    // before playing.
    if (restored) {
        hr = FillFromSource(buffer, false, 0);
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Looping is needed for streaming: the cursor must keep circling while OnNotification replaces
    // what it has passed.
    return buffer->Play(0, 0, platform::SOUND_PLAY_LOOPING);
}

HRESULT CSound::FillFromSource(platform::ISoundBuffer* buffer, bool repeat, std::uint64_t offset)
{
    if (!buffer || !m_source) {
        return CO_E_NOTINITIALIZED;
    }
    HRESULT hr = RestoreIfLost(buffer, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    void *part1 = nullptr, *part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    // Locking the entire buffer from offset 0 cannot wrap, so the whole block arrives in part1 and
    // the second part is ignored.
    hr = buffer->Lock(0, m_bufferSize, &part1, &bytes1, &part2, &bytes2, platform::SOUND_LOCK_ENTIREBUFFER);
    if (FAILED(hr)) {
        return hr;
    }
    hr = RewindSource(offset);
    if (FAILED(hr)) {
        // Nothing has been written yet, so the lock is released with a length of 0.
        buffer->Unlock(part1, 0, nullptr, 0);
        return hr;
    }
    auto* out = static_cast<std::uint8_t*>(part1);
    DWORD got = 0;
    hr = ReadSource(out, bytes1, got);
    if (SUCCEEDED(hr) && got < bytes1) {
        // With a 1000-byte block and 300 bytes of data, the reads bring got to 300, 600, 900 and
        // 1000, and m_sourceRead ends at 100. If the first read yields nothing, the block becomes
        // silence instead.
        if (repeat && got > 0) {
            // Rewind and read on until the block is full.
            while (SUCCEEDED(hr) && got < bytes1) {
                hr = RewindSource(0);
                DWORD more = 0;
                if (SUCCEEDED(hr)) {
                    hr = ReadSource(out + got, bytes1 - got, more);
                }
                if (more == 0) {
                    break; // an empty source would never fill the block
                }
                got += more;
            }
        }
        std::memset(out + got, SilenceByte(), bytes1 - got);
    }
    buffer->Unlock(part1, bytes1, nullptr, 0);
    return hr;
}

// ---------------------------------------------------------------- CStreamingSound

CStreamingSound::CStreamingSound(std::unique_ptr<platform::ISoundBuffer> buffer, DWORD bufferSize,
                                 std::unique_ptr<CWaveFile> source, std::uint64_t notifySize)
    : CSound(std::move(buffer), bufferSize, std::move(source), 0), m_notifySize(notifySize)
{
}

// Refills the whole buffer from start and sets the cursor to 0. It does not call Play, so starting
// a stopped buffer is left to the caller. A start beyond the data is clamped to its end.
HRESULT CStreamingSound::Restart(std::uint64_t start, bool loop)
{
    platform::ISoundBuffer* buffer = GetBuffer(0);
    if (!buffer || !m_source) {
        return CO_E_NOTINITIALIZED;
    }
    const std::uint64_t dataSize = m_source->GetSize();
    m_loop = loop;
    m_position = std::min(start, dataSize);
    // With the cursor also at 0, equal offsets here mean a full buffer, as UpdatePlayPosition
    // assumes.
    m_nextWrite = 0;
    m_silence = 0;
    HRESULT hr = RestoreIfLost(buffer, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    hr = FillFromSource(buffer, loop, m_position);
    if (FAILED(hr)) {
        return hr;
    }
    if (!loop) {
        const std::uint64_t rest = dataSize - m_position;
        // Records the silence FillFromSource appended: a 16000-byte buffer with 10000 bytes of
        // sound left holds 6000. A nonzero value also tells WriteBlock that the source has ended.
        m_silence = rest < m_bufferSize ? m_bufferSize - rest : 0;
    }
    return buffer->SetCurrentPosition(0);
}

// Handles however much has been played since the last call, judged by the cursor and not by the
// event, so several segment ends may be served at once.
HRESULT CStreamingSound::OnNotification()
{
    platform::ISoundBuffer* buffer = GetBuffer(0);
    if (!buffer || !m_source) {
        return CO_E_NOTINITIALIZED;
    }
    bool restored = false;
    HRESULT hr = RestoreIfLost(buffer, &restored);
    if (FAILED(hr)) {
        return hr;
    }
    if (restored) {
        // The queued samples went with the lost buffer, so streaming resumes from the last
        // computed play position.
        return Restart(m_position, m_loop);
    }
    DWORD play = 0, write = 0;
    hr = buffer->GetCurrentPosition(&play, &write);
    if (FAILED(hr)) {
        return hr;
    }
    // Must precede the refill: it pairs the cursor with the m_nextWrite and m_sourceRead left by
    // the previous refill. Its failure, including E_NOTIMPL for a source not in memory, ends the
    // call here.
    hr = UpdatePlayPosition(play);
    if (FAILED(hr)) {
        return hr;
    }
    // The position alone is not enough: a looping sound can also stand exactly at the data end,
    // but its m_silence stays 0.
    if (m_silence != 0 && m_position >= m_source->GetSize()) {
        // The end of the sound: the thread sees no buffer playing and ends.
        return buffer->Stop();
    }
    // The stretch from the play cursor to the write cursor is already committed to the device. If
    // the refill point lies in it, playback has caught up, and writing resumes at the write
    // cursor. The second branch covers a stretch that wraps past the buffer end.
    const std::uint64_t next = m_nextWrite;
    bool busy;
    if (play <= write) {
        busy = play <= next && next < write;
    } else {
        busy = next <= write || next > play;
    }
    if (busy) {
        m_nextWrite = write;
    }
    // Bytes from the refill point forward to the play cursor, around the ring. With a 16000-byte
    // buffer, play 500 and refill point 15000, this is 1500: 1000 bytes in the first part and 500
    // from the buffer start in the second.
    const DWORD n = static_cast<DWORD>((m_bufferSize + play - m_nextWrite) % m_bufferSize);
    if (n == 0) {
        return S_OK; // nothing played since the last refill
    }
    void *part1 = nullptr, *part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    hr = buffer->Lock(static_cast<DWORD>(m_nextWrite), n, &part1, &bytes1, &part2, &bytes2, 0);
    if (FAILED(hr)) {
        return hr;
    }
    DWORD written1 = 0, written2 = 0;
    hr = WriteBlock(static_cast<std::uint8_t*>(part1), bytes1, &written1);
    if (SUCCEEDED(hr)) {
        m_nextWrite = (m_nextWrite + written1) % m_bufferSize;
        if (part2 && bytes2 != 0) {
            hr = WriteBlock(static_cast<std::uint8_t*>(part2), bytes2, &written2);
            if (SUCCEEDED(hr)) {
                m_nextWrite = (m_nextWrite + written2) % m_bufferSize;
            }
        }
    }
    // Runs even after a failed write, so the lock is not left held. The counts cover only
    // completed parts, and a write error takes precedence over an unlock error.
    HRESULT unlock = buffer->Unlock(part1, written1, part2, written2);
    if (FAILED(hr)) {
        return hr;
    }
    return unlock;
}

// Fills n bytes with sound, then with the sound again when looping, or with silence. On success
// the whole block is written, which lets the caller advance m_nextWrite by n; on failure written
// stays 0.
HRESULT CStreamingSound::WriteBlock(std::uint8_t* destination, DWORD n, DWORD* written)
{
    if (!destination || !written) {
        return E_INVALIDARG;
    }
    *written = 0;
    if (!m_source) {
        return CO_E_NOTINITIALIZED;
    }
    if (m_silence != 0) {
        std::memset(destination, SilenceByte(), n);
        // The count keeps growing after the end, so the computed position goes on advancing until
        // the last real sample has been played.
        m_silence += n;
        *written = n;
        return S_OK;
    }
    DWORD got = 0;
    HRESULT hr = ReadSource(destination, n, got);
    if (FAILED(hr)) {
        return hr;
    }
    if (got < n) {
        if (m_loop) {
            // With 300 bytes left and n = 1000, the loop rewinds and takes 700 more from the
            // start. Sources shorter than the block go round several times.
            while (got < n) {
                hr = RewindSource(0);
                DWORD more = 0;
                if (SUCCEEDED(hr)) {
                    hr = ReadSource(destination + got, n - got, more);
                }
                if (FAILED(hr)) {
                    return hr;
                }
                if (more == 0) {
                    break; // an empty source cannot fill the block
                }
                got += more;
            }
            std::memset(destination + got, SilenceByte(), n - got);
        } else {
            std::memset(destination + got, SilenceByte(), n - got);
            // The first silence after the data starts the count. If the data ends exactly at a
            // block end, got is 0 on the next call and the whole block is counted.
            m_silence = n - got;
        }
    }
    *written = n;
    return S_OK;
}

HRESULT CStreamingSound::UpdatePlayPosition(DWORD playCursor)
{
    if (!m_source || !m_memorySource) {
        return E_NOTIMPL;
    }
    // Bytes still to be played, from the cursor forward to the refill point. With a 16000-byte
    // buffer, refill point 2000 and play 3000, 15000 are queued; 18000 written so far puts the
    // position at 3000.
    std::uint64_t queued = (m_nextWrite + m_bufferSize - playCursor) % m_bufferSize;
    if (queued == 0) {
        queued = m_bufferSize; // a full lap is queued
    }
    const std::uint64_t written = m_sourceRead + m_silence;
    const std::uint64_t dataSize = m_source->GetSize();
    // Also keeps the remainder below from dividing by zero.
    if (dataSize == 0) {
        return S_OK;
    }
    if (written >= queued) {
        m_position = std::min(written - queued, dataSize);
    } else {
        // The source was rewound while older bytes are still queued, so the position lies in an
        // earlier lap. With 20000 bytes of data, 4000 read and 15000 queued, it is 20000 - 11000 =
        // 9000. The remainder covers sources that fit into the queue several times.
        m_position = dataSize - ((queued - written) % dataSize);
    }
    return S_OK;
}

// ---------------------------------------------------------------- creation

HRESULT CreateStreamingSound(platform::ISoundDevice* device, std::unique_ptr<CWaveFile> source, const GUID& algorithm3D,
                             std::uint64_t notifySize, platform::Handle notifyEvent,
                             std::unique_ptr<CStreamingSound>& out)
{
    // Cleared first and assigned only at the end, so a failed call leaves out empty.
    out.reset();
    if (!device) {
        return CO_E_NOTINITIALIZED;
    }
    if (!source || !notifyEvent || !source->GetFormat()) {
        return E_INVALIDARG;
    }
    const std::uint64_t total = kSegments * notifySize;
    if (notifySize == 0 || total > 0xFFFFFFFFu) {
        return E_INVALIDARG;
    }
    platform::SoundBufferDesc desc;
    desc.flags = kStreamingBufferFlags;
    desc.bufferBytes = static_cast<DWORD>(total);
    desc.format = source->GetFormat();
    desc.algorithm3D = algorithm3D;
    std::unique_ptr<platform::ISoundBuffer> buffer;
    HRESULT hr = device->CreateSoundBuffer(desc, buffer);
    if (FAILED(hr)) {
        return hr;
    }
    if (!buffer) {
        return E_FAIL;
    }
    std::vector<platform::SoundPositionNotify> positions;
    for (DWORD i = 0; i < kSegments; ++i) {
        // Each position is the last byte of a segment: 999, 1999 and so on up to 15999 for
        // notifySize 1000. All of them set the same event.
        positions.push_back(
            {static_cast<DWORD>(notifySize * (i + 1) - 1), [notifyEvent] { platform::SetEvent(notifyEvent); }});
    }
    hr = buffer->SetNotificationPositions(kSegments, positions.data());
    if (FAILED(hr)) {
        return hr;
    }
    // Read before source is moved into the sound, after which the local pointer is null.
    const std::uint64_t dataSize = source->GetSize();
    std::unique_ptr<CStreamingSound> sound(
        new CStreamingSound(std::move(buffer), desc.bufferBytes, std::move(source), notifySize));
    hr = sound->FillFromSource(sound->GetBuffer(0), false, 0);
    if (FAILED(hr)) {
        return hr;
    }
    sound->m_position = 0;
    sound->m_nextWrite = 0;
    sound->m_loop = false;
    // The same bookkeeping as in Restart: 12000 bytes of data in a 16000-byte buffer leave 4000 of
    // silence.
    sound->m_silence = dataSize < desc.bufferBytes ? desc.bufferBytes - dataSize : 0;
    out = std::move(sound);
    return S_OK;
}

HRESULT CreateStreamingSoundFromMemory(platform::ISoundDevice* device, const void* data, std::uint64_t size,
                                       const WAVEFORMATEX* format, const GUID& algorithm3D, std::uint64_t notifySize,
                                       platform::Handle notifyEvent, std::unique_ptr<CStreamingSound>& out)
{
    out.reset();
    if (!device) {
        return CO_E_NOTINITIALIZED;
    }
    if (!data || size == 0 || !format || !notifyEvent) {
        return E_INVALIDARG;
    }
    std::unique_ptr<CWaveFile> source(new (std::nothrow) CWaveFile);
    if (!source) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = source->OpenFromMemory(data, size, format);
    if (FAILED(hr)) {
        return hr;
    }
    hr = CreateStreamingSound(device, std::move(source), algorithm3D, notifySize, notifyEvent, out);
    if (SUCCEEDED(hr)) {
        // Enables UpdatePlayPosition, and with it refilling through OnNotification. It must be set
        // before the first notification is handled.
        out->m_memorySource = true;
    }
    return hr;
}

} // namespace DSP
