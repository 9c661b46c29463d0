// Where Quillet's decoded PCM goes: a WAV file, or a named shared-memory
// sound block that the analyser reads once Quillet reports that it is done.
#pragma once

#include "common/DSP/WaveFile.h"
#include "common/Utils/SharedMemory.h"

#include <boost/variant.hpp>

#include <cstdint>
#include <memory>
#include <string>

// A growing sound block: created at the size the decoder predicts, grown when
// more bytes arrive. The announced size is never reduced, so a shorter stream
// ends in silence (the block is created zero-filled).
class CSharedMemoryWriter {
public:
    // False when 8 + byteCount does not fit 32 bits or the block (or any of
    // its companions) exists already.
    bool Open(const std::wstring& name, const WAVEFORMATEX& format, std::uint64_t byteCount);
    // False when the block would pass the 32-bit limit or cannot grow.
    bool Append(std::uint64_t n, const void* bytes);

    Utils::CSharedMemory& Block() { return block_; }
    std::uint64_t WriteOffset() const { return writeOffset_; }

private:
    Utils::CSharedMemory block_;
    std::uint64_t writeOffset_ = 0;
};

class COutputSink {
public:
    COutputSink() = default;
    COutputSink(const COutputSink&) = delete;
    COutputSink& operator=(const COutputSink&) = delete;
    ~COutputSink();

    // toSharedMemory chooses the block, whatever the predicted byte count: a
    // stream of unknown length still goes to the block the parent asked for,
    // never to a file of that name.
    bool Open(const std::string& name, const WAVEFORMATEX& format, std::uint64_t byteCount, bool toSharedMemory);
    bool Write(std::uint64_t n, const void* bytes);
    // A file is completed (renamed into place); a block is announced.
    bool Close();
    // Drops a file being written: the target stays as it was.
    void Abort();

private:
    struct Empty {};
    boost::variant<Empty, std::shared_ptr<DSP::CWaveFile>, std::shared_ptr<CSharedMemoryWriter>> sink_;
    WAVEFORMATEX format_{};
    bool closed_ = false;
};
