// Renders a time graph, a spectrum on a dB axis and a sonograph into PNG files
// for a person to look at, plus a grab of a window that paints a graph through
// the window layer. Usage: render_graphs <output folder>
#include "platform/ui/Window.h"
#include "tests/ui/GallerySupport.h"
#include "tests/ui/MemoryCanvas.h"
#include "ui/GraphUtility/DrawGraph.h"
#include "ui/GraphUtility/DrawSonograph.h"

#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <string>

using namespace GraphUtility;
using testing_support::MemoryCanvas;
using testing_support::SavePng;
using testing_support::Spectrum;
using testing_support::TimeSignal;

namespace {

class GraphWindow : public CWnd {
public:
    CDrawGraph graph;

protected:
    bool OnEraseBkgnd(CDC*) override { return true; }
    void OnPaint() override
    {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        graph.Draw(dc, r);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    platform::ui::EnsureApplication();
    int failures = 0;

    // Time graph: 10^6 samples on 800 pixels, with grid, labels and reference lines.
    const auto signal = TimeSignal(1000000);
    {
        CDrawGraph g;
        g.xAxis.labels = g.xAxis.grid = g.yAxis.labels = g.yAxis.grid = true;
        g.SetDataXRange(0, (signal.size() - 1) / 48000.0, 0, true);
        g.SetXRange(0, (signal.size() - 1) / 48000.0, true);
        g.SetYRange(-1, 1, true);
        g.referenceLineOn[0] = true;
        g.referenceLineValue[0] = 0.5;
        g.SetSeries(0, &signal);
        MemoryCanvas m(800, 300);
        g.Draw(m.dc, RECT{0, 0, 800, 300});
        failures += !SavePng(m.bitmap.GetImage(), dir + "/time_graph.png");
    }
    // Spectrum on a logarithmic frequency axis and a dB value axis, with a colour background.
    const auto spectrum = Spectrum(8193, 440, 48000);
    {
        CDrawGraph g;
        g.xAxis.labels = g.xAxis.grid = g.yAxis.labels = g.yAxis.grid = true;
        g.xAxis.kind = 0;
        g.yAxis.kind = 0;
        g.yAxis.unit = 2;
        g.SetDataXRange(0, 24000, 0, true);
        g.SetXRange(20, 20000, true);
        g.SetYRange(1e-6, 2, true);
        g.colorScale = 0;
        g.palette = 1;
        g.SetColorRange(1e-6, 2, true);
        g.SetSeries(0, &spectrum);
        MemoryCanvas m(800, 300);
        g.Draw(m.dc, RECT{0, 0, 800, 300});
        failures += !SavePng(m.bitmap.GetImage(), dir + "/spectrum_db.png");
        // The same on a note axis.
        g.xAxis.unit = 3;
        g.SetXRange(100, 2000, true);
        g.InvalidateBackground();
        g.Draw(m.dc, RECT{0, 0, 800, 300});
        failures += !SavePng(m.bitmap.GetImage(), dir + "/spectrum_notes.png");
    }
    // Sonograph: a rising tone, logarithmic rows, following the newest column.
    {
        CDrawSonograph s;
        const RECT rect{0, 0, 600, 300};
        s.freqLabels = s.freqGrid = s.timeLabels = s.timeGrid = true;
        s.SetFreqDataRange(0, 24000, true);
        s.SetFreqStoredRange(20, 24000, true);
        s.SetFreqRange(20, 24000, true);
        const SIZE fit = s.GetFittingBufferSize(rect);
        s.CreateColumnImage(fit.cx > 0 ? fit.cx : 600, fit.cy > 0 ? static_cast<int>(fit.cy) : 300);
        s.rowCount = fit.cy > 0 ? fit.cy : 300;
        s.columnWidth = 2;
        s.secondsPerColumn = 0.05;
        s.colorLo = 1e-5;
        s.colorHi = 1;
        s.palette = 0;
        s.InvalidateAxis();
        for (int c = 0; c < 250; ++c) {
            const auto col = Spectrum(2049, 100 * std::pow(2.0, c / 40.0), 48000);
            s.AddColumn(col);
        }
        MemoryCanvas m(600, 300);
        s.Draw(&m.dc, rect);
        failures += !SavePng(m.bitmap.GetImage(), dir + "/sonograph.png");
    }
    // A window painting a graph through the layer, grabbed from the screen side.
    {
        GraphWindow w;
        w.graph.xAxis.labels = w.graph.yAxis.labels = w.graph.xAxis.grid = w.graph.yAxis.grid = true;
        w.graph.SetDataXRange(0, 0.02, 0, true);
        w.graph.SetXRange(0, 0.02, true);
        w.graph.SetYRange(-1, 1, true);
        w.graph.SetSeries(0, &signal);
        w.graph.SetDataXRange(0, (signal.size() - 1) / 48000.0, 0, true);
        w.graph.SetXRange(0, 0.02, true);
        w.Create(nullptr, RECT{0, 0, 640, 240}, 0, L"Korvex graph");
        w.ShowWindow(true);
        w.Invalidate();
        platform::ui::PumpUntil([] { return false; }, 200);
        failures += !SavePng(w.GetWidget()->grab().toImage(), dir + "/window_grab.png");
    }
    return failures == 0 ? 0 : 1;
}
