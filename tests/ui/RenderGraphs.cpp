// Renders a time graph, a spectrum on a dB axis and a sonograph into PNG files
// for a person to look at, plus a grab of a window that paints a graph through
// the window layer. Usage: render_graphs <output folder>
#include "platform/ui/Window.h"
#include "ui/GraphUtility/DrawGraph.h"
#include "ui/GraphUtility/DrawSonograph.h"

#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <string>

using namespace GraphUtility;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Save(const QImage& image, const std::string& path)
{
    // Pixel words carry no alpha; save them opaque.
    const bool ok = image.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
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

fast_stl::fast_vector<double> TimeSignal(std::size_t n)
{
    fast_stl::fast_vector<double> s(n);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = ((seed >> 8) / 16777216.0 - 0.5) * 0.1;
        s[i] = 0.6 * std::sin(2 * kPi * 440 * i / 48000.0) * std::exp(-double(i) / n) + noise;
    }
    return s;
}

fast_stl::fast_vector<double> Spectrum(std::size_t bins, double peakHz, double sampleRate)
{
    fast_stl::fast_vector<double> s(bins);
    const double binHz = sampleRate / 2 / (bins - 1);
    for (std::size_t k = 0; k < bins; ++k) {
        const double f = k * binHz;
        double v = 1e-5 * (1 + 0.5 * std::sin(k * 0.37));
        for (int h = 1; h <= 5; ++h) {
            const double d = (f - peakHz * h) / (binHz * 2);
            v += std::exp(-d * d) / (h * h);
        }
        s[k] = v;
    }
    return s;
}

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
        Memory m(800, 300);
        g.Draw(m.dc, RECT{0, 0, 800, 300});
        failures += !Save(m.bitmap.GetImage(), dir + "/time_graph.png");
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
        Memory m(800, 300);
        g.Draw(m.dc, RECT{0, 0, 800, 300});
        failures += !Save(m.bitmap.GetImage(), dir + "/spectrum_db.png");
        // The same on a note axis.
        g.xAxis.unit = 3;
        g.SetXRange(100, 2000, true);
        g.InvalidateBackground();
        g.Draw(m.dc, RECT{0, 0, 800, 300});
        failures += !Save(m.bitmap.GetImage(), dir + "/spectrum_notes.png");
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
        Memory m(600, 300);
        s.Draw(&m.dc, rect);
        failures += !Save(m.bitmap.GetImage(), dir + "/sonograph.png");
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
        failures += !Save(w.GetWidget()->grab().toImage(), dir + "/window_grab.png");
    }
    return failures == 0 ? 0 : 1;
}
