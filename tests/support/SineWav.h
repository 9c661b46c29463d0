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

// 16-bit PCM with sample(frame) in [-1, 1] on every channel.
template <typename Sample>
bool WriteWav16(const std::filesystem::path& path, int channels, int rate, int frames, Sample sample)
{
    std::vector<unsigned char> out;
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(t[i]));
    };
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
        const double v = sample(f);
        for (int c = 0; c < channels; ++c)
            put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

// A sine (440 Hz at half scale unless told otherwise) on every channel.
inline bool WriteSineWav(const std::filesystem::path& path, int channels, int rate, int frames, double hz = 440.0,
                         double amplitude = 0.5)
{
    return WriteWav16(path, channels, rate, frames,
                      [&](int f) { return amplitude * std::sin(2 * std::numbers::pi * hz * f / rate); });
}

// A linear sweep from f0 to f1 Hz over the frames, mono, at half scale.
inline bool WriteSweepWav(const std::filesystem::path& path, int rate, int frames, double f0, double f1)
{
    const double seconds = static_cast<double>(frames) / rate;
    return WriteWav16(path, 1, rate, frames, [&](int f) {
        const double t = static_cast<double>(f) / rate;
        return 0.5 * std::sin(2 * std::numbers::pi * (f0 * t + (f1 - f0) * t * t / (2 * seconds)));
    });
}

} // namespace korvex_test
