// mpg123 decoding into 16-bit PCM in the stream's own rate and channel count.
#pragma once

#include "platform/core/FileReader.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

class CMP3Decoder {
public:
    CMP3Decoder() = default;
    CMP3Decoder(const CMP3Decoder&) = delete;
    CMP3Decoder& operator=(const CMP3Decoder&) = delete;
    ~CMP3Decoder();

    // Scans the whole file so that the length is exact. Only a regular file
    // is taken: a device or a FIFO may never end (a search for the first
    // frame through /dev/zero would run for ever) or never open.
    bool Open(const std::string& path);
    void Close();

    // The file as the decoder reads it: through one large buffer, as the
    // decoder's own reads are a frame at a time, a system call each.
    struct Source {
        platform::CFileReader file;
        std::vector<unsigned char> buffer; // bytes of the file from bufferStart on
        std::uint64_t bufferStart = 0;
        std::size_t buffered = 0;
        std::uint64_t position = 0;
    };

    mpg123_handle_struct* Handle() const { return handle_; }
    // Samples per channel; 0 or less when the library cannot tell.
    std::int64_t Length() const { return length_; }
    const WAVEFORMATEX& Format() const { return format_; }
    std::vector<unsigned char>& Buffer() { return buffer_; }

private:
    // Opens the decoder on the file from its start.
    bool OpenStream();

    Source source_;
    mpg123_handle_struct* handle_ = nullptr;
    std::int64_t length_ = 0;
    WAVEFORMATEX format_{};
    std::vector<unsigned char> buffer_;
};

// The library is initialised once per process and shut down at exit.
bool InitializeMpg123();
// The encoding name shown in verbose mode.
const char* EncodingName(int encoding);
