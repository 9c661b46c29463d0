// Cost of an idle window holding a graph control (series, cursors, data tip
// switched on) and a level meter: the CPU used and the events delivered over
// 10 s with nothing happening. Goal: below 0.5 % of one core, i.e. no
// polling and no timer running while nothing changes.
#include "platform/ui/Window.h"
#include "tests/ui/GallerySupport.h"
#include "ui/Control/GraphCtrl.h"
#include "ui/Control/LevelMeterCtrl.h"

#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

class EventCounter : public QObject {
public:
    long long events = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        ++events;
        return false;
    }
};

void BM_IdleGraphAndLevelMeter(benchmark::State& state)
{
    platform::ui::EnsureApplication();
    const auto spectrum = testing_support::Spectrum(4097, 440, 48000);
    CWnd dialog, graphSlot, meterSlot;
    dialog.Create(nullptr, RECT{0, 0, 760, 380}, 0, L"Korvex idle");
    dialog.ShowWindow(true);
    graphSlot.Create(&dialog, RECT{10, 10, 700, 370}, 1000);
    meterSlot.Create(&dialog, RECT{720, 10, 744, 370}, 1001);
    Control::CGraphCtrl graph;
    Control::CLevelMeterCtrl meter;
    graph.xAxis.labels = graph.yAxis.labels = graph.xAxis.grid = graph.yAxis.grid = true;
    graph.xAxis.kind = graph.yAxis.kind = 0;
    graph.SetDataXRange(0, 24000, 0, true);
    graph.SetXRange(20, 20000, true);
    graph.SetYRange(1e-5, 2, true);
    graph.SetSeries(0, &spectrum);
    graph.SubclassDlgItem(1000, &dialog);
    meter.SubclassDlgItem(1001, &dialog);
    graph.rangeCursors[0].SetRange(400, 100);
    graph.dataTip.Activate(true);
    meter.SetLinear(false);
    meter.SetLevel(0.1);
    graph.UpdateWindow();
    meter.UpdateWindow();
    platform::ui::PumpUntil([] { return false; }, 300); // let the first paints settle

    EventCounter counter;
    qApp->installEventFilter(&counter);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), w0 = Seconds(CLOCK_MONOTONIC);
        // The program's own loop: sleeps until an event comes.
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
        wall += Seconds(CLOCK_MONOTONIC) - w0;
    }
    qApp->removeEventFilter(&counter);
    state.counters["cpu_percent_of_one_core"] = wall > 0 ? 100 * cpu / wall : 0;
    state.counters["events_per_second"] = wall > 0 ? counter.events / wall : 0;
}
BENCHMARK(BM_IdleGraphAndLevelMeter)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
