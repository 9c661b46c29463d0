#include "Quillet/MP3Decoder.h"

#include "common/DSP/WaveFormat.h"

#include <mpg123.h>

#include <cstdlib>

namespace {

constexpr std::size_t kFileBuffer = std::size_t{1} << 18;

mpg123_ssize_t ReadFile(void* file, void* buffer, std::size_t bytes)
{
    const std::size_t got = std::fread(buffer, 1, bytes, static_cast<std::FILE*>(file));
    return got == 0 && std::ferror(static_cast<std::FILE*>(file)) ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t SeekFile(void* file, off_t offset, int whence)
{
    auto* f = static_cast<std::FILE*>(file);
    if (std::fseek(f, static_cast<long>(offset), whence) != 0)
        return -1;
    return static_cast<off_t>(std::ftell(f));
}

} // namespace

CMP3Decoder::~CMP3Decoder() { Close(); }

bool CMP3Decoder::OpenStream()
{
    if (std::fseek(file_, 0, SEEK_SET) != 0)
        return false;
    return mpg123_replace_reader_handle(handle_, &ReadFile, &SeekFile, nullptr) == MPG123_OK &&
           mpg123_open_handle(handle_, file_) == MPG123_OK;
}

bool CMP3Decoder::Open(const std::string& path)
{
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return false;
    fileBuffer_.resize(kFileBuffer);
    std::setvbuf(file_, fileBuffer_.data(), _IOFBF, fileBuffer_.size());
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
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    fileBuffer_.clear();
    length_ = 0;
    format_ = WAVEFORMATEX{};
    buffer_.clear();
}

bool InitializeMpg123()
{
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
