// Judging captured sound by its samples: decoding, where the tone starts,
// its frequency from interpolated zero crossings and its peak level.
#pragma once

#include "platform/core/WinTypes.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace soundtest {

inline WAVEFORMATEX Format(int channels, int rate, int bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = (bits == 32 || bits == 64) ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

inline double DecodeOne(const WAVEFORMATEX& f, const std::uint8_t* p)
{
    switch (f.wBitsPerSample) {
    case 8:
        return (p[0] - 128) / 128.0;
    case 16: {
        std::int16_t s;
        std::memcpy(&s, p, 2);
        return s / 32768.0;
    }
    case 32: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

inline void EncodeOne(const WAVEFORMATEX& f, double x, std::uint8_t* p)
{
    auto round = [](double v) { return static_cast<long>(v > 0 ? v + 0.5 : v - 0.5); };
    switch (f.wBitsPerSample) {
    case 8:
        p[0] = static_cast<std::uint8_t>(std::clamp(round(x * 128), -128L, 127L) + 128);
        break;
    case 16: {
        auto s = static_cast<std::int16_t>(std::clamp(round(x * 32768), -32768L, 32767L));
        std::memcpy(p, &s, 2);
        break;
    }
    case 32: {
        float v = static_cast<float>(x);
        std::memcpy(p, &v, 4);
        break;
    }
    default:
        std::memcpy(p, &x, 8);
    }
}

// One channel of interleaved bytes as doubles.
inline std::vector<double> Channel(const WAVEFORMATEX& f, const std::vector<std::uint8_t>& bytes, int channel)
{
    std::vector<double> out;
    const std::size_t frames = bytes.size() / f.nBlockAlign;
    out.reserve(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        out.push_back(DecodeOne(f, bytes.data() + i * f.nBlockAlign + channel * (f.wBitsPerSample / 8)));
    }
    return out;
}

// A sine filling whole cycles, so that a looping buffer plays it seamlessly.
inline std::vector<std::uint8_t> SineBytes(const WAVEFORMATEX& f, double hz, double amplitude, std::size_t frames)
{
    std::vector<std::uint8_t> out(frames * f.nBlockAlign);
    for (std::size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / f.nSamplesPerSec);
        for (int c = 0; c < f.nChannels; ++c) {
            EncodeOne(f, v, out.data() + i * f.nBlockAlign + c * (f.wBitsPerSample / 8));
        }
    }
    return out;
}

struct ToneFigures {
    double frequency = 0;
    double peak = 0;
    std::size_t samples = 0; // samples judged
};

// Frequency by zero crossings and peak of `count` samples from `start` on;
// false when the window does not fit or holds fewer than two crossings.
inline bool JudgeToneAt(const std::vector<double>& x, double rate, std::size_t start, std::size_t count,
                        ToneFigures& out)
{
    if (start + count > x.size()) {
        return false;
    }
    double first = -1, last = -1;
    int crossings = 0;
    double peak = 0;
    for (std::size_t i = start; i < start + count; ++i) {
        peak = std::max(peak, std::fabs(x[i]));
        if (i > start && x[i - 1] < 0 && x[i] >= 0) {
            double t = (i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
            if (first < 0) {
                first = t;
            }
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) {
        return false;
    }
    out.frequency = (crossings - 1) * rate / (last - first);
    out.peak = peak;
    out.samples = count;
    return true;
}

// Where the tone settled: the first sample whose level passes `threshold`
// plus a margin for the server's resampler.
inline std::size_t ToneStart(const std::vector<double>& x, double rate, double threshold)
{
    std::size_t start = 0;
    while (start < x.size() && std::fabs(x[start]) < threshold) {
        ++start;
    }
    return start + static_cast<std::size_t>(rate * 0.02);
}

// Judges `count` samples from the first one whose level passes `threshold`
// plus a settling margin (the server's resampler needs a few ms).
inline bool JudgeTone(const std::vector<double>& x, double rate, std::size_t count, ToneFigures& out,
                      double threshold = 0.05)
{
    return JudgeToneAt(x, rate, ToneStart(x, rate, threshold), count, out);
}

// Whether every whole cycle (upward crossing to upward crossing) of `count`
// samples from `start` on peaks within 5 % of the others. A gap the server
// filled with silence lowers a cycle; the ringing its resampler adds at the
// gap's edges raises one above the tone (0.32 for a tone of 0.30), though a
// short gap moves the frequency by crossings only a little.
inline bool CyclesOfOneLevel(const std::vector<double>& x, std::size_t start, std::size_t count)
{
    double low = 0, high = 0, peak = 0;
    bool inCycle = false, any = false;
    for (std::size_t i = start + 1; i < start + count && i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (inCycle) {
                low = any ? std::min(low, peak) : peak;
                high = any ? std::max(high, peak) : peak;
                any = true;
            }
            inCycle = true;
            peak = 0;
        }
        peak = std::max(peak, std::fabs(x[i]));
    }
    return any && high <= low * 1.05;
}

// Sound through a real server on a loaded machine may lose or gain a few
// milliseconds when a process is not scheduled in time; such a hiccup spoils
// the windows that hold it, a fault of the data path spoils every window.
// Judges windows of `count` samples from the tone's start on, a tenth of a
// window apart, and gives the first whose frequency is within `hzTolerance`
// of `hz` and whose cycles are of one level: true then; false, with the
// first window's figures, when none is.
inline bool JudgeSteadyTone(const std::vector<double>& x, double rate, std::size_t count, double hz, double hzTolerance,
                            ToneFigures& out)
{
    const std::size_t start = ToneStart(x, rate, 0.05);
    bool judged = false;
    for (std::size_t at = start; at + count <= x.size(); at += std::max<std::size_t>(count / 10, 1)) {
        ToneFigures t;
        if (!JudgeToneAt(x, rate, at, count, t)) {
            continue;
        }
        if (!judged) {
            out = t;
            judged = true;
        }
        if (std::fabs(t.frequency - hz) <= hzTolerance && CyclesOfOneLevel(x, at, count)) {
            out = t;
            return true;
        }
    }
    return false;
}

// JudgeSteadyTone on every channel of interleaved sound: half a second each,
// figures per channel (those of the first window when none is steady).
inline bool SteadyToneOnEveryChannel(const WAVEFORMATEX& f, const std::vector<std::uint8_t>& bytes, double hz,
                                     double hzTolerance, std::vector<ToneFigures>& tones)
{
    tones.resize(f.nChannels);
    bool all = true;
    for (int ch = 0; ch < f.nChannels; ++ch) {
        all = JudgeSteadyTone(Channel(f, bytes, ch), f.nSamplesPerSec, f.nSamplesPerSec / 2, hz, hzTolerance,
                              tones[ch]) &&
              all;
    }
    return all;
}

// A settable flag that the device's notification signals.
class Flag {
public:
    void Set()
    {
        {
            std::lock_guard<std::mutex> g(m_);
            set_ = true;
            ++count_;
        }
        cv_.notify_all();
    }
    // Waits up to `seconds` for a set; generous time-outs only guard against hangs.
    bool WaitAndReset(double seconds = 20)
    {
        std::unique_lock<std::mutex> g(m_);
        bool ok = cv_.wait_for(g, std::chrono::duration<double>(seconds), [&] { return set_; });
        set_ = false;
        return ok;
    }
    // Waits up to `seconds` until `n` sets in all happened; sets that come
    // faster than the waiter wakes are counted each.
    bool WaitForCount(int n, double seconds = 20)
    {
        std::unique_lock<std::mutex> g(m_);
        return cv_.wait_for(g, std::chrono::duration<double>(seconds), [&] { return count_ >= n; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> g(m_);
        return count_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool set_ = false;
    int count_ = 0;
};

} // namespace soundtest
