// Appending captured chunks to a linear recording for hours, and a sound
// crossing to another process through a shared-memory block.
#include "common/DSP/WaveFormat.h"
#include "common/SoundData/RecordData.h"
#include "common/SoundData/RecordDataCore.h"
#include "common/Utils/PcmBlock.h"
#include "common/Utils/SharedMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// 125 ms chunks of 48 kHz stereo 16-bit sound, for the given minutes; the
// worst single append and the total are reported (goals: under 5 ms and
// under 1 s for 2 hours). Past 512 MiB an append first drops the oldest
// 256 MiB; the worst append of the others is reported apart.
void LinearAppend(benchmark::State& state)
{
    const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 48000, 16);
    const std::size_t chunk = 48000 / 8 * 4;
    const std::size_t chunks = static_cast<std::size_t>(state.range(0)) * 60 * 8;
    std::vector<unsigned char> bytes(chunk, 0x11);
    double worst = 0, worstOther = 0, total = 0;
    int drops = 0;
    for (auto _ : state) {
        SoundData::CRecordDataCore recording;
        const auto start = Clock::now();
        for (std::size_t i = 0; i < chunks; ++i) {
            const std::uint64_t before = recording.GetDataSize();
            const auto t0 = Clock::now();
            recording.AppendBytes(format, bytes.data(), bytes.size());
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            worst = std::max(worst, ms);
            // The appends that dropped the oldest 256 MiB are counted apart.
            if (recording.GetDataSize() < before)
                ++drops;
            else
                worstOther = std::max(worstOther, ms);
        }
        total = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(recording.GetDataSize());
    }
    state.counters["worst_append_ms"] = worst;
    state.counters["total_s"] = total;
    state.counters["worst_append_without_drop_ms"] = worstOther;
    state.counters["drops"] = drops;
}
BENCHMARK(LinearAppend)->Arg(5)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 10-minute 48 kHz stereo 16-bit sound: written into a block here and
// taken into a recording list by another process, the way the analyser reads
// a child's output, which then sets the block's read event. Timed from the
// making of the block to the read event. The reading process is started
// beforehand and told by a pipe when the block is there: starting a process
// is not part of the exchange (forking this 250 MB process took about 6 ms,
// the programs start their children by spawning).
void PcmBlockToAnotherProcess(benchmark::State& state)
{
    const std::size_t bytes = 600 * 48000 * 4;
    std::vector<unsigned char> pcm(bytes, 0x5A);
    int run = 0;
    for (auto _ : state) {
        const std::string n = "$KvxBench$" + std::to_string(getpid()) + "_" + std::to_string(++run);
        const std::wstring name(n.begin(), n.end());
        int go[2];
        if (pipe(go) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            char c = 0;
            if (read(go[0], &c, 1) != 1)
                _exit(1);
            Utils::CSharedMemory reader;
            if (!reader.Open(name.c_str(), false))
                _exit(1);
            SoundData::CRecordDataEx list;
            const std::int64_t index = list.AddFromSharedMemory(reader);
            const SoundData::CRecordDataCore* element =
                index > 0 ? list.GetAt(static_cast<std::size_t>(index)) : nullptr;
            reader.GetReadEvent().Set();
            _exit(element && element->GetDataSize() == bytes ? 0 : 1);
        }
        close(go[0]);
        const auto start = Clock::now();
        Utils::CSharedMemory block;
        const bool made = Utils::PcmBlock::Create(block, name.c_str(), {2, 48000, 16}, pcm.data(), pcm.size());
        if (made && write(go[1], "g", 1) == 1)
            block.GetReadEvent().Wait(INFINITE);
        // The exchange ends when the other process has its copy; its exit is
        // not part of it.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        close(go[1]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!made)
            state.SkipWithError("no block");
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the other process failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["GB_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * bytes) / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(PcmBlockToAnotherProcess)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
