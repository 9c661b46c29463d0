// One channel of one minute at 44.1 kHz through each signal-processing
// kernel; items/s are samples per second of processing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Morlap/SplitChannelFilter.h"
#include "common/DSP/DiracInstance.h"
#include "common/DSP/DiracLibrary.h"
#include "common/DSP/FIRFilter.h"
#include "common/DSP/FrequencyFilter.h"
#include "common/DSP/IIRFilter.h"
#include "common/DSP/PhaseVocoder.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"
#include "common/fast_stl/fast_vector.h"

namespace {

// 60 * 44100 = 2,646,000 samples. The item counts, the stretched length and the ten-minute signal
// all derive from this value.
constexpr std::size_t kSamples = 60 * 44100;

// A sine of amplitude 0.3 at 0.0627 radians per sample (about 440 Hz at 44.1 kHz) plus noise
// within ±0.1, so no sample goes beyond ±0.4. The fixed seed gives each benchmark the same signal
// on each run.
fast_stl::fast_vector<double> Input()
{
    fast_stl::fast_vector<double> x(kSamples);
    unsigned s = 1;
    for (std::size_t i = 0; i < kSamples; ++i) {
        // The unsigned product wraps by design. Dropping the low 8 bits leaves 24, and dividing by
        // 2^24 gives [0, 1), which is then centred and scaled to [-0.1, 0.1).
        s = s * 1664525u + 1013904223u;
        x[i] = 0.3 * std::sin(0.0627 * static_cast<double>(i)) + (static_cast<double>(s >> 8) / 16777216.0 - 0.5) * 0.2;
    }
    return x;
}

// Callers construct the filter with degree 0, so it must pass through here before use. The cutoff
// is a fraction of the sampling rate: 1000 / 44100 is about 0.0227.
void LowPass(DSP::CFIRFilter& f, std::uint64_t degree)
{
    f.degree = degree;
    f.DesignLowPass(1000.0 / 44100.0, DSP::KaiserWindow(degree));
}

void BM_ConvolveFFT(benchmark::State& state)
{
    const auto input = Input();
    DSP::CLowPassFilter filter(0);
    LowPass(filter, static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        // A fresh copy per pass keeps filtered output from being filtered again. The copy lies
        // inside the timed region, so its cost is part of the figure.
        auto x = input;
        DSP::ConvolveFFT(x, filter.taps);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_ConvolveFFT)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A stereo item as the command filters it: pieces of the channels side by
// side on the worker pool. Wall time is what counts here.
void BM_FIRFilterFFTItem(benchmark::State& state)
{
    const auto input = Input();
    DSP::CLowPassFilter filter(0);
    LowPass(filter, static_cast<std::uint64_t>(state.range(0)));
    WaveUtil::CWaveFileEx item;
    item.format = DSP::MakeWaveFormat(2, 44100, 16);
    for (auto _ : state) {
        // Refilling both channels is kept off the clock here, unlike the copies in the
        // single-channel benchmarks.
        state.PauseTiming();
        item.channels.assign(2, input);
        state.ResumeTiming();
        item.ApplyFIRFilterFFT(filter);
        benchmark::DoNotOptimize(item.channels[1].data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kSamples));
}
// Without UseRealTime the rate would come from the calling thread's processor time, which misses
// work done on the pool.
BENCHMARK(BM_FIRFilterFFTItem)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectFIR(benchmark::State& state)
{
    const auto input = Input();
    DSP::CLowPassFilter filter(0);
    LowPass(filter, static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        auto x = input;
        // The filter outlives the pass, so it is reset to keep one pass's ending out of the next
        // one's start.
        filter.Reset();
        filter.ProcessBlock(x.size(), x.data(), x.data());
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_DirectFIR)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PeakEqualizer(benchmark::State& state)
{
    const auto input = Input();
    DSP::CPeakFilter filter;
    filter.SetParameters(2.0, 1000.0 / 44100.0, 1.0);
    for (auto _ : state) {
        auto x = input;
        filter.Reset();
        filter.Process(x.size(), x.data(), x.data());
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_PeakEqualizer)->Unit(benchmark::kMillisecond);

void BM_PhaseVocoder(benchmark::State& state)
{
    const auto input = Input();
    DSP::CPhaseVocoder vocoder(2048);
    for (auto _ : state) {
        auto x = input;
        // The vocoder is built once, outside the timing, so each pass has to begin by resetting
        // its stream.
        vocoder.ResetStream();
        vocoder.Process(x.size(), x.data(), 44100, 1.5, 2048, static_cast<std::uint64_t>(state.range(0)), nullptr);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_PhaseVocoder)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_TimeStretch(benchmark::State& state)
{
    DSP::CDiracLibrary library;
    if (!library.LoadFrom(KORVEX_BIN_DIR)) {
        state.SkipWithError("time-stretch library not built");
        return;
    }
    const auto input = Input();
    // The arguments 0, 1 and 2 become 300, 301 and 302.
    DSP::CDiracInstance instance(library, 200, 300 + static_cast<std::int32_t>(state.range(0)), 44100.0f);
    // 2,646,000 * 1.25 = 3,307,500. This factor must match the 1.25f given to ProcessChannel.
    const auto outLen = static_cast<std::uint64_t>(kSamples * 1.25);
    for (auto _ : state) {
        // The buffer has the stretched length: input fills the first kSamples values and the rest
        // start at zero.
        std::vector<double> x(outLen);
        std::copy(input.begin(), input.end(), x.begin());
        benchmark::DoNotOptimize(instance.ProcessChannel(x.data(), kSamples, outLen, 1.25f, 1.0f, nullptr));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}
// With a single iteration, each run makes one pass on a newly built instance; the loop itself does
// not reset it.
BENCHMARK(BM_TimeStretch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The equaliser's whole-channel transform on ten minutes (padded to 2^25):
// 0 as one built-in transform on the calling thread, 1 split on threads. The
// split run also reports its largest difference from the whole transform,
// relative to full scale.
DSP::CFrequencyFilter TenBandCurve()
{
    DSP::CFrequencyFilter filter(44100, 0.5, true);
    // Only the first entry names std::pair: the list's element type is deduced from it, and the
    // bare braces convert to that type. As ratios, 0.708 is about -3 dB and 1.26 about +2 dB.
    for (auto [f, g] : {std::pair{31.5, 1.0},
                        {125.0, 1.5},
                        {250.0, 1.0},
                        {1000.0, 0.708},
                        {2000.0, 1.0},
                        {8000.0, 1.26},
                        {16000.0, 1.0}})
        filter.AddPoint(f, g, false);
    return filter;
}

void BM_EqualiserTenMinutes(benchmark::State& state)
{
    // 26,460,000 samples lie between 2^24 (16,777,216) and 2^25 (33,554,432), hence the padding to
    // 2^25.
    constexpr std::size_t kTenMinutes = 10 * kSamples;
    fast_stl::fast_vector<double> input(kTenMinutes);
    unsigned seed = 1;
    for (std::size_t i = 0; i < kTenMinutes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        input[i] =
            0.3 * std::sin(0.0627 * static_cast<double>(i)) + (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.2;
    }
    const bool split = state.range(0) != 0;
    // Declared outside the loop so that the last pass's output is still there for the comparison
    // below.
    fast_stl::fast_vector<double> x;
    for (auto _ : state) {
        state.PauseTiming();
        x = input;
        auto filter = TenBandCurve();
        state.ResumeTiming();
        if (split)
            WaveUtil::FilterChannel(x, filter, nullptr);
        else
            DSP::ApplyFrequencyFilterFFT(x, filter, nullptr);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTenMinutes));
    if (split) {
        // This runs after the timed loop, so the extra whole transform does not affect the
        // figures.
        auto whole = input;
        auto filter = TenBandCurve();
        DSP::ApplyFrequencyFilterFFT(whole, filter, nullptr);
        double worst = 0;
        for (std::size_t i = 0; i < kTenMinutes; ++i)
            worst = std::max(worst, std::abs(x[i] - whole[i]));
        state.counters["max_diff"] = worst;
    }
}
// Processor time is summed over all threads of the process, while the rate follows the wall clock,
// so the split run shows both its total work and its elapsed time.
BENCHMARK(BM_EqualiserTenMinutes)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
