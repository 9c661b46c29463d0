/*
 * Packs a sound into a named shared-memory block and gets it out again. Create writes header and
 * PCM under the block's lock; a reader calls Read to find the PCM inside the block, then CopyPcm
 * to take it into a vector of its own. Read copies only the header, so its PCM pointer refers to
 * the block's memory.
 */
#include "common/Utils/PcmBlock.h"

#include "platform/core/Memory.h"

#include <cstring>
#include <system_error>
#include <thread>

namespace Utils::PcmBlock {

bool SizeWordFor(std::uint64_t pcmBytes, std::uint32_t& sizeWord)
{
    // Subtracting on the constant side keeps the test from overflowing; the largest size accepted
    // is 4294967287.
    if (pcmBytes > 0xFFFFFFFFull - kHeaderBytes)
        return false;
    sizeWord = static_cast<std::uint32_t>(kHeaderBytes + pcmBytes);
    return true;
}

bool Create(CSharedMemory& block, const wchar_t* name, const PcmBlockHeader& header, const void* first,
            std::uint64_t firstBytes, const void* second, std::uint64_t secondBytes)
{
    std::uint32_t sizeWord = 0;
    if ((firstBytes && !first) || (secondBytes && !second) || firstBytes > 0xFFFFFFFFull ||
        !SizeWordFor(firstBytes + secondBytes, sizeWord))
        return false;
    if (!block.Create(name, sizeWord, 0, true))
        return false;
    CSharedMemory::Lock lock(block);
    return block.WriteData(0, &header, kHeaderBytes) &&
           (!firstBytes || block.WriteData(kHeaderBytes, first, firstBytes)) &&
           (!secondBytes || block.WriteData(kHeaderBytes + firstBytes, second, secondBytes));
}

bool Read(const CSharedMemory& block, PcmBlockHeader& header, const unsigned char*& pcm, std::uint32_t& pcmBytes)
{
    std::uint32_t sizeWord = 0;
    // A size word of exactly 8 passes and yields zero PCM bytes.
    if (!block.ReadSizeWord(sizeWord) || sizeWord < kHeaderBytes)
        return false;
    const unsigned char* data = block.GetData();
    std::memcpy(&header, data, kHeaderBytes);
    pcm = data + kHeaderBytes;
    pcmBytes = sizeWord - kHeaderBytes;
    return true;
}

namespace {

void PrefaultAndCopy(unsigned char* to, const unsigned char* from, std::size_t bytes)
{
    platform::PrefaultPages(to, bytes);
    std::memcpy(to, from, bytes);
}

} // namespace

void CopyPcm(const unsigned char* pcm, std::uint32_t pcmBytes, fast_stl::fast_vector<unsigned char>& out)
{
    fast_stl::fast_vector<unsigned char> bytes(pcmBytes);
    unsigned char* to = bytes.data();
    // A long sound is copied by two threads: claiming fresh pages costs
    // about as much as copying them, and both halves proceed side by side.
    constexpr std::size_t kSplitFrom = 16u << 20;
    std::size_t first = pcmBytes;
    std::thread helper;
    if (pcmBytes >= kSplitFrom) {
        // With 4096-byte pages, 20000001 bytes split into 9998336 here and 10001665 for the
        // helper, which also takes the odd remainder.
        first = pcmBytes / 2 / platform::PageSize() * platform::PageSize();
        try {
            helper = std::thread(PrefaultAndCopy, to + first, pcm + first, pcmBytes - first);
        } catch (const std::system_error&) {
            // The helper stays unjoinable, so the join below is skipped.
            first = pcmBytes; // no thread to be had: all on this one
        }
    }
    if (first)
        PrefaultAndCopy(to, pcm, first);
    if (helper.joinable())
        helper.join();
    // Swapping last leaves the caller's vector untouched if the allocation throws.
    out.swap(bytes);
}

} // namespace Utils::PcmBlock
