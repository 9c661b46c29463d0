// The main window's share of the graph operations: permissions, the auto
// range, and the value ranges the context menus and the wheel set.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "MainWindow/Graphs/ValueRanges.h"
#include "Settings/SystemProfile.h"
#include "Tools/CodomainDlg.h"

#include <algorithm>
#include <cmath>

namespace Dialog {

namespace {

// The limits SetValueRange clamps to. ResetValueRangeToOptions goes past them on purpose, as its
// -1 has to reach the graph unchanged.
constexpr double kLowestValue = 1e-8, kHighestValue = 10000;
constexpr int kLiveTab = 0;

} // namespace

void CTonvistaDlg::AttachGraphListeners()
{
    // The time graphs have a listener each, while both frequency graphs share one, so there only
    // the graph type given with it differs.
    graph.timeGraph->operation.SetListener(&levelListener, Graph::kTimeGraph);
    graph.timeGraph2->operation.SetListener(&levelListener2, Graph::kTimeGraph2);
    graph.frequencyGraph->operation.SetListener(&freqListener, Graph::kFrequencyGraph);
    graph.frequencyGraph2->operation.SetListener(&freqListener, Graph::kFrequencyGraph2);
    graph.sonograph->operation.SetListener(&sonographListener, Graph::kSonograph);
}

// Returns false with lo and hi untouched when no range can be offered. A time graph gets a range
// symmetric about zero from the larger magnitude: extremes of -0.5 and 0.25 give -0.5 to 0.5.
bool CTonvistaDlg::GetAutoValueRange(std::uint32_t type, double& lo, double& hi)
{
    double a = 0, b = 0;
    if (!graph.GetDataCodomainRange(type, a, b))
        return false;
    if (type & (Graph::kTimeGraph | Graph::kTimeGraph2)) {
        const double m = RoundToSignificantDigits(std::max(std::fabs(a), std::fabs(b)),
                                                  graph.timeGraphSettings.AutoRangeSignificantDigits);
        // Silence has no range to fit: a zero maximum would collapse the axis.
        if (!(m > 0))
            return false;
        lo = -m;
        hi = m;
        return true;
    }
    int digits = 0;
    if (type & (Graph::kFrequencyGraph | Graph::kFrequencyGraph2))
        digits = graph.frequencyGraphSettings.AutoRangeSignificantDigits;
    else if (type & Graph::kSonograph)
        digits = graph.sonographSettings.AutoRangeSignificantDigits;
    else
        return false;
    a = RoundToSignificantDigits(a, digits);
    b = RoundToSignificantDigits(b, digits);
    // Rounding can bring both ends together, as with 1.01 and 1.04 at two digits, and an empty
    // axis is refused. Written as a negation so that NaN fails too.
    if (!(a < b))
        return false;
    lo = a;
    hi = b;
    return true;
}

// The flag names the graph that receives the range; the values are read from the other one.
// SetValueRange still clamps them and may refuse the pair.
void CTonvistaDlg::FitValueRangeToOtherGraph(bool toFrequencyGraph)
{
    if (toFrequencyGraph)
        SetValueRange(Graph::kFrequencyMin | Graph::kFrequencyMax, graph.GetSonographMinValue(),
                      graph.GetSonographMaxValue());
    else
        SetValueRange(Graph::kSonographMin | Graph::kSonographMax, graph.GetFrequencyGraphMinValue(),
                      graph.GetFrequencyGraphMaxValue());
}

// Every tab but the live one answers with the current recording, so the selected tab and the
// list's current index must be in step.
SoundData::CDataProfile& CTonvistaDlg::GetCurrentDataProfile()
{
    if (tab.GetCurSel() == kLiveTab)
        return captureControl;
    return recordings.GetCurrent();
}

void CTonvistaDlg::RefreshCodomainDlg(std::uint32_t mask)
{
    if (codomainDlg)
        codomainDlg->Refresh(mask);
}

void CTonvistaDlg::SetCodomainValue(std::uint32_t type, double value)
{
    // Through the window, which clamps the value and keeps its pair ordered.
    if (codomainDlg && codomainDlg->GetSafeHwnd())
        codomainDlg->SetValue(type, value);
    else
        graph.SetCodomainValue(type, value);
}

// The time maximum needs only hi, so it is set even when lo is not finite or the pair is refused
// below.
void CTonvistaDlg::SetValueRange(std::uint32_t mask, double lo, double hi)
{
    // The value axes are logarithmic and cannot hold 0 or less.
    const auto clamp = [](double v) { return std::clamp(v, kLowestValue, kHighestValue); };
    if (!std::isfinite(hi))
        return;
    if (mask & Graph::kTimeMax)
        graph.SetCodomainValue(Graph::kTimeMax, clamp(hi));
    // One flag of a pair is enough to set both of its ends.
    const std::uint32_t pairs =
        mask & (Graph::kFrequencyMin | Graph::kFrequencyMax | Graph::kSonographMin | Graph::kSonographMax);
    if (!pairs || !std::isfinite(lo))
        return;
    // Compared after clamping: 0 to 5 becomes 1e-8 to 5 and is kept, while 1e-12 to 1e-9 falls
    // together at 1e-8 and is refused.
    const double a = clamp(lo), b = clamp(hi);
    if (!(a < b))
        return;
    if (pairs & (Graph::kFrequencyMin | Graph::kFrequencyMax)) {
        graph.SetCodomainValue(Graph::kFrequencyMin, a);
        graph.SetCodomainValue(Graph::kFrequencyMax, b);
    }
    if (pairs & (Graph::kSonographMin | Graph::kSonographMax))
        graph.SetCodomainRange(Graph::kSonographMin | Graph::kSonographMax, a, b);
}

// Here a flag touches its own end alone, unlike in SetValueRange. The -1 lies below the lowest
// value that function can set, so it cannot be mistaken for a chosen one.
void CTonvistaDlg::ResetValueRangeToOptions(std::uint32_t mask)
{
    for (std::uint32_t type : {Graph::kTimeMax, Graph::kFrequencyMin, Graph::kFrequencyMax})
        if (mask & type)
            graph.SetCodomainValue(type, -1);
    // The pair at once: the sonograph is coloured again once, not per value.
    if (const std::uint32_t pair = mask & (Graph::kSonographMin | Graph::kSonographMax))
        graph.SetCodomainRange(pair, -1, -1);
}

} // namespace Dialog
