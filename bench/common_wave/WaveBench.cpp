// Throughput of sample decoding and encoding, of WAV file writing and reading
// (one recording-sized block through the file buffer) and of a whole short
// file through the sound model.
#include "common/DSP/WaveFile.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t size)
{
    // The fixed seed gives the same bytes in every run, so that results can be compared; each byte
    // is the low 8 bits of one random number.
    std::mt19937 random(42);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// args: bits, channel mode
void DecodePCM(benchmark::State& state)
{
    const auto bits = static_cast<unsigned>(state.range(0));
    const auto mode = static_cast<int>(state.range(1));
    const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 48000, bits);
    const std::size_t frames = 1 << 20;
    std::vector<std::uint8_t> bytes = RandomBytes(frames * format.nBlockAlign);
    // Random bits read as floating point could be NaN, infinite or extremely small, so the two
    // wide formats get 0.25 in every sample instead. Two channels make frames * 2 values.
    if (bits >= 32) {
        std::vector<double> values(frames * 2, 0.25);
        DSP::EncodePCM(format, values.data(), values.size(), bytes.data());
    }
    // Room for one double per frame, not per sample, in either channel mode.
    std::vector<double> out(frames);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DSP::DecodePCM(format, bytes.data(), bytes.size(), out.data(), frames, mode));
        // Makes the compiler treat out as read, so that the decoded values are really stored.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(DecodePCM)->ArgsProduct({{8, 16, 32, 64}, {0, 2}});

void EncodePCM(benchmark::State& state)
{
    // With one channel a frame is a single sample, so count * nBlockAlign bytes hold the whole
    // output.
    const WAVEFORMATEX format = DSP::MakeWaveFormat(1, 48000, static_cast<unsigned>(state.range(0)));
    const std::size_t count = 1 << 20;
    std::vector<double> values(count);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0); // sound that seldom clips
    for (double& v : values) {
        v = value(random);
    }
    std::vector<std::uint8_t> out(count * format.nBlockAlign);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DSP::EncodePCM(format, values.data(), count, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(EncodePCM)->Arg(8)->Arg(16)->Arg(32);

void PCMMinMax(benchmark::State& state)
{
    const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 48000, 16);
    const std::vector<std::uint8_t> bytes = RandomBytes((1 << 20) * 4);
    for (auto _ : state) {
        // Fresh in each round, so that no result carries over from the one before.
        double lo = 0, hi = 0;
        benchmark::DoNotOptimize(DSP::GetPCMMinMax(format, bytes.data(), bytes.size(), lo, hi, 2));
        benchmark::DoNotOptimize(lo + hi);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(PCMMinMax);

// arg: bytes per Write/Read call
void WaveFileWriteRead(benchmark::State& state)
{
    const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 48000, 16);
    const std::vector<std::uint8_t> data = RandomBytes(32u << 20);
    // Must divide the 32 MiB of data, as the write loop passes a full block each time: 4096 gives
    // 8192 calls, 1 << 20 gives 32. Any other size would read past the end of data in the last
    // call.
    const auto block = static_cast<DWORD>(state.range(0));
    const std::string path = (std::filesystem::temp_directory_path() / "korvex-bench-wave.wav").string();
    std::vector<std::uint8_t> back(data.size());
    for (auto _ : state) {
        DSP::CWaveFile out;
        out.Open(path, &format, DSP::WAVEFILE_WRITE);
        DWORD n = 0;
        for (std::size_t at = 0; at < data.size(); at += block) {
            out.Write(block, data.data() + at, &n);
        }
        if (FAILED(out.Close())) {
            state.SkipWithError("write failed");
            break;
        }
        DSP::CWaveFile in;
        in.Open(path, nullptr, DSP::WAVEFILE_READ);
        // Moves on by the bytes really read, which Read puts into n. A read of 0 bytes has to end
        // the loop, since at would no longer grow.
        for (std::size_t at = 0; at < back.size(); at += n) {
            if (FAILED(in.Read(back.data() + at, block, &n)) || n == 0) {
                break;
            }
        }
    }
    std::filesystem::remove(path);
    // Each iteration moves the data twice, 32 MiB out and 32 MiB back, so 64 MiB are counted.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size() * 2));
}
BENCHMARK(WaveFileWriteRead)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A whole file read into the sound model (doubles) and written back, as the
// console editor's Read and Write do: for a short file its fresh buffers and
// helper threads weigh most. arg: seconds of 44.1 kHz stereo 16-bit sound.
void ItemReadWrite(benchmark::State& state)
{
    const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 44100, 16);
    // Four bytes per stereo 16-bit frame: 60 seconds make 60 * 44100 * 4 = 10,584,000 bytes.
    const std::vector<std::uint8_t> data = RandomBytes(static_cast<std::size_t>(state.range(0)) * 44100 * 4);
    const auto folder = std::filesystem::temp_directory_path();
    const std::string in = (folder / "korvex-bench-item-in.wav").string();
    const std::string out = (folder / "korvex-bench-item-out.wav").string();
    {
        // The input is written once, untimed, and its file object is gone before the first item
        // opens the file.
        DSP::CWaveFile file;
        DWORD n = 0;
        if (FAILED(file.Open(in, &format, DSP::WAVEFILE_WRITE)) ||
            FAILED(file.Write(static_cast<DWORD>(data.size()), data.data(), &n)) || FAILED(file.Close())) {
            state.SkipWithError("input not written");
            return;
        }
    }
    for (auto _ : state) {
        WaveUtil::CWaveFileEx item;
        // Write runs only after a successful Read, so a failed read is never timed as a short
        // round.
        if (!item.Read(in, nullptr) || !item.Write(out, nullptr)) {
            state.SkipWithError("read or write failed");
            break;
        }
    }
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    // Counts the sound data once for reading and once for writing, without the file headers.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size() * 2));
}
// Real time, because processor time of this thread alone would leave out what the helper threads
// do.
BENCHMARK(ItemReadWrite)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
