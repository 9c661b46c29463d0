/*
 * Finds which spectrum bins are on show, takes their smallest and largest values, and moves range
 * limits by margins. GetVisibleBinRange narrows the frequency limits by passing negated discard
 * fractions to ApplyRangeMargins. The listener runs GetBinExtremes over a fixed bin range and
 * writes into two variables its caller owns, so the maximum needs a starting value before the
 * first column.
 */
#include "Tonvista/Analysis/AutoRange.h"

#include <algorithm>
#include <cmath>

namespace Dialog::Analysis {

void ApplyRangeMargins(double& minimum, double& maximum, double lower, double upper, bool logarithmic)
{
    if (minimum == maximum || (lower == 0 && upper == 0))
        return;
    if (!logarithmic) {
        const double span = maximum - minimum;
        minimum -= span * lower;
        maximum += span * upper;
        return;
    }
    const double e = minimum > 1e-12 ? minimum : 1e-12;
    // From 1 to 100 with both margins 0.5, f is ln 100 and the range becomes 0.1 to 1000.
    const double f = std::log(maximum / e);
    if (minimum > 1e-12)
        minimum = e * std::exp(-lower * f);
    maximum = e * std::exp((1 + upper) * f);
}

BinRange GetVisibleBinRange(bool logarithmic, double discardLower, double discardUpper, std::uint64_t bins,
                            double samplesPerSec, double lowHz, double highHz)
{
    BinRange range;
    if (bins == 0 || samplesPerSec <= 0)
        return range;
    double lo = lowHz * 2 / samplesPerSec;
    double hi = highHz * 2 / samplesPerSec;
    ApplyRangeMargins(lo, hi, -discardLower, -discardUpper, logarithmic);
    const double top = static_cast<double>(bins - 1);
    const auto clampBin = [top](double v) { return static_cast<std::uint64_t>(std::clamp(v, 0.0, top)); };
    std::uint64_t first = clampBin(std::ceil(top * lo));
    std::uint64_t last = clampBin(std::floor(top * hi));
    // The limits fell between two neighbouring bins, so both are taken: 5 bins at 8000 samples/s,
    // shown from 1100 to 1200 Hz without discards, give first 2 and last 1, which become 1 and 2.
    if (last < first) {
        if (first > 0)
            --first;
        last = first + 1;
    }
    range.first = first;
    range.count = last - first + 1;
    return range;
}

bool GetBinExtremes(const fast_stl::fast_vector<double>& values, BinRange range, double& minimum, double& maximum)
{
    const std::uint64_t end = std::min<std::uint64_t>(range.first + range.count, values.size());
    if (range.first >= end)
        return false;
    const auto [lo, hi] = std::minmax_element(values.begin() + range.first, values.begin() + end);
    minimum = *lo;
    maximum = *hi;
    return true;
}

void GetDataCodomainRangeSonographListener::OnColumn(fast_stl::fast_vector<double>& column)
{
    if (column.size() != m_columnLength)
        return;
    double lo, hi;
    if (!GetBinExtremes(column, m_visible, lo, hi))
        return;
    if (hi >= m_maximum) {
        m_maximum = hi;
        m_minimum = lo;
    }
}

} // namespace Dialog::Analysis
