// Reads a WAV file's format and sample bytes through the system's reader;
// writes a small 16-bit PCM file by hand, independent of the system's writer.
#pragma once

#include "common/DSP/WaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace korvex_test {

// Gives tests two separate ends of a WAV round trip: one function loads a file through
// DSP::CWaveFile and returns its sample bytes, the other builds a 16-bit PCM file byte by byte.
// Failures to open or read are recorded as non-fatal test failures, so the caller goes on with
// what it gets. When the reader has no format, the result is empty and the caller's format stays
// untouched.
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
    // Cut to the count really read, so that a short read does not pass off zero fill as samples.
    bytes.resize(got);
    return bytes;
}

// A 440 Hz sine at half scale on every channel.
inline bool WriteSineWav(const std::filesystem::path& path, int channels, int rate, int frames)
{
    std::vector<unsigned char> out;
    // Lowest byte first, as RIFF wants it: put(0x1234, 2) appends 34, then 12.
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    const std::uint32_t block = 2u * static_cast<std::uint32_t>(channels);
    const std::uint32_t dataBytes = block * static_cast<std::uint32_t>(frames);
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * block, 4);
    put(block, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    for (int f = 0; f < frames; ++f) {
        const double v = 0.5 * std::sin(2 * std::numbers::pi * 440.0 * f / rate);
        for (int c = 0; c < channels; ++c)
            put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

} // namespace korvex_test
