// What the graph part answers before the analysis keeps its own spectra: the
// value extremes come from the series the controls show, and a snapshot is
// a copy of the frequency graph's series.
#include "MainWindow/Graph.h"

#include <algorithm>
#include <cmath>

namespace Dialog {

bool Graph::GetDataCodomainRange(std::uint32_t type, double& lo, double& hi) const
{
    const Control::CGraphCtrl* g = nullptr;
    switch (type) {
    case kTimeGraph:
        g = timeGraph.get();
        break;
    case kTimeGraph2:
        g = timeGraph2.get();
        break;
    case kFrequencyGraph:
        g = frequencyGraph.get();
        break;
    case kFrequencyGraph2:
        g = frequencyGraph2.get();
        break;
    default:
        return false; // the sonograph's columns are not kept yet
    }
    bool found = false;
    const auto widen = [&](const fast_stl::fast_vector_ref<double>* values) {
        if (!values)
            return;
        for (double v : *values) {
            if (!std::isfinite(v))
                continue;
            lo = found ? std::min(lo, v) : v;
            hi = found ? std::max(hi, v) : v;
            found = true;
        }
    };
    widen(g ? g->series[0] : nullptr);
    if (type == kFrequencyGraph && !snapshot.empty())
        widen(&snapshot);
    return found;
}

void Graph::SetSnapshot(bool take, bool peak, bool decay)
{
    const fast_stl::fast_vector_ref<double>* spectrum = frequencyGraph->series[0];
    if (take && spectrum && !spectrum->empty()) {
        snapshot.assign(spectrum->data(), spectrum->data() + spectrum->size());
        peakHold = peak;
        peakSpeed.clear();
        if (peak && decay)
            peakSpeed.resize(snapshot.size(), 0.0);
        frequencyGraph->SetSeries(1, &snapshot);
        frequencyGraph->SetDataXRange(0, format.nSamplesPerSec / 2, 1, false);
    } else {
        snapshot.clear();
        peakSpeed.clear();
        peakHold = false;
        frequencyGraph->SetSeries(1, nullptr);
    }
    RedrawGraph(kFrequencyGraph | kFrequencyGraph2, true, false);
}

} // namespace Dialog
