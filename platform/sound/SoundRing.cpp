/*
 * Holds what the sound back ends share: error reporting, text and sample conversion, and a looping
 * byte buffer with the device and buffer objects built over it. A back end passes in a function
 * that opens a driver; each buffer created runs it and then owns the resulting driver, whose ring
 * carries the data. The device side moves bytes with Produce or Consume, while the caller reaches
 * the same memory through Lock. One mutex guards the ring's cursor, run state and notification
 * list, and signals are collected under it but called after its release.
 */
#include "platform/sound/SoundRing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {
// Guards g_log and is held while the log function runs, so that function must not call SetSoundLog
// or report an error itself: the mutex is not recursive.
std::mutex g_logMutex;
std::function<void(const std::string&)> g_log = [](const std::string& text) {
    std::fprintf(stderr, "sound: %s\n", text.c_str());
};
// Kept per thread: an error reported on a device thread reaches the log, but GetLastSoundError on
// the caller's thread does not return it.
thread_local std::string t_lastError;
} // namespace

void SetSoundLog(std::function<void(const std::string&)> log)
{
    std::lock_guard<std::mutex> guard(g_logMutex);
    g_log = std::move(log);
}

std::string GetLastSoundError() { return t_lastError; }

} // namespace platform

namespace platform::sound_detail {

void ReportSoundError(const std::string& text)
{
    // Stored before the log is consulted, so the text can be fetched even when logging has been
    // switched off with an empty function.
    t_lastError = text;
    std::lock_guard<std::mutex> guard(g_logMutex);
    if (g_log) {
        g_log(text);
    }
}

// Decodes UTF-8 by lead byte. The bytes C3 A9 give length 2 and cp 3, then (3 << 6) | 0x29 = 0xE9.
// A bad lead byte, a sequence cut off by the end of the text or a wrong continuation byte yields
// one U+FFFD and moves on a single byte, so decoding picks up again at the next good lead byte.
std::wstring WidenUtf8(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            len = 0;
        }
        // The length test must come before the loop below, which reads text[i + k] without
        // checking the end.
        if (len == 0 || i + len > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // One wchar_t is written per code point, which relies on wchar_t having 32 bits, as on
        // Linux.
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
    return out;
}

// Later code computes sizes straight from these fields, so they must agree with each other. 16-bit
// stereo at 48000 Hz needs nBlockAlign 4 and nAvgBytesPerSec 192000. The rate limit also keeps
// that product far below 32-bit overflow: 384000 * 16 is 6144000.
bool IsDeviceFormat(const WAVEFORMATEX* f)
{
    if (!f || (f->nChannels != 1 && f->nChannels != 2)) {
        return false;
    }
    bool pcm = f->wFormatTag == WAVE_FORMAT_PCM && (f->wBitsPerSample == 8 || f->wBitsPerSample == 16);
    bool flt = f->wFormatTag == WAVE_FORMAT_IEEE_FLOAT && (f->wBitsPerSample == 32 || f->wBitsPerSample == 64);
    if (!pcm && !flt) {
        return false;
    }
    if (f->nBlockAlign != f->wBitsPerSample / 8 * f->nChannels) {
        return false;
    }
    if (f->nSamplesPerSec == 0 || f->nSamplesPerSec > 384000) {
        return false;
    }
    return f->nAvgBytesPerSec == f->nSamplesPerSec * f->nBlockAlign;
}

bool NeedsConversion(const WAVEFORMATEX& f) { return f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT && f.wBitsPerSample == 64; }

// Doubles travel to the server as 32-bit floats, so a stereo frame of 16 bytes in the ring is 8
// bytes on the server side. The other formats keep their frame size.
WORD ServerBytesPerFrame(const WAVEFORMATEX& f)
{
    return NeedsConversion(f) ? static_cast<WORD>(4 * f.nChannels) : f.nBlockAlign;
}

namespace {

// Converts n samples of one floating type to another, unaligned on both sides.
template <class From, class To>
void ConvertSamples(const std::uint8_t* in, std::size_t n, std::uint8_t* out)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Copying through a local variable avoids reading or writing a float or double at a
        // misaligned address.
        From v;
        std::memcpy(&v, in + sizeof(From) * i, sizeof(From));
        To w = static_cast<To>(v);
        std::memcpy(out + sizeof(To) * i, &w, sizeof(To));
    }
}

} // namespace

// Sizes differ between the two sides when converting: in holds frames * ServerBytesPerFrame bytes,
// out needs frames * nBlockAlign. ClientToServer has them the other way round. The buffers must
// not overlap.
void ServerToClient(const WAVEFORMATEX& f, const std::uint8_t* in, std::size_t frames, std::uint8_t* out)
{
    if (NeedsConversion(f)) {
        ConvertSamples<float, double>(in, frames * f.nChannels, out);
    } else {
        std::memcpy(out, in, frames * f.nBlockAlign);
    }
}

void ClientToServer(const WAVEFORMATEX& f, const std::uint8_t* in, std::size_t frames, std::uint8_t* out)
{
    if (NeedsConversion(f)) {
        ConvertSamples<double, float>(in, frames * f.nChannels, out);
    } else {
        std::memcpy(out, in, frames * f.nBlockAlign);
    }
}

// The ring starts out silent. 8-bit PCM is unsigned with its midpoint at 0x80, while the other
// formats have zero as silence.
SoundRing::SoundRing(DWORD bytes, const WAVEFORMATEX& format)
    : format_(format), data_(bytes, format.wBitsPerSample == 8 ? 0x80 : 0x00)
{
}

HRESULT SoundRing::SetNotifications(DWORD count, const SoundPositionNotify* positions)
{
    if (count > 0 && !positions) {
        return E_INVALIDARG;
    }
    // The new list is checked and built in full before the lock is taken, so a rejected call
    // leaves the old positions in place. A count of 0 clears the list.
    std::vector<SoundPositionNotify> copy;
    copy.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        if (positions[i].offset >= Size() || !positions[i].signal) {
            return E_INVALIDARG;
        }
        copy.push_back(positions[i]);
    }
    std::lock_guard<std::mutex> guard(mutex_);
    if (running_) {
        // Positions are fixed while the device runs, as the callers expect.
        return SOUND_E_GENERIC;
    }
    positions_ = std::move(copy);
    return S_OK;
}

// Hands out pointers into the ring itself, without copying. A range that passes the end comes in
// two parts: with size 100, offset 80 and 50 bytes, part1 is 20 bytes at 80 and part2 is 30 bytes
// at 0. The outputs are cleared first, so a rejected range returns null and 0.
HRESULT SoundRing::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                        DWORD flags, bool fromWriteCursor)
{
    if (!part1 || !bytes1) {
        return E_INVALIDARG;
    }
    *part1 = nullptr;
    *bytes1 = 0;
    if (part2) {
        *part2 = nullptr;
    }
    if (bytes2) {
        *bytes2 = 0;
    }
    const DWORD size = Size();
    // Cursor takes mutex_ itself, so Lock must not hold it here.
    if (fromWriteCursor && (flags & SOUND_LOCK_FROMWRITECURSOR)) {
        offset = Cursor(); // a playback buffer's write cursor is its play cursor
    }
    // Only the length is replaced. The offset still counts, so locking the entire buffer from
    // offset 80 of 100 gives two parts, 20 and 80 bytes.
    if (flags & SOUND_LOCK_ENTIREBUFFER) {
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) {
        return E_INVALIDARG;
    }
    DWORD first = std::min(bytes, size - offset);
    DWORD second = bytes - first;
    if (second > 0 && (!part2 || !bytes2)) {
        return E_INVALIDARG;
    }
    *part1 = data_.data() + offset;
    *bytes1 = first;
    if (second > 0) {
        *part2 = data_.data();
        *bytes2 = second;
    }
    return S_OK;
}

// The caller has already written in place, so nothing is copied back. The call only checks that
// both parts lie within the ring; a null part is accepted with a length of 0.
HRESULT SoundRing::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) const
{
    auto inside = [this](const void* p, DWORD n) {
        if (!p) {
            return n == 0;
        }
        auto b = static_cast<const std::uint8_t*>(p);
        return b >= data_.data() && b + n <= data_.data() + data_.size();
    };
    return inside(part1, bytes1) && inside(part2, bytes2) ? S_OK : E_INVALIDARG;
}

// The caller must hold mutex_. Signals are gathered in fire and not called here, so that the
// caller can release the lock first.
void SoundRing::Advance(std::size_t n, std::vector<SoundSignal>& fire)
{
    const std::size_t size = data_.size();
    for (const auto& p : positions_) {
        // Distance from the cursor forward to the position; size is added first so that the
        // unsigned difference cannot wrap. With size 100, cursor 90 and n 20, offset 5 has
        // distance 15 and fires, while offset 10 has distance 20 and waits for the next block. A
        // position fires once per call, even when n covers several laps.
        std::size_t d = (p.offset + size - cursor_) % size;
        if (d < n) {
            fire.push_back(p.signal);
        }
    }
    cursor_ = static_cast<DWORD>((cursor_ + n) % size);
    // Capped below a full lap, because a busy count equal to size would put the capture position
    // right back on the read position.
    busy_ = static_cast<DWORD>(std::min(n, size - 1));
}

// A null bytes pointer stands for silence. Data that arrives while the ring is stopped is dropped
// and moves nothing.
void SoundRing::Produce(const std::uint8_t* bytes, std::size_t n)
{
    std::vector<SoundSignal> fire;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!running_ || n == 0) {
            return;
        }
        const std::size_t size = data_.size();
        // More than a lap: only the newest lap survives.
        std::size_t skip = n > size ? n - size : 0;
        // With size 100, cursor 10 and n 250, skip is 150 and writing starts at 60, filling 60 to
        // 99 and then 0 to 59. Advance still gets the full n, so the cursor also ends at 60, just
        // after the newest byte.
        std::size_t pos = (cursor_ + skip) % size;
        std::size_t left = n - skip;
        const std::uint8_t* src = bytes ? bytes + skip : nullptr;
        while (left > 0) {
            std::size_t part = std::min(left, size - pos);
            if (src) {
                std::memcpy(data_.data() + pos, src, part);
                src += part;
            } else {
                std::memset(data_.data() + pos, SilenceByte(), part);
            }
            pos = (pos + part) % size;
            left -= part;
        }
        Advance(n, fire);
    }
    // Called without the lock, since a signal that asks the ring for its cursor or state would
    // otherwise deadlock.
    for (auto& f : fire) {
        f();
    }
}

void SoundRing::ProduceSilence(std::size_t n) { Produce(nullptr, n); }

// Fills out completely in every case: whatever the ring does not supply, because it is stopped or
// a one-shot buffer has run out, becomes silence.
void SoundRing::Consume(std::uint8_t* out, std::size_t n)
{
    std::vector<SoundSignal> fire;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        const std::size_t size = data_.size();
        std::size_t done = 0;
        if (running_) {
            std::size_t take = n;
            if (!looping_) {
                // A one-shot buffer must not wrap: at cursor 90 of 100, a request for 30 takes 10
                // bytes and the remaining 20 are silence.
                take = std::min(n, size - cursor_);
            }
            std::size_t pos = cursor_;
            while (done < take) {
                std::size_t part = std::min(take - done, size - pos);
                std::memcpy(out + done, data_.data() + pos, part);
                done += part;
                pos = (pos + part) % size;
            }
            Advance(take, fire);
            // As take was limited to the end of the ring, a cursor of 0 after taking something
            // means the end was reached exactly. Without the test on take, an empty request at the
            // start would stop the buffer.
            if (!looping_ && cursor_ == 0 && take > 0) {
                running_ = false; // a one-shot buffer stops at its end
            }
        }
        std::memset(out + done, SilenceByte(), n - done);
    }
    for (auto& f : fire) {
        f();
    }
}

// The cursor is left alone, so a ring that is stopped and started again goes on from where it was.
void SoundRing::SetRunning(bool running, bool looping)
{
    std::lock_guard<std::mutex> guard(mutex_);
    running_ = running;
    looping_ = looping;
}

bool SoundRing::Running() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return running_;
}

bool SoundRing::Looping() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return looping_;
}

DWORD SoundRing::Cursor() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return cursor_;
}

void SoundRing::SetCursor(DWORD cursor)
{
    std::lock_guard<std::mutex> guard(mutex_);
    cursor_ = cursor % Size();
    // After a jump the size of the last block no longer says anything about the bytes following
    // the cursor.
    busy_ = 0;
}

DWORD SoundRing::Busy() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return busy_;
}

void SoundRing::Fail(const std::string& why)
{
    // Only the first failure is reported and fires signals. The flag is set before the signals go
    // out, so a thread woken by one already finds Failed true when it asks for the status.
    if (failed_.exchange(true)) {
        return;
    }
    ReportSoundError(why);
    FireAll();
}

// Stops the ring and fires each signal whatever its position, so that a thread waiting for a
// notification wakes up even though no more data will pass.
void SoundRing::FireAll()
{
    std::vector<SoundSignal> fire;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        running_ = false;
        for (const auto& p : positions_) {
            fire.push_back(p.signal);
        }
    }
    for (auto& f : fire) {
        f();
    }
}

namespace {

// What capture and playback buffers answer alike. A playback buffer's write
// cursor is its play cursor, which Lock may start from.
template <class Interface, bool kPlayback>
class RingBuffer : public Interface {
public:
    // The buffer owns its driver and with it the ring; destroying the buffer destroys both.
    explicit RingBuffer(std::unique_ptr<RingDriver> d) : d_(std::move(d)) {}
    HRESULT GetBufferBytes(DWORD* bytes) override
    {
        if (!bytes) {
            return E_INVALIDARG;
        }
        *bytes = d_->ring_.Size();
        return S_OK;
    }
    HRESULT SetNotificationPositions(DWORD count, const SoundPositionNotify* p) override
    {
        return d_->ring_.SetNotifications(count, p);
    }
    // Starting and stopping go through the driver's Run and not straight to the ring, so the back
    // end can act on the change too.
    HRESULT Stop() override { return d_->Run(false, false); }
    HRESULT GetStatus(DWORD* status) override
    {
        // A failed ring still gets its status written, but the result is SOUND_E_NODRIVER, so
        // callers must look at the return value and not only at the bits.
        const SoundRing& ring = d_->ring_;
        if (!status) {
            return E_INVALIDARG;
        }
        *status = ring.Running() ? SOUND_STATUS_PLAYING | (ring.Looping() ? SOUND_STATUS_LOOPING : 0) : 0;
        return ring.Failed() ? SOUND_E_NODRIVER : S_OK;
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD flags) override
    {
        // kPlayback decides whether SOUND_LOCK_FROMWRITECURSOR counts; for a capture buffer that
        // flag is ignored and offset is used as given.
        return d_->ring_.Lock(offset, bytes, p1, n1, p2, n2, flags, kPlayback);
    }
    HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2) override { return d_->ring_.Unlock(p1, n1, p2, n2); }

protected:
    std::unique_ptr<RingDriver> d_;
};

class RingCaptureBuffer final : public RingBuffer<ISoundCaptureBuffer, false> {
public:
    using RingBuffer::RingBuffer;
    HRESULT Start(DWORD flags) override { return d_->Run(true, (flags & SOUND_CAPTURE_LOOPING) != 0); }
    HRESULT GetCurrentPosition(DWORD* capture, DWORD* read) override
    {
        const SoundRing& ring = d_->ring_;
        if (ring.Failed()) {
            return SOUND_E_NODRIVER;
        }
        // The read position is the end of the finished data. The capture position lies one block
        // of the last size further on: with size 1000, cursor 900 and a last block of 200, read is
        // 900 and capture is 100.
        DWORD cur = ring.Cursor();
        if (capture) {
            *capture = (cur + ring.Busy()) % ring.Size();
        }
        if (read) {
            *read = cur;
        }
        return S_OK;
    }
};

class RingPlaybackBuffer final : public RingBuffer<ISoundBuffer, true> {
public:
    using RingBuffer::RingBuffer;
    HRESULT Play(DWORD, DWORD, DWORD flags) override { return d_->Run(true, (flags & SOUND_PLAY_LOOPING) != 0); }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        if (d_->ring_.Failed()) {
            return SOUND_E_NODRIVER;
        }
        DWORD p = 0, w = 0;
        // The driver supplies both positions, so a back end can answer with something other than
        // the bare ring cursor.
        d_->PlaybackCursors(p, w);
        if (play) {
            *play = p;
        }
        if (write) {
            *write = w;
        }
        return S_OK;
    }
    HRESULT SetCurrentPosition(DWORD play) override
    {
        // SetCursor would wrap a position past the end; the interface refuses it instead.
        if (play >= d_->ring_.Size()) {
            return E_INVALIDARG;
        }
        d_->Seek(play);
        return S_OK;
    }
    HRESULT Restore() override { return S_OK; }
};

// Checks the request, lets the back end open its driver and puts the buffer
// object over it.
template <class Buffer, class Interface, class Desc>
HRESULT CreateBuffer(const DriverOpener& open, const Desc& desc, std::unique_ptr<Interface>& out)
{
    // Cleared first so that a failed call leaves out empty and not holding an earlier buffer.
    out.reset();
    if (!IsDeviceFormat(desc.format)) {
        return SOUND_E_BADFORMAT;
    }
    // The format check has to come first: it rules out a null format and a zero nBlockAlign, which
    // would break this division. Refusing an empty buffer here also keeps the ring's modulo
    // operations from dividing by zero.
    if (desc.bufferBytes == 0 || desc.bufferBytes % desc.format->nBlockAlign != 0) {
        return E_INVALIDARG;
    }
    std::unique_ptr<RingDriver> d;
    HRESULT hr = open(desc.bufferBytes, *desc.format, d);
    if (SUCCEEDED(hr)) {
        out = std::make_unique<Buffer>(std::move(d));
    }
    return hr;
}

// Keeps the opener and not a driver. Each buffer created calls it again and gets a driver of its
// own, so the buffers of one device have separate rings and cursors.
class RingCaptureDevice final : public ISoundCaptureDevice {
public:
    explicit RingCaptureDevice(DriverOpener open) : open_(std::move(open)) {}
    HRESULT CreateCaptureBuffer(const SoundCaptureBufferDesc& desc, std::unique_ptr<ISoundCaptureBuffer>& out) override
    {
        return CreateBuffer<RingCaptureBuffer>(open_, desc, out);
    }

private:
    DriverOpener open_;
};

class RingPlaybackDevice final : public ISoundDevice {
public:
    explicit RingPlaybackDevice(DriverOpener open) : open_(std::move(open)) {}
    // Accepts any window and level, so callers that set a level before creating buffers can go on.
    HRESULT SetCooperativeLevel(const void*, DWORD) override { return S_OK; }
    HRESULT CreateSoundBuffer(const SoundBufferDesc& desc, std::unique_ptr<ISoundBuffer>& out) override
    {
        return CreateBuffer<RingPlaybackBuffer>(open_, desc, out);
    }

private:
    DriverOpener open_;
};

} // namespace

// A back end only has to supply the opener; the format checks, buffer interface and locking come
// from the classes above.
std::unique_ptr<ISoundCaptureDevice> MakeCaptureDevice(DriverOpener open)
{
    return std::make_unique<RingCaptureDevice>(std::move(open));
}

std::unique_ptr<ISoundDevice> MakePlaybackDevice(DriverOpener open)
{
    return std::make_unique<RingPlaybackDevice>(std::move(open));
}

} // namespace platform::sound_detail
