// Reads a WAV file's format and sample bytes through the system's reader.
#pragma once

#include "common/DSP/WaveFile.h"
#include "tests/support/SineWav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace korvex_test {

inline std::vector<unsigned char> ReadWavData(const std::filesystem::path& path, WAVEFORMATEX& format)
{
    DSP::CWaveFile file;
    EXPECT_EQ(file.Open(path.string(), nullptr, DSP::WAVEFILE_READ), S_OK) << path;
    if (!file.GetFormat())
        return {};
    format = *file.GetFormat();
    std::vector<unsigned char> bytes(file.GetSize());
    DWORD got = 0;
    EXPECT_EQ(file.Read(bytes.data(), static_cast<DWORD>(bytes.size()), &got), S_OK) << path;
    bytes.resize(got);
    return bytes;
}

} // namespace korvex_test
