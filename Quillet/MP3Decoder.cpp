#include "Quillet/MP3Decoder.h"

#include "common/DSP/WaveFormat.h"

#include <mpg123.h>

#include <cstdlib>

CMP3Decoder::~CMP3Decoder() { Close(); }

bool CMP3Decoder::Open(const std::string& path)
{
    Close();
    handle_ = mpg123_new(nullptr, nullptr);
    if (!handle_)
        return false;
    // After damage the decoder may search the whole rest of the stream.
    mpg123_param(handle_, MPG123_RESYNC_LIMIT, -1, 0.0);
    if (mpg123_open(handle_, path.c_str()) != MPG123_OK) {
        mpg123_delete(handle_);
        handle_ = nullptr;
        return false;
    }
    mpg123_scan(handle_);
    length_ = mpg123_length(handle_);
    // After a scan the decoder restarts from a seek, which rounds a few
    // samples of some streams differently from a straight decode; opening the
    // stream anew keeps the PCM identical to decoding it once from the start.
    mpg123_close(handle_);
    if (mpg123_open(handle_, path.c_str()) != MPG123_OK) {
        mpg123_delete(handle_);
        handle_ = nullptr;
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
