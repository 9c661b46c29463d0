// WAV files as the analyser, Morlap and the streaming player open them.
#include "FuzzInput.h"

#include "common/DSP/WaveFile.h"
#include "common/DSP/WaveFormat.h"
#include "common/SoundData/RecordDataCore.h"
#include "common/WaveUtil/WaveFileEx.h"

#include <cstring>
#include <vector>

namespace {

// The reader itself: the whole data chunk in odd-sized pieces, then again
// after a rewind.
void ReadInPieces(const std::string& path)
{
    DSP::CWaveFile file;
    if (FAILED(file.Open(path, nullptr, DSP::WAVEFILE_READ)))
        return;
    const WAVEFORMATEX* format = file.GetFormat();
    if (!format)
        std::abort();
    DSP::IsSupportedExternalWaveFormat(*format);
    std::vector<unsigned char> buffer(777);
    for (int pass = 0; pass < 2; ++pass) {
        std::uint64_t total = 0;
        for (;;) {
            DWORD got = 0;
            if (FAILED(file.Read(buffer.data(), static_cast<DWORD>(buffer.size()), &got)) || got == 0)
                break;
            total += got;
            if (got > buffer.size() || total > file.GetSize())
                std::abort(); // more than the data chunk holds
        }
        file.ResetFile();
    }
    file.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input(".wav");
    const std::string& path = input.Write(data, size);
    ReadInPieces(path);
    {
        WaveUtil::CWaveFileEx wave;
        wave.Read(path);
    }
    {
        SoundData::CRecordDataCore record;
        record.ReadWaveFile(path, nullptr);
    }
    return 0;
}
