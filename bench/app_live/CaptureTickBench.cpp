// The capture tick of the main window at the defaults (44.1 kHz stereo
// 16-bit, 2048 lines, all panes shown) on the virtual device, offscreen: each
// iteration waits one timer period with the window's events running, then
// times one tick. Reports the median and the 99th percentile of the tick.
// Goal: median <= 5 ms, 99th percentile <= 20 ms over 60 s
// (--benchmark_min_time=60). Beside it the tick while a recording of 1 and
// of 60 minutes is shown and grows, with the time limits of the spectrum
// and the sonograph at their defaults (second argument 1) and off (0).
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "common/DSP/WaveFormat.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "res/AnalyserResources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Opens the real window on the virtual device at the defaults changed by
// configure, runs prepare inside it, then times one tick per timer period
// for every iteration.
void RunTicks(benchmark::State& state, const std::function<void(Dialog::CTonvistaDlg&)>& prepare,
              const std::function<void(CSystemProfile&)>& configure = {})
{
    ::setenv("KORVEX_VIRTUAL_SOUND", "sine:1000:0.5", 1);
    platform::ui::EnsureApplication();
    static platform::ui::ResourceFile resources;
    static std::string error;
    static const bool loaded = Resources::LoadAnalyserResources(resources, &error);
    if (!loaded) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::ui::SetResources(&resources);
    platform::ui::SetMessageBoxChooser([](const platform::ui::MessageBoxRequest&) { return IDOK; });
    CSystemProfile& settings = CSystemProfile::GetCurrent();
    settings = CSystemProfile();
    settings.Capture.Format = DSP::MakeWaveFormat(2, 44100, 16);
    settings.Record.DiscardTimeOnStartCapturing = 0;
    if (configure)
        configure(settings);

    std::vector<double> ticks;
    platform::ui::SetDialogDriver([&](CDialog& d) {
        auto* dlg = dynamic_cast<Dialog::CTonvistaDlg*>(&d);
        if (!dlg)
            return;
        // The bench sends the ticks itself, one per period.
        dlg->KillTimer(Dialog::CaptureControl::kTimerId);
        if (prepare)
            prepare(*dlg);
        const UINT period = std::max<UINT>(dlg->GetCaptureControl().GetTimerPeriod(), 10);
        for (auto _ : state) {
            platform::ui::PumpUntil([] { return false; }, static_cast<int>(period));
            const auto t0 = std::chrono::steady_clock::now();
            dlg->SendMessage(WM_TIMER, Dialog::CaptureControl::kTimerId);
            ticks.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        dlg->SendMessage(WM_CLOSE);
    });
    {
        Dialog::CTonvistaDlg dlg;
        dlg.DoModal();
    }
    platform::ui::SetDialogDriver({});
    platform::ui::SetMessageBoxChooser({});
    if (ticks.empty())
        return;
    std::sort(ticks.begin(), ticks.end());
    state.counters["tick_median_ms"] = ticks[ticks.size() / 2];
    state.counters["tick_p99_ms"] = ticks[std::min(ticks.size() - 1, ticks.size() * 99 / 100)];
    state.counters["ticks"] = static_cast<double>(ticks.size());
}

void BM_CaptureTick(benchmark::State& state) { RunTicks(state, {}); }

// The tick while recording with the recording tab shown, the take already
// state.range(0) minutes long: every tick re-analyses the shown take, and
// must not grow with it. state.range(1) 0 turns the time limits off.
void BM_RecordingTick(benchmark::State& state)
{
    const auto minutes = static_cast<std::uint64_t>(state.range(0));
    const bool limits = state.range(1) != 0;
    RunTicks(
        state,
        [minutes](Dialog::CTonvistaDlg& dlg) {
            dlg.StartRecording();
            SoundData::CRecordDataCore* target = dlg.GetRecordings().GetAt(0);
            if (!target)
                return;
            const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 44100, 16);
            // One minute of a tone, appended as often as asked.
            std::vector<std::int16_t> minute(2 * 44100 * 60);
            for (std::size_t i = 0; i < minute.size(); ++i)
                minute[i] = static_cast<std::int16_t>(16000 * std::sin(2 * 3.14159265358979 * 440 * (i / 2) / 44100.0));
            for (std::uint64_t m = 0; m < minutes; ++m)
                target->AppendBytes(format, reinterpret_cast<const unsigned char*>(minute.data()), minute.size() * 2);
            dlg.ShowRecordData(0, false);
            // One tick untimed: it reduces the whole take once for the summary.
            platform::ui::PumpUntil([] { return false; }, 50);
            dlg.SendMessage(WM_TIMER, Dialog::CaptureControl::kTimerId);
        },
        [limits](CSystemProfile& settings) {
            settings.FrequencyGraph.LimitTime = limits;
            settings.Sonograph.LimitTime = limits;
        });
    state.counters["minutes"] = static_cast<double>(minutes);
    state.counters["time_limits"] = limits ? 1 : 0;
}

BENCHMARK(BM_CaptureTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordingTick)->Args({1, 1})->Args({60, 1})->Args({1, 0})->Args({60, 0})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
