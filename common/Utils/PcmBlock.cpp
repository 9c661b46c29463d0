#include "common/Utils/PcmBlock.h"

#include "platform/core/Memory.h"

#include <cstring>

namespace Utils::PcmBlock {

bool SizeWordFor(std::uint64_t pcmBytes, std::uint32_t& sizeWord)
{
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
    if (!block.ReadSizeWord(sizeWord) || sizeWord < kHeaderBytes)
        return false;
    const unsigned char* data = block.GetData();
    std::memcpy(&header, data, kHeaderBytes);
    pcm = data + kHeaderBytes;
    pcmBytes = sizeWord - kHeaderBytes;
    return true;
}

void CopyPcm(const unsigned char* pcm, std::uint32_t pcmBytes, fast_stl::fast_vector<unsigned char>& out)
{
    fast_stl::fast_vector<unsigned char> bytes(pcmBytes);
    platform::PrefaultPages(bytes.data(), pcmBytes);
    if (pcmBytes)
        std::memcpy(bytes.data(), pcm, pcmBytes);
    out.swap(bytes);
}

} // namespace Utils::PcmBlock
