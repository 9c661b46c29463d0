// Signals and PNG output for the programs that render graphs and controls
// for a person to look at.
#pragma once

#include "common/fast_stl/fast_vector.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace testing_support {

constexpr double kSamplePi = 3.14159265358979323846;

// A decaying 440 Hz tone at 48 kHz with a little seeded noise.
inline fast_stl::fast_vector<double> TimeSignal(std::size_t n)
{
    fast_stl::fast_vector<double> s(n);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = ((seed >> 8) / 16777216.0 - 0.5) * 0.1;
        s[i] = 0.6 * std::sin(2 * kSamplePi * 440 * i / 48000.0) * std::exp(-double(i) / n) + noise;
    }
    return s;
}

// Amplitudes of bins 0 .. bins - 1 up to half the sample rate: five
// harmonics of peakHz over a low rippled floor.
inline fast_stl::fast_vector<double> Spectrum(std::size_t bins, double peakHz, double sampleRate)
{
    fast_stl::fast_vector<double> s(bins);
    const double binHz = sampleRate / 2 / (bins - 1);
    for (std::size_t k = 0; k < bins; ++k) {
        const double f = k * binHz;
        double v = 1e-5 * (1 + 0.5 * std::sin(k * 0.37));
        for (int h = 1; h <= 5; ++h) {
            const double d = (f - peakHz * h) / (binHz * 2);
            v += std::exp(-d * d) / (h * h);
        }
        s[k] = v;
    }
    return s;
}

inline bool SavePng(const QImage& image, const std::string& path)
{
    // Pixel words carry no alpha; save them opaque.
    const bool ok = image.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

} // namespace testing_support
