#pragma once
// 16-bit mono PCM made from a function of the frame index, and analysers
// over it split into up to three segments.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/DSP/PCMAnalyzer.h"
#include "common/DSP/WaveFormat.h"

namespace analysistest {

inline constexpr double kPi = 3.14159265358979323846;

struct Pcm {
    WAVEFORMATEX format;
    std::vector<BYTE> bytes;
    DSP::AnalysisOptions options{2, 0};

    Pcm(DWORD rate, std::uint64_t frames, const std::function<double(std::uint64_t)>& value)
        : format(DSP::MakeWaveFormat(1, rate, 16)), bytes(frames * 2)
    {
        for (std::uint64_t i = 0; i < frames; ++i) {
            const auto v = static_cast<std::int16_t>(std::lround(std::clamp(value(i), -1.0, 1.0) * 32767.0));
            bytes[2 * i] = BYTE(v & 0xff);
            bytes[2 * i + 1] = BYTE((v >> 8) & 0xff);
        }
    }
    std::uint64_t Frames() const { return bytes.size() / 2; }

    // Splits at the given frames (ascending, up to two cuts).
    DSP::CPCMAnalyzer Analyzer(std::vector<std::uint64_t> cuts = {}) const
    {
        DSP::CPCMAnalyzer a;
        a.options = &options;
        a.format = &format;
        std::uint64_t at[4] = {0, Frames(), Frames(), Frames()};
        for (std::size_t k = 0; k < cuts.size(); ++k)
            at[k + 1] = cuts[k];
        const BYTE* d[3];
        std::uint64_t s[3];
        for (int k = 0; k < 3; ++k) {
            d[k] = bytes.data() + at[k] * 2;
            s[k] = (at[k + 1] - at[k]) * 2;
        }
        a.data1 = d[0], a.size1 = s[0];
        if (!cuts.empty())
            a.data2 = d[1], a.size2 = s[1];
        if (cuts.size() > 1)
            a.data3 = d[2], a.size3 = s[2];
        return a;
    }
};

} // namespace analysistest
