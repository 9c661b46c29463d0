// Built-in real FFT (each build the processor can run) against FFTW at the
// powers of two from 256 to 65536, and the spectrum of one analysis block at
// the default settings (2048 samples, Hanning). Prints the ratios to FFTW
// through the binding, and of the binding to FFTW's r2c executed alone.
//
// FFTW is loaded from a private copy in a temporary folder, so that its
// wisdom file is not written beside the system's library.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/DSP/FFT.h"
#include "common/DSP/FFTW.h"
#include "common/DSP/Spectrum.h"

namespace {

std::vector<double> Signal(std::size_t n)
{
    std::mt19937_64 gen(n);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<double> v(n);
    for (auto& x : v)
        x = d(gen);
    return v;
}

void BuiltinForward(benchmark::State& state, const DSP::FFTEntries* entries)
{
    const std::size_t n = state.range(0);
    const auto input = Signal(n);
    std::vector<double> a(n);
    for (auto _ : state) {
        std::memcpy(a.data(), input.data(), n * sizeof(double));
        entries->RealDFT(std::int64_t(n), 1, a.data());
        benchmark::DoNotOptimize(a.data());
    }
}

// Through the binding, as the analyser runs it: plan looked up under the
// lock, execution on the thread's arrays, layout conversion.
void FFTWForward(benchmark::State& state)
{
    const std::size_t n = state.range(0);
    auto& plan = DSP::GetFFTWLibrary().GetPlan(n);
    const auto input = Signal(n);
    std::vector<double> a(n);
    std::memcpy(a.data(), input.data(), n * sizeof(double));
    if (!plan.Forward(a.data())) { // plans by measurement on first use
        state.SkipWithError("FFTW not available");
        return;
    }
    for (auto _ : state) {
        std::memcpy(a.data(), input.data(), n * sizeof(double));
        plan.Forward(a.data());
        benchmark::DoNotOptimize(a.data());
    }
}

// The peer of the binding: FFTW's r2c transform executed alone on its own
// arrays, without the binding's lock, copies and layout conversion.
std::string g_fftwPath;

void FFTWRealToComplexExecuteOnly(benchmark::State& state)
{
    const std::size_t n = state.range(0);
    auto& lib = DSP::GetFFTWLibrary();
    void* module = g_fftwPath.empty() ? nullptr : ::dlopen(g_fftwPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    using PlanR2C = void* (*)(int, double*, void*, unsigned);
    auto plan_r2c = module ? reinterpret_cast<PlanR2C>(::dlsym(module, "fftw_plan_dft_r2c_1d")) : nullptr;
    if (!lib.IsLoaded() || !plan_r2c) {
        state.SkipWithError("FFTW not available");
        if (module)
            ::dlclose(module);
        return;
    }
    auto* in = static_cast<double*>(lib.fftw_malloc(n * sizeof(double)));
    auto* out = lib.fftw_malloc((n + 2) * sizeof(double));
    void* plan = plan_r2c(int(n), in, out, 0);
    const auto input = Signal(n);
    std::memcpy(in, input.data(), n * sizeof(double));
    for (auto _ : state) {
        lib.fftw_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    lib.fftw_destroy_plan(plan);
    lib.fftw_free(in);
    lib.fftw_free(out);
    ::dlclose(module);
}

void Spectrum(benchmark::State& state, bool fftw)
{
    DSP::FFTWEnabled = fftw;
    if (fftw && !DSP::GetFFTWLibrary().IsLoaded()) {
        state.SkipWithError("FFTW not available");
        return;
    }
    const auto input = Signal(2048);
    fast_stl::fast_vector<double> v;
    v.reserve(2048);
    const DSP::AnalysisOptions options{2, 1};
    for (auto _ : state) {
        v.assign(input.data(), input.data() + input.size());
        DSP::AmplitudeSpectrum(options, v);
        benchmark::DoNotOptimize(v.data());
    }
    DSP::FFTWEnabled = false;
}

// Console output plus a table of each built-in time over FFTW's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                if (!times_.count(run.benchmark_name()))
                    order_.push_back(run.benchmark_name());
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nTime relative to FFTW through the binding (built-in / binding; below 2 = at least half "
                    "its speed)\n");
        PrintRatios([](const std::string& name, const std::string& size) -> std::string {
            if (name.rfind("RealForward/", 0) == 0 && name.find("/FFTW") == std::string::npos)
                return "RealForward/FFTW/" + size;
            if (name.rfind("Spectrum2048/Builtin", 0) == 0)
                return "Spectrum2048/FFTW";
            return {};
        });
        std::printf("\nThe binding relative to FFTW's r2c executed alone (binding / r2c; goal at most 1.3)\n");
        PrintRatios([](const std::string& name, const std::string& size) -> std::string {
            return name.rfind("RealForward/FFTW/", 0) == 0 ? "RealForward/FFTWr2cExecuteOnly/" + size : "";
        });
    }

private:
    // One line per benchmark that has a peer: its time over the peer's.
    template <typename Peer>
    void PrintRatios(Peer peerOf)
    {
        for (const auto& name : order_) {
            const std::string peer = peerOf(name, name.substr(name.rfind('/') + 1));
            const auto it = times_.find(peer);
            if (peer.empty() || it == times_.end() || it->second <= 0)
                continue;
            std::printf("  %-32s %8.2f\n", name.c_str(), times_[name] / it->second);
        }
    }

    std::map<std::string, double> times_;
    std::vector<std::string> order_;
};

std::string PrivateFFTWCopy(const std::string& folder)
{
    void* module = ::dlopen(DSP::CFFTWLibrary::kDefaultFileName, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return {};
    struct link_map* map = nullptr;
    std::string installed;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        installed = map->l_name;
    ::dlclose(module);
    if (installed.empty())
        return {};
    const std::string copy = folder + "/" + std::filesystem::path(installed).filename().string();
    std::error_code ec;
    std::filesystem::copy_file(installed, copy, ec);
    return ec ? std::string() : copy;
}

} // namespace

int main(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvex-bench-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data()) ? pattern : std::string();
    const std::string copy = folder.empty() ? std::string() : PrivateFFTWCopy(folder);
    g_fftwPath = copy;
    DSP::SetFFTWLibraryFileName(copy.empty() ? "libkorvex-no-fftw-copy.so" : copy.c_str());

    for (long n = 256; n <= 65536; n *= 2) {
        benchmark::RegisterBenchmark("RealForward/Sse2", BuiltinForward, &DSP::FFT::Sse2::Entries)->Arg(n);
        if (DSP::FFT::CanRunAvx2Build())
            benchmark::RegisterBenchmark("RealForward/Avx2", BuiltinForward, &DSP::FFT::Avx2::Entries)->Arg(n);
        benchmark::RegisterBenchmark("RealForward/FFTW", FFTWForward)->Arg(n);
        benchmark::RegisterBenchmark("RealForward/FFTWr2cExecuteOnly", FFTWRealToComplexExecuteOnly)->Arg(n);
    }
    benchmark::RegisterBenchmark("Spectrum2048/Builtin", Spectrum, false);
    benchmark::RegisterBenchmark("Spectrum2048/FFTW", Spectrum, true);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    DSP::GetFFTWLibrary().Unload(); // wisdom into the private folder, before it goes
    if (!folder.empty())
        std::filesystem::remove_all(folder);
    return 0;
}
