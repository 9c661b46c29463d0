// The graphs' analysis of stored recordings:
// - the sonograph of 20 s at 44.1 kHz at the default settings (2048 lines,
//   no overlap, Width 1920), on the worker pool and on one thread;
// - the sonograph at 65536 lines (44 ms steps), one thread against the pool,
//   with the built-in FFT and with FFTW, and on pools of 1 … 7 workers;
// - one tick of the time graph while a recording grows, at 1 and at 60
//   minutes, with the summary and (for comparison) reducing every frame.
//
// FFTW is loaded from a private copy, so that no wisdom is written beside
// the system's library.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Tonvista/Analysis/SonographColumns.h"
#include "Tonvista/Analysis/TimeGraphReduction.h"
#include "common/DSP/FFT.h"
#include "common/DSP/FFTW.h"
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/ProcessorInfo.h"
#include "tests/dsp/FFTWFixture.h"

using namespace Dialog::Analysis;

namespace {

constexpr DWORD kRate = 44100;

struct Recording {
    WAVEFORMATEX format = DSP::MakeWaveFormat(2, kRate, 16);
    DSP::AnalysisOptions options{2, 1};
    std::vector<BYTE> bytes;

    explicit Recording(std::uint64_t frames) : bytes(frames * 4)
    {
        std::mt19937 gen(5);
        auto* s = reinterpret_cast<std::int16_t*>(bytes.data());
        for (std::uint64_t i = 0; i < frames * 2; ++i)
            s[i] = static_cast<std::int16_t>(8000 * std::sin(0.03 * static_cast<double>(i / 2)) +
                                             static_cast<int>(gen() % 2000) - 1000);
    }
    DSP::CPCMAnalyzer Analyzer(std::uint64_t frames) const
    {
        DSP::CPCMAnalyzer a;
        a.options = &options;
        a.format = &format;
        a.data1 = bytes.data();
        a.size1 = frames * 4;
        return a;
    }
};

const Recording& TwentySeconds()
{
    static const Recording r(20 * kRate);
    return r;
}

struct Count : DivideAndProcessSonographDataListener {
    std::size_t columns = 0;
    void OnColumn(fast_stl::fast_vector<double>&) override { ++columns; }
};

AnalysisTiming TimingFor(std::uint32_t lines, double overlap)
{
    std::uint32_t stepMs = 0;
    double blockMs = 0;
    DSP::ComputeColumnStep(DSP::MakeWaveFormat(1, kRate, 16), lines, overlap, stepMs, blockMs);
    AnalysisTiming t;
    t.Set(kRate, stepMs, blockMs);
    return t;
}

// The 20 s recording's sonograph, once untimed first: FFTW plans its length
// (by measurement, which takes longer than many transforms) and the threads
// get their working vectors. cpu_ms: processor time of all threads per run,
// which grows with the threads only when they hinder each other.
std::size_t TimeSonograph(benchmark::State& state, CSonographColumns& sonograph)
{
    const SonographSource stored{true, false, 1920, 1920};
    Count count;
    {
        DSP::CPCMAnalyzer a = TwentySeconds().Analyzer(20 * kRate);
        sonograph.DivideAndProcessSonographData(a, true, stored, count);
    }
    const std::clock_t cpu = std::clock();
    for (auto _ : state) {
        DSP::CPCMAnalyzer a = TwentySeconds().Analyzer(20 * kRate);
        count.columns = 0;
        sonograph.DivideAndProcessSonographData(a, true, stored, count);
    }
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["cpu_ms"] = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC / runs;
    return count.columns;
}

bool SwitchFFTW(benchmark::State& state, bool fftw)
{
    DSP::FFTWEnabled = fftw;
    if (fftw && !DSP::GetFFTWLibrary().IsLoaded()) {
        DSP::FFTWEnabled = false;
        state.SkipWithError("FFTW not available");
        return false;
    }
    return true;
}

void SonographOfStoredRecording(benchmark::State& state, std::uint32_t lines, double overlap, bool pool, bool fftw)
{
    if (!SwitchFFTW(state, fftw))
        return;
    const AnalysisTiming timing = TimingFor(lines, overlap);
    CSonographColumns sonograph(timing);
    sonograph.SetMultiThread(pool);
    state.counters["columns"] = static_cast<double>(TimeSonograph(state, sonograph));
    state.counters["workers"] = static_cast<double>(SonographWorkerPool().GetWorkerCount());
    DSP::FFTWEnabled = false;
}

// The pool's scaling: the 65536-line sonograph on pools of 1 … 7 workers.
// The submitting thread computes too, whatever no worker has started yet.
void SonographOnWorkers(benchmark::State& state, bool fftw)
{
    if (!SwitchFFTW(state, fftw))
        return;
    GenericUtility::CWorkerThreadPool pool;
    pool.Create(static_cast<int>(state.range(0)) - static_cast<int>(GenericUtility::GetProcessorInfo().maskBits));
    const AnalysisTiming timing = TimingFor(65536, 0.97);
    CSonographColumns sonograph(timing);
    sonograph.SetPool(&pool);
    TimeSonograph(state, sonograph);
    state.counters["workers"] = static_cast<double>(pool.GetWorkerCount());
    DSP::FFTWEnabled = false;
}

// One tick of a recording that grows by 46 ms per tick.
void TimeGraphTick(benchmark::State& state, bool summarised)
{
    const std::uint64_t minutes = state.range(0);
    static std::map<std::uint64_t, Recording> recordings;
    const Recording& r = recordings.try_emplace(minutes, (minutes + 1) * 60 * kRate).first->second;
    const std::uint64_t base = minutes * 60 * kRate, step = kRate * 46 / 1000;
    const std::uint64_t d = TimeGraphLimit(true, 128, 1920);
    CTimeGraphSummary summary;
    fast_stl::fast_vector<double> series;
    {
        DSP::CPCMAnalyzer first = r.Analyzer(base);
        ReduceTimeGraph(first, d, true, series, summarised ? &summary : nullptr); // the recording as shown so far
    }
    std::uint64_t frames = base;
    for (auto _ : state) {
        frames = std::min(frames + step, base + kRate * 60); // grows, never shrinks
        DSP::CPCMAnalyzer a = r.Analyzer(frames);
        ReduceTimeGraph(a, d, true, series, summarised ? &summary : nullptr);
        benchmark::DoNotOptimize(series.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    dsptest::TempFolder folder;
    const std::string copy = dsptest::CopyFFTWInto(folder.Path());
    DSP::SetFFTWLibraryFileName(copy.empty() ? "libkorvex-no-fftw-copy.so" : copy.c_str());

    benchmark::RegisterBenchmark("Sonograph20s/Defaults/Pool", SonographOfStoredRecording, 2048, 0.0, true, false)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Sonograph20s/Defaults/OneThread", SonographOfStoredRecording, 2048, 0.0, false, false)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Sonograph20s/Defaults/FFTW/Pool", SonographOfStoredRecording, 2048, 0.0, true, true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Sonograph20s/Defaults/FFTW/OneThread", SonographOfStoredRecording, 2048, 0.0, false,
                                 true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    for (bool fftw : {false, true}) {
        const std::string name = std::string("Sonograph20s/65536/") + (fftw ? "FFTW/" : "Builtin/");
        benchmark::RegisterBenchmark((name + "OneThread").c_str(), SonographOfStoredRecording, 65536, 0.97, false, fftw)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "Pool").c_str(), SonographOfStoredRecording, 65536, 0.97, true, fftw)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (bool fftw : {false, true})
        benchmark::RegisterBenchmark(fftw ? "Sonograph20s/65536/FFTW/Workers" : "Sonograph20s/65536/Builtin/Workers",
                                     SonographOnWorkers, fftw)
            ->DenseRange(1, 7)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark("TimeGraphTick/Summary", TimeGraphTick, true)
        ->Arg(1)
        ->Arg(10)
        ->Arg(30)
        ->Arg(60)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TimeGraphTick/EveryFrame", TimeGraphTick, false)
        ->Arg(1)
        ->Arg(60)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DSP::GetFFTWLibrary().Unload(); // wisdom into the private folder, before it goes
    return 0;
}
