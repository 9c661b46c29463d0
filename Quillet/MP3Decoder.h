// mpg123 decoding into 16-bit PCM in the stream's own rate and channel count.
#pragma once

#include "platform/core/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct mpg123_handle_struct;

class CMP3Decoder {
public:
    CMP3Decoder() = default;
    CMP3Decoder(const CMP3Decoder&) = delete;
    CMP3Decoder& operator=(const CMP3Decoder&) = delete;
    ~CMP3Decoder();

    // Scans the whole file so that the length is exact.
    bool Open(const std::string& path);
    void Close();

    mpg123_handle_struct* Handle() const { return handle_; }
    // Samples per channel; 0 or less when the library cannot tell.
    std::int64_t Length() const { return length_; }
    const WAVEFORMATEX& Format() const { return format_; }
    std::vector<unsigned char>& Buffer() { return buffer_; }

private:
    // Opens the decoder on the file from its start.
    bool OpenStream();

    // The file is read through one large buffer: the decoder's own reads are
    // a frame at a time, a system call each.
    std::FILE* file_ = nullptr;
    std::vector<char> fileBuffer_;
    mpg123_handle_struct* handle_ = nullptr;
    std::int64_t length_ = 0;
    WAVEFORMATEX format_{};
    std::vector<unsigned char> buffer_;
};

// The library is initialised once per process and shut down at exit.
bool InitializeMpg123();
// The encoding name shown in verbose mode.
const char* EncodingName(int encoding);
