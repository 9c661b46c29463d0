// Speed of the drawing engines: one sonograph column, one sonograph paint and
// one redraw of a time graph's series.
#include "platform/ui/Window.h"
#include "ui/GraphUtility/DrawGraph.h"
#include "ui/GraphUtility/DrawSonograph.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace GraphUtility;

namespace {

fast_stl::fast_vector<double> Spectrum(std::size_t n)
{
    fast_stl::fast_vector<double> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = 1e-4 + std::fabs(std::sin(i * 0.01)) * 0.05;
    return s;
}

struct Memory {
    CDC dc;
    CBitmap bitmap;
    Memory(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
    }
};

void SetUpSonograph(CDrawSonograph& s, int columns, unsigned rows)
{
    s.CreateColumnImage(columns, static_cast<int>(rows));
    s.SetFreqDataRange(0, 24000, true);
    s.SetFreqStoredRange(20, 24000, true);
    s.SetFreqRange(20, 24000, true);
    s.rowCount = rows;
}

// 8192 bins reduced to 512 logarithmic rows with the logarithmic colour scale.
void BM_SonographAddColumn(benchmark::State& state)
{
    platform::ui::EnsureApplication();
    CDrawSonograph s;
    SetUpSonograph(s, 1024, 512);
    s.freqKind = static_cast<unsigned>(state.range(0));
    const auto spectrum = Spectrum(8193);
    for (auto _ : state)
        s.AddColumn(spectrum);
}
BENCHMARK(BM_SonographAddColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One paint of a 1200 x 500 sonograph with labels and grid, the image sized to fit.
void BM_SonographPaint(benchmark::State& state)
{
    platform::ui::EnsureApplication();
    CDrawSonograph s;
    const RECT rect{0, 0, 1200, 500};
    s.freqLabels = s.freqGrid = s.timeLabels = s.timeGrid = state.range(0) != 0;
    s.SetFreqDataRange(0, 24000, true);
    s.SetFreqStoredRange(20, 24000, true);
    s.SetFreqRange(20, 24000, true);
    const SIZE fit = s.GetFittingBufferSize(rect);
    s.CreateColumnImage(fit.cx, static_cast<int>(fit.cy));
    s.rowCount = fit.cy;
    s.columnWidth = 1;
    const auto spectrum = Spectrum(2049);
    for (int i = 0; i < fit.cx; ++i)
        s.AddColumn(spectrum);
    Memory m(1200, 500);
    s.Draw(&m.dc, rect); // the axis image is cached after the first paint
    for (auto _ : state)
        s.Draw(&m.dc, rect);
}
BENCHMARK(BM_SonographPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A new series of 10^6 samples on 1000 pixels: the composite is redrawn, the background is not.
void BM_TimeGraphCompositeRedraw(benchmark::State& state)
{
    platform::ui::EnsureApplication();
    fast_stl::fast_vector<double> samples(1000000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(i * 0.001) * 0.8;
    CDrawGraph g;
    g.xAxis.labels = g.yAxis.labels = g.xAxis.grid = g.yAxis.grid = true;
    g.SetDataXRange(0, 1, 0, true);
    g.SetXRange(0, 1, true);
    g.SetYRange(-1, 1, true);
    g.SetStyle(static_cast<int>(state.range(0)));
    RECT client{0, 0, 1000, 300};
    RECT plot;
    g.GetPlotRect(plot, client);
    client.right += 1000 - (plot.right - plot.left); // 1000 plot columns
    Memory m(client.right, 300);
    g.SetSeries(0, &samples);
    g.Draw(m.dc, client);
    for (auto _ : state) {
        g.SetSeries(0, &samples);
        g.Draw(m.dc, client);
    }
}
BENCHMARK(BM_TimeGraphCompositeRedraw)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
