// Writes a 16-bit PCM WAV file by hand, independent of the system's writer
// (for tests and benchmarks alike: no test framework here).
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace korvex_test {

// A sine (440 Hz at half scale unless told otherwise) on every channel.
inline bool WriteSineWav(const std::filesystem::path& path, int channels, int rate, int frames, double hz = 440.0,
                         double amplitude = 0.5)
{
    std::vector<unsigned char> out;
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    const std::uint32_t block = 2u * static_cast<std::uint32_t>(channels);
    const std::uint32_t dataBytes = block * static_cast<std::uint32_t>(frames);
    tag("RIFF");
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
        const double v = amplitude * std::sin(2 * std::numbers::pi * hz * f / rate);
        for (int c = 0; c < channels; ++c)
            put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

} // namespace korvex_test
