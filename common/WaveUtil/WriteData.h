// The block writer that turns channels of doubles into interleaved PCM bytes,
// 1024 frames at a time, handing each block to its target through Flush. A
// long sound (as many blocks as LongSoundFrames makes at 1024 frames) is
// converted 256 blocks ahead on a second thread while the blocks before are
// flushed; the blocks and their order stay the same.
#pragma once

#include "common/fast_stl/fast_vector.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <vector>

namespace WaveUtil {

class CWriteData {
public:
    static constexpr std::size_t kFramesPerBlock = 1024;

    virtual ~CWriteData() = default;

    // Writes the channels (format.nChannels of them, read in step; the first
    // one's length counts) interleaved in the format, block by block. False
    // at the first failed Flush (what was flushed before stays with the
    // target), or when the channels do not match the format; true otherwise,
    // also for empty channels. Widths: 8 and 16 bits PCM, 32-bit float,
    // 64-bit float; any other width is written as 16 bits.
    bool WriteChannels(const std::vector<fast_stl::fast_vector<double>>& channels);

protected:
    // format is borrowed; the block holds blockBytes bytes (nBlockAlign ×
    // 1024 unless the maker asks otherwise).
    explicit CWriteData(const WAVEFORMATEX& format);
    CWriteData(const WAVEFORMATEX& format, std::size_t blockBytes);

    // Takes the `filled` bytes at blockData; false aborts the writing.
    virtual bool Flush() = 0;

    const WAVEFORMATEX* format;
    fast_stl::fast_vector<unsigned char> block;
    // The block being flushed: block's bytes, or for a long sound a block of
    // a larger buffer that was converted ahead on another thread.
    const unsigned char* blockData = nullptr;
    std::uint64_t filled = 0;
};

// Appends every block to a byte vector.
class CWriteMemory : public CWriteData {
public:
    CWriteMemory(const WAVEFORMATEX& format, fast_stl::fast_vector<unsigned char>& target);
    CWriteMemory(const WAVEFORMATEX& format, fast_stl::fast_vector<unsigned char>& target, std::size_t blockBytes);

protected:
    bool Flush() override;

private:
    fast_stl::fast_vector<unsigned char>* target;
};

} // namespace WaveUtil
