// Fixtures of the signal-processing tests: generated items, amplitude at a
// frequency, and a calculator that reports a command's failure name.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Morlap/WaveFileCalculator.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"

namespace DspTest {

using WaveUtil::CWaveFileCalculator;
using WaveUtil::CWaveFileEx;

inline CWaveFileEx MakeItem(const std::vector<std::vector<double>>& channels, unsigned rate = 44100, unsigned bits = 16)
{
    CWaveFileEx w;
    w.format = DSP::MakeWaveFormat(static_cast<unsigned>(channels.size()), rate, bits);
    for (const auto& c : channels)
        w.channels.emplace_back(c.data(), c.data() + c.size());
    return w;
}

inline std::vector<double> Sine(double f, std::size_t n, double rate = 44100, double amplitude = 0.5,
                                double phase = 0.0)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = amplitude * std::sin(2.0 * M_PI * f * static_cast<double>(i) / rate + phase);
    return x;
}

// Deterministic noise in [-0.5, 0.5).
inline std::vector<double> Noise(std::size_t n, unsigned seed = 1)
{
    std::vector<double> x(n);
    unsigned s = seed;
    for (double& v : x) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<double>(s >> 8) / 16777216.0 - 0.5;
    }
    return x;
}

inline std::vector<double> Values(const CWaveFileEx& w, std::size_t channel = 0)
{
    const auto& c = w.channels.at(channel);
    return std::vector<double>(c.begin(), c.end());
}

// Amplitude of the component at f in x[from, to), by projection on sine
// and cosine (exact for whole cycles, close otherwise when the span is long).
inline double AmplitudeAt(const std::vector<double>& x, double f, std::size_t from, std::size_t to, double rate = 44100)
{
    double s = 0, c = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double w = 2.0 * M_PI * f * static_cast<double>(i) / rate;
        s += x[i] * std::sin(w);
        c += x[i] * std::cos(w);
    }
    const double n = static_cast<double>(to - from);
    return 2.0 * std::sqrt(s * s + c * c) / n;
}

// Runs one command member on a calculator; "" on success, else the failure name.
inline std::string Failure(const std::function<void()>& command)
{
    try {
        command();
    } catch (const CWaveFileCalculator::Exception& e) {
        return e.what();
    }
    return "";
}

} // namespace DspTest
