// A long run of the real main window, offscreen: live sound from the virtual
// device shown on the live tab with a recording running. Nothing may be lost:
// the recorded sine must go on without a phase break. KORVEX_SOAK_SECONDS sets
// the length (30 s by default). The memory, tick-gap and pump figures are
// printed as "soak-figure <name> <value>" lines for tools/soak.sh, which runs
// this for half an hour on the plain build and judges them: a busy or
// sanitized machine says nothing about them.
#include "WindowFixture.h"
#include "common/DSP/WaveFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Dialog::CTonvistaDlg;

namespace {

using Clock = std::chrono::steady_clock;

// Not a divisor of any capture period's frame count: a lost period shows as
// a jump in the sine's phase.
constexpr double kFrequency = 997;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Frames of the first channel (16-bit PCM) where the sine does not go on as
// the two before it predict: each is a stretch lost or repeated.
std::vector<std::size_t> PhaseBreaks(const unsigned char* bytes, std::uint64_t size, const WAVEFORMATEX& f)
{
    const double k = 2 * std::cos(2 * M_PI * kFrequency / f.nSamplesPerSec);
    const std::size_t frames = size / f.nBlockAlign;
    auto at = [&](std::size_t i) {
        std::int16_t s;
        std::memcpy(&s, bytes + i * f.nBlockAlign, 2);
        return static_cast<double>(s);
    };
    std::vector<std::size_t> breaks;
    for (std::size_t i = 2; i < frames; ++i) {
        // Rounding to 16 bits leaves at most 2 of error here.
        if (std::fabs(at(i) - k * at(i - 1) + at(i - 2)) > 4 && (breaks.empty() || breaks.back() + 2 < i))
            breaks.push_back(i);
    }
    return breaks;
}

struct Sample {
    double at;
    std::int64_t resident;
    std::uint64_t recorded;
    std::int64_t Other() const { return resident - static_cast<std::int64_t>(recorded); }
};

class Soak : public reliability::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        const char* s = std::getenv("KORVEX_SOAK_SECONDS");
        seconds = s && std::atoi(s) > 0 ? std::atoi(s) : 30;
        // No server: the default device is the virtual one.
        ::setenv("PULSE_SERVER", "unix:/nonexistent/korvex-soak", 1);
        ::setenv("KORVEX_VIRTUAL_SOUND", "sine:997:0.5", 1);
        CSystemProfile& p = CSystemProfile::GetCurrent();
        p.Capture.Format = DSP::MakeWaveFormat(2, 44100, 16);
        p.Record.DiscardTimeOnStartCapturing = 0;
    }
    void TearDown() override
    {
        ::unsetenv("PULSE_SERVER");
        WindowFixture::TearDown();
    }

    int seconds = 30;
};

TEST_F(Soak, LiveViewWithRecordingLosesNothingAndStaysFlat)
{
    Run([&](CTonvistaDlg& dlg) {
        ASSERT_TRUE(dlg.GetCaptureControl().IsCapturing()) << "the live tab captures from the start";
        dlg.StartRecording();
        ASSERT_TRUE(dlg.GetCaptureControl().IsRecording());
        SoundData::CRecordDataCore* target = dlg.GetRecordings().GetAt(0);
        ASSERT_NE(target, nullptr);

        // Memory is compared from the end of the first minute (a third of a
        // shorter run), when caches and buffers have settled.
        const double settle = std::min(60.0, seconds / 3.0);
        const Clock::time_point start = Clock::now();
        Clock::time_point lastGrowth = start, nextSample = start;
        std::uint64_t lastSize = 0;
        std::vector<double> gaps, pumps;
        std::vector<Sample> samples;
        while (Clock::now() - start < std::chrono::seconds(seconds) && dlg.GetCaptureControl().IsRecording()) {
            const Clock::time_point before = Clock::now();
            platform::ui::PumpEvents();
            const Clock::time_point after = Clock::now();
            pumps.push_back(Seconds(after - before) * 1000);
            const std::uint64_t size = target->GetDataSize();
            if (size != lastSize) {
                if (lastSize != 0)
                    gaps.push_back(Seconds(after - lastGrowth) * 1000);
                lastGrowth = after;
                lastSize = size;
            }
            if (after >= nextSample) {
                samples.push_back({Seconds(after - start), ResidentBytes(), size});
                nextSample += std::chrono::seconds(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double elapsed = Seconds(Clock::now() - start);
        ASSERT_TRUE(dlg.GetCaptureControl().IsRecording()) << "the recording stopped by itself";
        dlg.StopRecording(false);

        const WAVEFORMATEX f = target->GetFormat();
        const std::uint64_t size = target->GetDataSize();
        const std::vector<std::size_t> breaks = PhaseBreaks(target->GetData(), size, f);
        const double recordedSeconds = static_cast<double>(size) / f.nAvgBytesPerSec;

        auto settled = std::find_if(samples.begin(), samples.end(), [&](const Sample& s) { return s.at >= settle; });
        ASSERT_NE(settled, samples.end());
        std::int64_t highest = settled->Other();
        for (auto s = settled; s != samples.end(); ++s)
            highest = std::max(highest, s->Other());
        const double growthMiB = static_cast<double>(samples.back().Other() - settled->Other()) / (1 << 20);
        const double peakGrowthMiB = static_cast<double>(highest - settled->Other()) / (1 << 20);

        std::printf("soak: %.1f s run, %.3f s recorded (%llu bytes), %zu phase breaks\n", elapsed, recordedSeconds,
                    static_cast<unsigned long long>(size), breaks.size());
        std::printf("soak: resident minus recording: %.1f MiB at %.0f s, %.1f MiB at the end (growth %.2f MiB, "
                    "peak growth %.2f MiB)\n",
                    static_cast<double>(settled->Other()) / (1 << 20), settled->at,
                    static_cast<double>(samples.back().Other()) / (1 << 20), growthMiB, peakGrowthMiB);
        std::printf("soak: %zu ticks with data, gap ms p50 %.1f p99 %.1f max %.1f; event pump ms p99 %.1f max %.1f\n",
                    gaps.size(), Percentile(gaps, 0.5), Percentile(gaps, 0.99), Percentile(gaps, 1.0),
                    Percentile(pumps, 0.99), Percentile(pumps, 1.0));
        const struct {
            const char* name;
            double value;
        } figures[] = {
            {"recorded_behind_clock_s", elapsed - recordedSeconds},
            {"memory_growth_mib", growthMiB},
            {"tick_gap_max_ms", Percentile(gaps, 1.0)},
            {"event_pump_max_ms", Percentile(pumps, 1.0)},
        };
        for (const auto& f : figures)
            std::printf("soak-figure %s %.3f\n", f.name, f.value);
        std::fflush(stdout);

        // A lost or repeated stretch breaks the sine wherever it happens.
        EXPECT_TRUE(breaks.empty()) << "first break at frame " << breaks.front();
        EXPECT_GT(size, 0u) << "nothing was recorded";
        ForgetUnsaved(dlg);
    });
    EXPECT_TRUE(messages.empty());
}

} // namespace
