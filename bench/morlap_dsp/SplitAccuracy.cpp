// How far the equaliser's split transform lands from the whole-channel
// transform it stands in for: each length (one to three splitting passes)
// and curve, on full-scale 64-bit noise and on 16-bit music-like sound, the
// largest difference of a sample, absolute and against the output's peak,
// and the samples whose 16- and 8-bit codes differ once written (scaled as
// Write scales a peak above full scale). Up to 2^22 padded values, both are
// also held against the same filter computed in long double (a radix-2
// transform with long double sines and cosines), which tells whose rounding
// the difference is.
//   build/bench/split_accuracy [length...]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Morlap/SplitChannelFilter.h"
#include "common/DSP/FrequencyFilter.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"
#include "common/fast_stl/fast_vector.h"
#include "tests/morlap_dsp/ExactFilter.h"

namespace {

using Channel = fast_stl::fast_vector<double>;

struct Curve {
    const char* name;
    double smoothing;
    bool logarithmic;
    std::vector<std::pair<double, double>> points; // Hz, ratio
    bool flat;
};

// The analyser's ten octave bands; halving (every 16-bit input sample then
// lies on a rounding tie or next to one); the ColoredNoiseFilter slopes
// of pink noise and of +6 dB per octave (gains up to some 20000).
std::vector<Curve> Curves()
{
    const auto slope = [](double db) {
        const double q = db * 2.302585092994046 * 0.07213475204444816;
        return std::vector<std::pair<double, double>>{{20, std::exp(std::log(20.0) * q)},
                                                      {20000, std::exp(std::log(20000.0) * q)}};
    };
    return {
        {"ten bands",
         0.5,
         true,
         {{31.5, 1},
          {63, 1},
          {125, 1.5},
          {250, 1},
          {500, 1},
          {1000, 0.708},
          {2000, 1},
          {4000, 1},
          {8000, 1.26},
          {16000, 1}},
         false},
        {"gain 0.5", 0, false, {{1000, 0.5}}, true},
        {"-3 dB/oct", 0, true, slope(-3), false},
        {"+6 dB/oct", 0, true, slope(6), false},
    };
}

DSP::CFrequencyFilter MakeFilter(const Curve& c)
{
    DSP::CFrequencyFilter filter(44100, c.smoothing, c.logarithmic);
    for (auto [f, g] : c.points)
        filter.AddPoint(f, g, c.flat);
    return filter;
}

Channel Input(std::size_t n, bool sixteenBit)
{
    Channel x(n);
    unsigned s = 1;
    for (std::size_t i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        const double noise = static_cast<double>(s >> 8) / 8388608.0 - 1.0;
        x[i] = sixteenBit
                   ? std::round((0.3 * std::sin(0.0627 * static_cast<double>(i)) + 0.2 * noise) * 32768.0) / 32768.0
                   : noise;
    }
    return x;
}

// The channel as Write leaves it before encoding: scaled when its peak is
// above full scale.
Channel Written(const Channel& x)
{
    WaveUtil::CWaveFileEx item;
    item.format = DSP::MakeWaveFormat(1, 44100, 64);
    item.channels.push_back(x);
    item.Normalize(false);
    return item.channels[0];
}

void Measure(std::size_t n, bool sixteenBit, const Curve& curve)
{
    const Channel input = Input(n, sixteenBit);
    Channel whole = input, split = input;
    auto reference = MakeFilter(curve), filter = MakeFilter(curve);
    DSP::ApplyFrequencyFilterFFT(whole, reference, nullptr);
    WaveUtil::FilterChannel(split, filter, nullptr);
    double worst = 0, peak = 0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        worst = std::max(worst, std::abs(split[i] - whole[i]));
        peak = std::max(peak, std::abs(whole[i]));
        differ += split[i] != whole[i];
    }
    char wholeError[16] = "-", splitError[16] = "-";
    if (DSP::CeilPowerOfTwo(n) <= (std::uint64_t{1} << 22)) {
        auto exactFilter = MakeFilter(curve);
        const auto exact = ExactFilter::Filtered(std::vector<double>(input.begin(), input.end()), exactFilter);
        double w = 0, s = 0;
        for (std::size_t i = 0; i < n; ++i) {
            w = std::max(w, std::abs(whole[i] - exact[i]));
            s = std::max(s, std::abs(split[i] - exact[i]));
        }
        std::snprintf(wholeError, sizeof wholeError, "%.3g", w / peak);
        std::snprintf(splitError, sizeof splitError, "%.3g", s / peak);
    }
    const Channel a = Written(whole), b = Written(split);
    std::size_t differ16 = 0, differ8 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        differ16 += DSP::EncodeSample16(a[i]) != DSP::EncodeSample16(b[i]);
        differ8 += DSP::EncodeSample8(a[i]) != DSP::EncodeSample8(b[i]);
    }
    const double percent = 100.0 / static_cast<double>(n);
    std::printf("%9zu %8llu %-6s %-10s %9.3g %9.3g %10.3g %10s %10s %6.1f %% %7.3f %% %7.3f %%\n", n,
                static_cast<unsigned long long>(DSP::CeilPowerOfTwo(n)), sixteenBit ? "16-bit" : "noise", curve.name,
                worst, peak, worst / peak, wholeError, splitError, static_cast<double>(differ) * percent,
                static_cast<double>(differ16) * percent, static_cast<double>(differ8) * percent);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // One block of leaves, then one, two and three splitting passes, and ten
    // minutes at 44.1 kHz.
    std::vector<std::size_t> lengths = {32769, 262145, 2097153, 8388609, 26460000};
    if (argc > 1) {
        lengths.clear();
        for (int i = 1; i < argc; ++i)
            lengths.push_back(std::strtoull(argv[i], nullptr, 10));
    }
    std::printf("%9s %8s %-6s %-10s %9s %9s %10s %10s %10s %8s %9s %9s\n", "frames", "padded", "input", "curve",
                "max diff", "out peak", "diff/peak", "whole/peak", "split/peak", "differ", "16-bit", "8-bit");
    std::printf("(whole/peak, split/peak: largest error against long double, relative to the output's peak)\n");
    for (std::size_t n : lengths)
        for (bool sixteenBit : {false, true})
            for (const Curve& curve : Curves())
                Measure(n, sixteenBit, curve);
}
