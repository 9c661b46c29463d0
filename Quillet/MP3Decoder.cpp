/*
 * Feeds an MP3 file to mpg123 through read and seek callbacks and prepares the handle for 16-bit
 * output. Open measures the length in a first pass, then starts the stream again and fixes the
 * output format. The decoding itself is left to the caller, who passes Handle() and Buffer() to
 * mpg123_read. The library keeps a pointer to source_ while a stream is open, so the handle has to
 * be closed before the source is reset.
 */
#include "Quillet/MP3Decoder.h"

#include "common/DSP/WaveFormat.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kFileBuffer = std::size_t{1} << 18;

using Source = CMP3Decoder::Source;

// Returns the number of bytes copied, fewer than asked at the end of the file. A read error yields
// -1 only if nothing was copied yet; otherwise the short count is returned and position stays at
// the failed spot.
mpg123_ssize_t ReadSource(void* source, void* out, std::size_t bytes)
{
    Source& s = *static_cast<Source*>(source);
    auto* to = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < bytes) {
        // The first test keeps the unsigned subtraction from wrapping when a seek went back before
        // the buffer. Seeks leave the buffer alone, so a target still inside it needs no new read.
        if (s.position < s.bufferStart || s.position - s.bufferStart >= s.buffered) {
            std::size_t got = 0;
            if (!s.file.ReadAt(s.position, s.buffer.data(), s.buffer.size(), got))
                return done > 0 ? static_cast<mpg123_ssize_t>(done) : -1;
            s.bufferStart = s.position;
            s.buffered = got;
            if (got == 0)
                break;
        }
        const std::size_t at = static_cast<std::size_t>(s.position - s.bufferStart);
        const std::size_t n = std::min(bytes - done, s.buffered - at);
        std::memcpy(to + done, s.buffer.data() + at, n);
        done += n;
        s.position += n;
    }
    return static_cast<mpg123_ssize_t>(done);
}

off_t SeekSource(void* source, off_t offset, int whence)
{
    Source& s = *static_cast<Source*>(source);
    std::uint64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = s.position;
        break;
    case SEEK_END:
        base = s.file.Size();
        break;
    default:
        return -1;
    }
    // Positions and sizes of a file fit an off_t.
    const auto from = static_cast<off_t>(base);
    // A positive offset is compared before adding, because signed overflow is undefined. A file of
    // 1000 bytes with SEEK_END and -128 gives 872; a target below 0 is refused and position is
    // kept.
    if (offset > 0 ? from > std::numeric_limits<off_t>::max() - offset : from + offset < 0)
        return -1;
    s.position = static_cast<std::uint64_t>(from + offset);
    return from + offset;
}

} // namespace

CMP3Decoder::~CMP3Decoder() { Close(); }

bool CMP3Decoder::OpenStream()
{
    // The scan leaves the position elsewhere, so the second opening must reset it. The buffer can
    // stay, as the file is the same.
    source_.position = 0;
    return mpg123_replace_reader_handle(handle_, &ReadSource, &SeekSource, nullptr) == MPG123_OK &&
           mpg123_open_handle(handle_, &source_) == MPG123_OK;
}

bool CMP3Decoder::Open(const std::string& path)
{
    Close();
    if (source_.file.Open(path) != platform::OpenFileResult::Opened)
        return false;
    source_.buffer.resize(kFileBuffer);
    handle_ = mpg123_new(nullptr, nullptr);
    if (!handle_) {
        Close();
        return false;
    }
    // After damage the decoder may search the whole rest of the stream.
    mpg123_param(handle_, MPG123_RESYNC_LIMIT, -1, 0.0);
    if (!OpenStream()) {
        Close();
        return false;
    }
    mpg123_scan(handle_);
    // Taken before mpg123_close, which discards what the scan found.
    length_ = mpg123_length(handle_);
    // After a scan the decoder restarts from a seek, which rounds a few
    // samples of some streams differently from a straight decode; opening the
    // stream anew keeps the PCM identical to decoding it once from the start.
    mpg123_close(handle_);
    if (!OpenStream()) {
        Close();
        return false;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // The upper limits make the casts to WORD and DWORD below lossless.
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
        rate > 0xFFFFFFFFL || channels > 0xFFFF) {
        Close();
        return false;
    }
    WAVEFORMATEX f = DSP::MakeWaveFormat(static_cast<WORD>(channels), static_cast<DWORD>(rate), 16);
    if (!DSP::IsSupportedWaveFormat(f)) {
        Close();
        return false;
    }
    format_ = f;
    // Clearing the table first leaves one permitted output: the stream's own rate and channels in
    // 16 bits.
    mpg123_format_none(handle_);
    if (mpg123_format(handle_, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        Close();
        return false;
    }
    buffer_.resize(mpg123_outblock(handle_));
    return true;
}

void CMP3Decoder::Close()
{
    if (handle_) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
        handle_ = nullptr;
    }
    source_.file.Close();
    source_.buffer.clear();
    source_.bufferStart = 0;
    // With nothing buffered, the first read of the next file has to refill instead of serving old
    // bytes.
    source_.buffered = 0;
    source_.position = 0;
    length_ = 0;
    format_ = WAVEFORMATEX{};
    buffer_.clear();
}

bool InitializeMpg123()
{
    // The static runs the initialisation on the first call only; a failure is remembered and not
    // tried again.
    static const bool ok = [] {
        if (mpg123_init() != MPG123_OK)
            return false;
        std::atexit(mpg123_exit);
        return true;
    }();
    return ok;
}

const char* EncodingName(int encoding)
{
    switch (encoding) {
    case 1:
        return "unsigned 8 bit";
    case 4:
        return "ulaw 8 bit";
    case 8:
        return "alaw 8 bit";
    case 96:
        return "unsigned 16 bit";
    case 130:
        return "signed 8 bit";
    case 208:
        return "signed 16 bit";
    default:
        return "Unknown";
    }
}
