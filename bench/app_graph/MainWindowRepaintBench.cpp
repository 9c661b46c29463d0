// One repaint of the whole main window (menu, bars, tabs and the three panes
// with a 10-second take shown), offscreen. Arg 0: the graphs' cached images
// are reused; arg 1: every graph background is drawn again as after a change
// of range or settings.
#include "GraphFixture.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RepaintMainWindow(benchmark::State& state)
{
    if (!GraphTesting::LoadResources()) {
        state.SkipWithError("resources");
        return;
    }
    CSystemProfile::GetCurrent() = CSystemProfile();
    CSystemProfile::GetCurrent().View.DialogRect = RECT{0, 0, 1280, 960};
    CSystemProfile::GetCurrent().FrequencyGraph.Mode = 1; // amplitude and phase: all five displays
    CSystemProfile::GetCurrent().TimeGraph.Mode = 1;
    const bool force = state.range(0) != 0;
    GraphTesting::DemoData demo;
    GraphTesting::RunMainWindow([&](Dialog::CTonvistaDlg& dlg) {
        demo.ShowIn(dlg.GetGraph());
        platform::ui::PumpEvents();
        Control::CGraphCtrl& time = *dlg.GetGraph().timeGraph;
        const int composites = time.compositeRedraws, backgrounds = time.backgroundRedraws;
        for (auto _ : state) {
            dlg.GetGraph().RedrawGraph(Dialog::Graph::kAllGraphs, force, false);
            dlg.Invalidate(true);
            dlg.UpdateWindow();
            platform::ui::PumpEvents();
        }
        // That each round really painted: the time graph's images drawn per round.
        const double rounds = static_cast<double>(state.iterations());
        state.counters["series_draws"] = (time.compositeRedraws - composites) / rounds;
        state.counters["background_draws"] = (time.backgroundRedraws - backgrounds) / rounds;
    });
}
BENCHMARK(BM_RepaintMainWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
