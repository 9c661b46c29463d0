// A sound block a child program leaves in shared memory, as the analyser and
// Morlap read it: whatever size word and header the child wrote.
#include "FuzzInput.h"
#include "PeerBlock.h"

#include "common/SoundData/RecordData.h"
#include "common/Utils/PcmBlock.h"
#include "common/WaveUtil/WaveFileEx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::PeerBlock block(L"pcm", 1 << 16);
    block.Write(data, size);
    Utils::CSharedMemory& reader = block.Opener();
    {
        Utils::CSharedMemory::Lock lock(reader);
        Utils::PcmBlockHeader header{};
        const unsigned char* pcm = nullptr;
        std::uint32_t pcmBytes = 0;
        if (Utils::PcmBlock::Read(reader, header, pcm, pcmBytes)) {
            // Never past what this process has mapped.
            if (pcm < reader.GetData() || pcm + pcmBytes > reader.GetData() + reader.GetMappedDataBytes())
                std::abort();
            fast_stl::fast_vector<unsigned char> copy;
            Utils::PcmBlock::CopyPcm(pcm, pcmBytes, copy);
        }
    }
    {
        WaveUtil::CWaveFileEx wave;
        wave.Deserialize(reader);
    }
    {
        SoundData::CRecordDataEx records;
        records.AddFromSharedMemory(reader);
    }
    return 0;
}
