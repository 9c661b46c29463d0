// Block loops that move a wave item's samples to and from interleaved PCM:
// a reader fills one block of 1024 frames at a time and appends it to the
// channels; a writer converts 1024 frames at a time and flushes the block.
#pragma once

#include <cstdint>

#include "common/DSP/IProgress.h"
#include "common/WaveUtil/WaveFileEx.h"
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
    // Fills the block; sets the bytes in it. A short block must be whole
    // frames.
    virtual bool FillBlock() = 0;

    std::uint64_t m_totalBytes;
    CWaveFileEx* m_target;
    fast_stl::fast_vector<unsigned char> m_block;
    std::uint64_t m_bytesInBlock = 0;
};

class CReadFile : public CReadData {
public:
    CReadFile(CWaveFileEx& target, DSP::CWaveFile& file);

private:
    bool FillBlock() override;
    DSP::CWaveFile* m_file;
};

class CReadRawMemory : public CReadData {
public:
    CReadRawMemory(CWaveFileEx& target, const unsigned char* begin, std::uint64_t size);

private:
    bool FillBlock() override;
    const unsigned char* m_current;
    const unsigned char* m_end;
};

class CWriteBlocks {
public:
    virtual ~CWriteBlocks() = default;
    // Converts the source's channels block by block and flushes each block;
    // false at the first failed flush.
    bool WriteAll(DSP::IProgress* progress);

protected:
    explicit CWriteBlocks(const CWaveFileEx& source);
    virtual bool FlushBlock() = 0;

    const CWaveFileEx* m_source;
    fast_stl::fast_vector<unsigned char> m_block;
    std::uint64_t m_bytesInBlock = 0;
};

class CWriteFile : public CWriteBlocks {
public:
    CWriteFile(const CWaveFileEx& source, DSP::CWaveFile& file);

private:
    bool FlushBlock() override;
    DSP::CWaveFile* m_file;
};

// Into a fixed range (a shared-memory block): what does not fit fails.
class CWriteRawMemory : public CWriteBlocks {
public:
    CWriteRawMemory(const CWaveFileEx& source, unsigned char* begin, std::uint64_t size);

private:
    bool FlushBlock() override;
    unsigned char* m_current;
    unsigned char* m_end;
};

// Appends to a byte vector.
class CWriteMemoryBytes : public CWriteBlocks {
public:
    CWriteMemoryBytes(const CWaveFileEx& source, fast_stl::fast_vector<unsigned char>& target);

private:
    bool FlushBlock() override;
    fast_stl::fast_vector<unsigned char>* m_target;
};

} // namespace WaveUtil
