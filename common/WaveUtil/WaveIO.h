// Block loops that move a wave item's samples to and from interleaved PCM:
// a reader hands over one block of 1024 frames at a time and appends it to
// the channels; the writers are targets of the common block writer.
#pragma once

#include <cstdint>
#include <memory>

#include "common/DSP/IProgress.h"
#include "common/WaveUtil/BackgroundJob.h"
#include "common/WaveUtil/WaveFileEx.h"
#include "common/WaveUtil/WriteData.h"
#include "common/fast_stl/fast_vector.h"

namespace DSP {
class CWaveFile;
}

namespace WaveUtil {

constexpr std::size_t FramesPerBlock = 1024;

class CReadData {
public:
    virtual ~CReadData() = default;
    // Makes the target's channels (one per channel of its format) from the
    // blocks until a block comes back short. False when a block fails.
    bool ReadAll(DSP::IProgress* progress);

protected:
    CReadData(CWaveFileEx& target, std::uint64_t totalBytes);
    // Makes the next block available at m_blockData; sets the bytes in it
    // (at most m_blockBytes). A short block must be whole frames.
    virtual bool FillBlock() = 0;

    std::uint64_t m_totalBytes;
    CWaveFileEx* m_target;
    std::uint64_t m_blockBytes;
    const unsigned char* m_blockData = nullptr;
    std::uint64_t m_bytesInBlock = 0;
};

// Reads the file many blocks at a time (far fewer system calls) and hands
// them out one by one from that buffer. A long sound's next read runs on a
// second thread meanwhile; a short one is read on the calling thread through
// one smaller buffer, whose fresh pages and thread start would cost more than
// the overlap gains. The file must not be touched otherwise until the reader
// is gone.
class CReadFile : public CReadData {
public:
    // Reads ahead when the sound is long (LongSoundFrames).
    CReadFile(CWaveFileEx& target, DSP::CWaveFile& file);
    CReadFile(CWaveFileEx& target, DSP::CWaveFile& file, bool readAhead);

private:
    static constexpr std::size_t BlocksPerRead = 256;
    static constexpr std::size_t BlocksPerShortRead = 32;
    struct Stage {
        fast_stl::fast_vector<unsigned char> bytes;
        std::size_t got = 0;
        bool ok = true;
    };
    bool FillBlock() override;
    void ReadStage(Stage& stage);
    bool FillStage();
    DSP::CWaveFile* m_file;
    Stage m_stages[2];
    int m_current = 0;
    bool m_started = false;
    std::size_t m_stagePos = 0;
    std::unique_ptr<CBackgroundJob> m_ahead; // last: it ends before the stages go; only for a long sound
};

// Blocks are read in place, straight from the range.
class CReadRawMemory : public CReadData {
public:
    CReadRawMemory(CWaveFileEx& target, const unsigned char* begin, std::uint64_t size);

private:
    bool FillBlock() override;
    const unsigned char* m_current;
    const unsigned char* m_end;
};

// Writers of the block writer: each flushed block is stepped on the
// progress (bytes).
class CWriteFile : public CWriteData {
public:
    CWriteFile(const WAVEFORMATEX& format, DSP::CWaveFile& file, DSP::IProgress* progress);

protected:
    bool Flush() override;

private:
    DSP::CWaveFile* m_file;
    DSP::IProgress* m_progress;
};

// Into a fixed range (a shared-memory block): what does not fit fails.
class CWriteRawMemory : public CWriteData {
public:
    CWriteRawMemory(const WAVEFORMATEX& format, unsigned char* begin, std::uint64_t size, DSP::IProgress* progress);

protected:
    bool Flush() override;

private:
    unsigned char* m_current;
    unsigned char* m_end;
    DSP::IProgress* m_progress;
};

} // namespace WaveUtil
