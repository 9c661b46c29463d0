// Figures of the live capture path, measured on a real run (not a timed test):
//   live_capture_figures [seconds] [virtual|pulse]
// Captures 48 kHz stereo 16-bit with 10 ms periods through the capture
// runner and listener, taken every 10 ms as the UI thread would, and reports:
// - lost or damaged periods: the virtual device's sine is known sample by
//   sample, so every byte is checked;
// - delivery latency: how long after a frame was due (by the device clock)
//   it reached OnData; for the server the fragment it delivers in adds to it;
// - CPU time of the whole process per second of capture.
// "pulse" starts a private daemon and captures its null sink's monitor.
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/Thread.h"
#include "common/Sound/SoundCapture.h"

#include "tests/sound/PulseDaemon.h"
#include "tests/sound/SignalCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A listener that stamps each delivery with its arrival time.
class StampingListener : public Sound::CCaptureListener {
public:
    void OnData(const unsigned char* bytes, DWORD count) override
    {
        Sound::CCaptureListener::OnData(bytes, count);
        std::lock_guard<std::mutex> g(m);
        delivered += count;
        stamps.push_back({Clock::now(), delivered});
    }
    struct Stamp {
        Clock::time_point at;
        std::uint64_t bytesSoFar;
    };
    std::mutex m;
    std::uint64_t delivered = 0;
    std::vector<Stamp> stamps;
};

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const std::string mode = argc > 2 ? argv[2] : "virtual";
    platform::SetSoundLog([](const std::string& t) { std::fprintf(stderr, "sound: %s\n", t.c_str()); });

    soundtest::PulseDaemon daemon;
    GUID device;
    if (mode == "pulse") {
        std::string why = daemon.Start();
        if (!why.empty()) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 2;
        }
        device = platform::SoundDeviceGuid(true, std::string(soundtest::PulseDaemon::kSink) + ".monitor");
    } else {
        setenv("KORVEX_VIRTUAL_SOUND", "sine:997:0.5", 1);
        device = platform::SoundDeviceGuid(true, "korvex-virtual");
    }

    const WAVEFORMATEX f = DSP::MakeWaveFormat(2, 48000, 16);
    StampingListener listener;
    Sound::CCaptureRunner runner;
    if (!listener.Prepare()) {
        return 2;
    }
    runner.SetListener(&listener);
    runner.SetDevice(device);
    runner.SetFormat(f);
    runner.SetPeriod(10);
    runner.UpdateListenerReserve();
    const DWORD periodBytes = static_cast<DWORD>(DSP::SecondsToBytes(f, 0.01));

    GenericUtility::CThread thread;
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    if (!thread.Start(&runner)) {
        std::fprintf(stderr, "capture did not start\n");
        return 2;
    }
    std::vector<unsigned char> all;
    fast_stl::fast_vector<unsigned char> block;
    std::uint64_t damagedPeriods = 0, checked = 0, checkedBytes = 0;
    std::vector<std::uint8_t> expect;
    DWORD code = 0;
    bool failed = false;
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        listener.TakeData(block);
        if (mode != "pulse") {
            // Compare each whole period with the generated sine, then drop it.
            all.insert(all.end(), block.begin(), block.end());
            std::size_t whole = all.size() / periodBytes * periodBytes;
            for (std::size_t off = 0; off < whole; off += periodBytes) {
                const std::uint64_t frame = (checkedBytes + off) / f.nBlockAlign;
                expect.resize(periodBytes);
                for (std::size_t i = 0; i < periodBytes / f.nBlockAlign; ++i) {
                    double v =
                        0.5 * std::sin(2 * M_PI * std::fmod(static_cast<double>(frame + i) * 997.0 / 48000.0, 1.0));
                    soundtest::EncodeOne(f, v, expect.data() + i * 4);
                    soundtest::EncodeOne(f, v, expect.data() + i * 4 + 2);
                }
                if (!std::equal(expect.begin(), expect.end(), all.begin() + off)) {
                    ++damagedPeriods;
                }
            }
            all.erase(all.begin(), all.begin() + whole);
            checkedBytes += whole;
            checked = checkedBytes / periodBytes;
        }
        if (thread.IsFinished(&code)) {
            failed = true;
            break;
        }
    }
    if (!failed) {
        thread.Stop();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;

    // Latency: a delivery ending at byte b carries the frame due at
    // b / bytes-per-second after the device started (taken as the first
    // delivery's due time, so start-up does not count).
    std::vector<double> lat;
    {
        std::lock_guard<std::mutex> g(listener.m);
        if (!listener.stamps.empty()) {
            const auto& s0 = listener.stamps.front();
            const double due0 = static_cast<double>(s0.bytesSoFar) / f.nAvgBytesPerSec;
            double minOffset = 1e9;
            for (const auto& s : listener.stamps) {
                double due = static_cast<double>(s.bytesSoFar) / f.nAvgBytesPerSec - due0;
                double at = std::chrono::duration<double>(s.at - s0.at).count();
                minOffset = std::min(minOffset, at - due);
                lat.push_back(at - due);
            }
            // The earliest delivery is the best case; latencies count from it.
            for (auto& l : lat) {
                l -= minOffset;
            }
        }
    }
    std::sort(lat.begin(), lat.end());
    auto pct = [&](double p) { return lat.empty() ? 0.0 : lat[static_cast<std::size_t>(p * (lat.size() - 1))]; };
    const std::uint64_t bytes = listener.delivered;
    std::printf("mode %s, %.1f s, 48000 Hz stereo 16-bit, 10 ms periods\n", mode.c_str(), wall);
    std::printf("thread %s (exit code %u)\n", failed ? "ended by itself" : "stopped on request", code);
    std::printf("delivered %llu bytes = %.3f s of sound, %llu whole periods\n", static_cast<unsigned long long>(bytes),
                static_cast<double>(bytes) / f.nAvgBytesPerSec, static_cast<unsigned long long>(bytes / periodBytes));
    if (mode != "pulse") {
        std::printf("periods checked %llu, damaged or lost %llu\n", static_cast<unsigned long long>(checked),
                    static_cast<unsigned long long>(damagedPeriods));
    }
    std::printf("delivery jitter beyond the best case: median %.2f ms, 99%% %.2f ms, max %.2f ms\n", pct(0.5) * 1e3,
                pct(0.99) * 1e3, pct(1.0) * 1e3);
    std::printf("process CPU %.3f s over %.1f s = %.2f %% of one core\n", cpu, wall, 100.0 * cpu / wall);
    return failed ? 1 : 0;
}
