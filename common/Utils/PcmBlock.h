// A sound in a shared-memory block: size word = 8 + PCM bytes, then the
// 8-byte header, then the interleaved PCM frames.
#pragma once

#include "common/Utils/SharedMemory.h"
#include "common/fast_stl/fast_vector.h"

#include <cstdint>

namespace Utils {

#pragma pack(push, 1)
struct PcmBlockHeader {
    std::uint16_t channels;
    std::uint32_t samplesPerSec;
    std::uint16_t bitsPerSample;
};
#pragma pack(pop)
static_assert(sizeof(PcmBlockHeader) == 8);

namespace PcmBlock {

constexpr std::uint32_t kHeaderBytes = sizeof(PcmBlockHeader);

// The size word for `pcmBytes` PCM bytes; false when it exceeds 32 bits.
bool SizeWordFor(std::uint64_t pcmBytes, std::uint32_t& sizeWord);

// Creates `name` with room for the header and both segments (extra 0,
// writable) and, under the block's lock, writes the header and the segments
// one after the other. Sets no event. False when the sound does not fit a
// block or the block cannot be made.
bool Create(CSharedMemory& block, const wchar_t* name, const PcmBlockHeader& header, const void* first,
            std::uint64_t firstBytes, const void* second = nullptr, std::uint64_t secondBytes = 0);

// Reads the header and locates the PCM bytes (size word − 8 of them, any zero
// tail included). The caller holds the block's lock and checks the format.
// False for a size word below 8 or beyond what this process has mapped.
bool Read(const CSharedMemory& block, PcmBlockHeader& header, const unsigned char*& pcm, std::uint32_t& pcmBytes);

// Copies the PCM bytes that Read located into `out`, which then holds
// exactly them. The new block is backed with memory before the copy rather
// than page by page, and a long sound is copied in two halves at once.
// Throws std::bad_alloc like any growth of `out`.
void CopyPcm(const unsigned char* pcm, std::uint32_t pcmBytes, fast_stl::fast_vector<unsigned char>& out);

} // namespace PcmBlock
} // namespace Utils
