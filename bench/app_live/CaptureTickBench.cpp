// The capture tick of the main window at the defaults (44.1 kHz stereo
// 16-bit, 2048 lines, all panes shown) on the virtual device, offscreen: each
// iteration waits one timer period with the window's events running, then
// times one tick. Reports the median and the 99th percentile of the tick.
// Goal: median <= 5 ms, 99th percentile <= 20 ms over 60 s
// (--benchmark_min_time=60).
#include "MainWindow/TonvistaDlg.h"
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
#include <cstdlib>
#include <vector>

namespace {

void BM_CaptureTick(benchmark::State& state)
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

    std::vector<double> ticks;
    platform::ui::SetDialogDriver([&](CDialog& d) {
        auto* dlg = dynamic_cast<Dialog::CTonvistaDlg*>(&d);
        if (!dlg)
            return;
        // The bench sends the ticks itself, one per period.
        dlg->KillTimer(Dialog::CaptureControl::kTimerId);
        const UINT period = std::max<UINT>(dlg->GetCaptureControl().GetTimerPeriod(), 10);
        for (auto _ : state) {
            platform::ui::PumpUntil([] { return false; }, static_cast<int>(period));
            const auto t0 = std::chrono::steady_clock::now();
            dlg->SendMessage(WM_TIMER, Dialog::CaptureControl::kTimerId);
            ticks.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        dlg->SendMessage(WM_CLOSE);
    });
    Dialog::CTonvistaDlg dlg;
    dlg.DoModal();
    platform::ui::SetDialogDriver({});
    platform::ui::SetMessageBoxChooser({});
    if (ticks.empty())
        return;
    std::sort(ticks.begin(), ticks.end());
    state.counters["tick_median_ms"] = ticks[ticks.size() / 2];
    state.counters["tick_p99_ms"] = ticks[std::min(ticks.size() - 1, ticks.size() * 99 / 100)];
    state.counters["ticks"] = static_cast<double>(ticks.size());
}

BENCHMARK(BM_CaptureTick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
