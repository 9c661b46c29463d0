// Reading and parsing dataset-58 text, and converting it: the converter's hot
// path. Wall time, as the values are scanned on several threads.
#include "Dastrel/Convert.h"
#include "Dastrel/UffReader.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string MakeUff(std::size_t values, int type)
{
    const std::string delim = "    -1" + std::string(74, ' ') + "\n";
    std::string s = delim + "    58\n";
    for (int i = 0; i < 5; ++i)
        s += "ID\n";
    char line[256];
    std::snprintf(line, sizeof line, "%5d%10d%5d%10d %-10s%10s%4d %-10s%10s%4d\n", 1, 1, 0, 0, "R", "1", 3, "R", "2",
                  3);
    s += line;
    std::snprintf(line, sizeof line, "%10d%10zu%10d%13.5E%13.5E%13.5E\n", type, values, 1, 0.0, 1.0 / 48000, 0.0);
    s += line;
    for (int r = 0; r < 4; ++r) {
        std::snprintf(line, sizeof line, "%10d%5d%5d%5d %-20s %-20s\n", r == 1 ? 12 : (r == 0 ? 17 : 0), 0, 0, 0,
                      "Label", "Unit");
        s += line;
    }
    const std::size_t k = type == 2 ? 6 : 4;
    s.reserve(s.size() + values * (type == 2 ? 13 : 20) + values / k + 100);
    for (std::size_t i = 0; i < values; ++i) {
        const double v = 0.7 * std::sin(i * 0.01);
        std::snprintf(line, sizeof line, type == 2 ? "%13.5E" : "%20.12E", v);
        s += line;
        if ((i + 1) % k == 0 || i + 1 == values)
            s += "\n";
    }
    return s + delim;
}

void ReadAndParse(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    std::string text = MakeUff(1 << 20, type);
    for (auto _ : state) {
        std::FILE* f = fmemopen(text.data(), text.size(), "r");
        Dastrel::UffFile uff;
        Dastrel::ReadUFFFile(f, uff);
        std::fclose(f);
        Dastrel::Dataset58 d;
        if (Dastrel::ParseDataset58(uff.datasets.at(0), d) != Dastrel::kParseOk)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(d.values.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadAndParse)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's own path: the file read by name, mapped in place.
void ReadFileAndParse(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const std::string text = MakeUff(1 << 20, type);
    const std::string path = (std::filesystem::temp_directory_path() / "dastrel_bench.unv").string();
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        Dastrel::UffFile uff;
        Dastrel::ReadUFFFile(path, uff);
        Dastrel::Dataset58 d;
        if (Dastrel::ParseDataset58(uff.datasets.at(0), d) != Dastrel::kParseOk)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(d.values.data());
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadFileAndParse)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's whole path for one dataset: its values go from the mapped
// text into the WAV file a run at a time, as 32-bit float (0) or normalised
// 16-bit PCM (1, two passes over the text).
void ReadFileAndConvert(benchmark::State& state)
{
    const bool pcm = state.range(0) != 0;
    const std::string text = MakeUff(1 << 20, 2);
    const auto folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "dastrel_bench_convert.unv").string();
    const std::string wav = (folder / "dastrel_bench_convert.wav").string();
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        Dastrel::UffFile uff;
        Dastrel::ReadUFFFile(path, uff);
        Dastrel::Dataset58 d;
        if (Dastrel::ParseDataset58(uff.datasets.at(0), d, Dastrel::ValueReading::Defer) != Dastrel::kParseOk)
            state.SkipWithError("parse failed");
        const Dastrel::DatasetValues values(uff.datasets.at(0), d);
        if (Dastrel::ConvertDataset(values, d.abscissaIncrement, wav, pcm, false) != Dastrel::ConvertEnd::Written)
            state.SkipWithError("conversion failed");
    }
    std::filesystem::remove(path);
    std::filesystem::remove(wav);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadFileAndConvert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stream of small datasets without end, read through a pipe as the program
// reads one: each dataset is let go once it closes, so the process's peak
// resident memory stays flat however much passes (the MiB in the counters).
void ReadStreamPeakMemory(benchmark::State& state)
{
    const std::string dataset = MakeUff(256, 2);
    const std::size_t streamBytes = static_cast<std::size_t>(state.range(0)) << 20;
    for (auto _ : state) {
        int ends[2];
        if (::pipe(ends) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        std::thread writer([&] {
            for (std::size_t sent = 0; sent < streamBytes; sent += dataset.size())
                if (::write(ends[1], dataset.data(), dataset.size()) != static_cast<ssize_t>(dataset.size()))
                    break;
            ::close(ends[1]);
        });
        std::FILE* in = ::fdopen(ends[0], "rb");
        std::size_t datasets = 0;
        Dastrel::ReadUFFStream(in, [&](std::int64_t, Dastrel::DatasetForm, const Dastrel::Lines&) { ++datasets; });
        std::fclose(in);
        writer.join();
        benchmark::DoNotOptimize(datasets);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["stream_MiB"] = static_cast<double>(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * streamBytes));
}
BENCHMARK(ReadStreamPeakMemory)->Arg(16)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
