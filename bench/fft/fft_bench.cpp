// Built-in real FFT (each build the processor can run) against FFTW at the
// powers of two from 256 to 65536, and the spectrum of one analysis block at
// the default settings (2048 samples, Hanning). Prints the ratios to FFTW
// through the binding, and of the binding to FFTW's r2c executed alone.
//
// With the one argument --paired it prints only the binding against r2c
// alone, measured in alternating batches (see PrintPairedRatios).
//
// FFTW is loaded from a private copy in a temporary folder, so that its
// wisdom file is not written beside the system's library.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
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

// Through the binding, as the analyser runs it: the dispatcher looks up the
// slot and its plan, FFTW runs on the caller's array, the result is
// reordered into the built-in layout. The caller refills its array each time.
void FFTWForward(benchmark::State& state)
{
    const std::size_t n = state.range(0);
    const auto input = Signal(n);
    std::vector<double> a(n);
    DSP::FFTWEnabled = true;
    // Plans by measurement on first use.
    if (!DSP::GetFFTWLibrary().IsLoaded() || !DSP::GetFFTWLibrary().GetPlan(n).Forward(a.data())) {
        DSP::FFTWEnabled = false;
        state.SkipWithError("FFTW not available");
        return;
    }
    for (auto _ : state) {
        std::memcpy(a.data(), input.data(), n * sizeof(double));
        DSP::ForwardRealFFT(a.data(), n);
        benchmark::DoNotOptimize(a.data());
    }
    DSP::FFTWEnabled = false;
}

// The peer of the binding: FFTW's r2c transform executed alone on its own
// arrays, without the binding's lock, copies and layout conversion.
std::string g_fftwPath;

// FFTW's r2c plan of n points on arrays of its own, the input filled once
// (r2c keeps its input).
class PeerR2C {
public:
    explicit PeerR2C(std::size_t n) : lib_(DSP::GetFFTWLibrary())
    {
        module_ = g_fftwPath.empty() ? nullptr : ::dlopen(g_fftwPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        using PlanR2C = void* (*)(int, double*, void*, unsigned);
        auto plan_r2c = module_ ? reinterpret_cast<PlanR2C>(::dlsym(module_, "fftw_plan_dft_r2c_1d")) : nullptr;
        if (!lib_.IsLoaded() || !plan_r2c)
            return;
        in_ = static_cast<double*>(lib_.fftw_malloc(n * sizeof(double)));
        out_ = lib_.fftw_malloc((n + 2) * sizeof(double));
        plan_ = plan_r2c(int(n), in_, out_, 0);
        const auto input = Signal(n);
        std::memcpy(in_, input.data(), n * sizeof(double));
    }
    PeerR2C(const PeerR2C&) = delete;
    PeerR2C& operator=(const PeerR2C&) = delete;
    ~PeerR2C()
    {
        if (plan_)
            lib_.fftw_destroy_plan(plan_);
        if (in_)
            lib_.fftw_free(in_);
        if (out_)
            lib_.fftw_free(out_);
        if (module_)
            ::dlclose(module_);
    }
    bool IsReady() const { return plan_ != nullptr; }
    void Run()
    {
        lib_.fftw_execute(plan_);
        benchmark::DoNotOptimize(out_);
    }

private:
    DSP::CFFTWLibrary& lib_;
    void* module_ = nullptr;
    double* in_ = nullptr;
    void* out_ = nullptr;
    void* plan_ = nullptr;
};

void FFTWRealToComplexExecuteOnly(benchmark::State& state)
{
    PeerR2C peer(state.range(0));
    if (!peer.IsReady()) {
        state.SkipWithError("FFTW not available");
        return;
    }
    for (auto _ : state)
        peer.Run();
}

// The binding against r2c alone in alternating batches of about 100 us, 400
// of each, and the ratio of the fastest batch of each side: a busy machine
// only ever slows a batch down, so the fastest ones are the least disturbed.
// Prints "<n> <ratio>" per length; false when FFTW is not there.
bool PrintPairedRatios()
{
    using Clock = std::chrono::steady_clock;
    std::printf(
        "The binding relative to FFTW's r2c executed alone, paired batches (binding / r2c; goal at most 1.3)\n");
    DSP::FFTWEnabled = true;
    bool any = false;
    for (std::size_t n = 256; n <= 65536; n *= 2) {
        PeerR2C peer(n);
        if (!peer.IsReady() || !DSP::GetFFTWLibrary().GetPlan(n).IsReady())
            break;
        const auto input = Signal(n);
        std::vector<double> a(n);
        auto binding = [&] {
            std::memcpy(a.data(), input.data(), n * sizeof(double));
            DSP::ForwardRealFFT(a.data(), n);
            benchmark::DoNotOptimize(a.data());
        };
        auto fastest = [](auto& one, int calls, double& best) {
            const auto t0 = Clock::now();
            for (int i = 0; i < calls; ++i)
                one();
            const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
            best = best > 0 && best < ns ? best : ns;
        };
        auto peerRun = [&] { peer.Run(); };
        double warm = 0, ours = 0, theirs = 0;
        fastest(binding, 1, warm); // plans by measurement on first use
        fastest(binding, 64, warm);
        const int calls = std::max(1, int(100000.0 / warm));
        for (int round = 0; round < 400; ++round) {
            fastest(binding, calls, ours);
            fastest(peerRun, calls, theirs);
        }
        std::printf("  %-8zu %6.2f   (%.0f ns / %.0f ns)\n", n, ours / theirs, ours, theirs);
        any = true;
    }
    DSP::FFTWEnabled = false;
    return any;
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

// Console output plus a table of each built-in time over FFTW's. Ratios are
// of processor time, which a busy machine disturbs less than the wall clock;
// with repetitions, of the medians. Rows go by length.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string name = run.run_name.str();
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median) || medians_.count(name))
                continue;
            if (!times_.count(name))
                order_.push_back(name);
            times_[name] = run.GetAdjustedCPUTime();
            if (median)
                medians_.insert(name);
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
        // Random interleaving reports the benchmarks in any order.
        auto names = order_;
        std::stable_sort(names.begin(), names.end(),
                         [](const std::string& a, const std::string& b) { return Length(a) < Length(b); });
        for (const auto& name : names) {
            const std::string peer = peerOf(name, name.substr(name.rfind('/') + 1));
            const auto it = times_.find(peer);
            if (peer.empty() || it == times_.end() || it->second <= 0)
                continue;
            std::printf("  %-32s %8.2f\n", name.c_str(), times_[name] / it->second);
        }
    }

    // The benchmark's length argument; after all others when it has none.
    static long Length(const std::string& name)
    {
        const std::string tail = name.substr(name.rfind('/') + 1);
        char* end = nullptr;
        const long n = std::strtol(tail.c_str(), &end, 10);
        return end != tail.c_str() && *end == '\0' ? n : LONG_MAX;
    }

    std::map<std::string, double> times_;
    std::set<std::string> medians_;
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

    int status = 0;
    if (argc == 2 && std::strcmp(argv[1], "--paired") == 0) {
        status = PrintPairedRatios() ? 0 : 1;
    } else {
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }

    DSP::GetFFTWLibrary().Unload(); // wisdom into the private folder, before it goes
    if (!folder.empty())
        std::filesystem::remove_all(folder);
    return status;
}
