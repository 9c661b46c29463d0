/*
 * Prepares the resources a test window needs and computes a demonstration sound directly, without
 * running an analysis. LoadResources comes first, since it sets up the application and hands over
 * the resource table the window is built from. ShowIn then switches the graph part to a stored
 * take, fills the DemoData members and passes their addresses to the displays, redrawing once at
 * the end. The DemoData object therefore has to outlive the graphs' use of it.
 */
#include "GraphFixture.h"

#include "Settings/SystemProfile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "res/AnalyserResources.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace GraphTesting {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSeconds = 10, kRate = 44100, kTone = 440;

// Amplitude of harmonic k (1-based) of the demonstration tone.
double Harmonic(int k) { return 0.5 / k; }

} // namespace

bool LoadResources()
{
    platform::ui::EnsureApplication();
    static platform::ui::ResourceFile resources;
    // Set only after a successful load, so a failed call is tried again by the next one. The table
    // is static because SetResources receives its address.
    static bool loaded = false;
    if (!loaded) {
        std::string error;
        if (!Resources::LoadAnalyserResources(resources, &error)) {
            std::fprintf(stderr, "resources: %s\n", error.c_str());
            return false;
        }
        platform::ui::SetResources(&resources);
        loaded = true;
    }
    return true;
}

void DemoData::ShowIn(Dialog::Graph& graph)
{
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    graph.ShowStoredData(format, kSeconds);

    // The time graph: one value per pixel column's worth of samples, as the
    // reduction gives it; a tone that swells and fades.
    const std::size_t points = 4000;
    wave.resize(points);
    for (std::size_t i = 0; i < points; ++i) {
        const double t = kSeconds * static_cast<double>(i) / (points - 1);
        const double envelope = std::sin(kPi * t / kSeconds);
        wave[i] = 0.8 * envelope * std::sin(2 * kPi * 3.1 * t) * std::cos(2 * kPi * 0.37 * t);
    }
    graph.timeGraph->SetDataXRange(0, kSeconds, 0, true);
    graph.timeGraph->SetSeries(0, &wave);

    // The spectrum: harmonics of the tone over a noise floor.
    const std::size_t bins = 2049;
    const double nyquist = kRate / 2;
    spectrum.resize(bins);
    phase.resize(bins);
    for (std::size_t b = 0; b < bins; ++b) {
        const double f = nyquist * static_cast<double>(b) / (bins - 1);
        double a = 2e-5 * (1 + 0.5 * std::sin(0.05 * static_cast<double>(b)));
        for (int k = 1; k <= 12; ++k) {
            // A bell about 15 Hz wide around k * 440 Hz. Bins lie 22050 / 2048, about 10.8 Hz,
            // apart, so a peak covers several bins instead of falling between two.
            const double d = (f - k * kTone) / 15.0;
            a += Harmonic(k) * std::exp(-d * d);
        }
        spectrum[b] = a;
        // The remainder wraps the quadratic phase into -pi to pi.
        phase[b] = std::remainder(0.013 * static_cast<double>(b * b), 2 * kPi);
    }
    for (Control::CGraphCtrl* g : {graph.frequencyGraph.get(), graph.frequencyGraph2.get()}) {
        g->SetDataXRange(0, nyquist, 0, true);
        g->SetSeries(0, g == graph.frequencyGraph.get() ? &spectrum : &phase);
    }

    // The sonograph: the harmonics glide up and down over the take.
    Control::CSonographCtrl& s = *graph.sonograph;
    s.ClearColumns();
    s.secondsPerColumn = kSeconds / 400;
    columns.assign(400, fast_stl::fast_vector<double>(bins));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // One full sine cycle over the 400 columns: the factor runs between 0.7 and 1.3, moving
        // the 440 Hz line between 308 and 572 Hz.
        const double glide = 1 + 0.3 * std::sin(2 * kPi * static_cast<double>(c) / 400);
        for (std::size_t b = 0; b < bins; ++b) {
            const double f = nyquist * static_cast<double>(b) / (bins - 1);
            double a = 3e-5;
            for (int k = 1; k <= 12; ++k) {
                const double d = (f - k * kTone * glide) / 25.0;
                a += Harmonic(k) * 0.2 * std::exp(-d * d);
            }
            columns[c][b] = a;
        }
        s.AddColumn(columns[c]);
    }
    graph.RedrawGraph(Dialog::Graph::kAllGraphs, true, true);
}

} // namespace GraphTesting
