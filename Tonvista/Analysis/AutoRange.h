#pragma once
// Value ranges of what the graphs show, for the auto-range commands: the
// extremes of the visible bins or samples, widened or narrowed by margins.

#include <cstdint>

#include "Tonvista/Analysis/SonographColumns.h"
#include "common/fast_stl/fast_vector.h"

namespace Dialog::Analysis {

// Linear: the span grows by lower·span below and upper·span above.
// Logarithmic: the same on the logarithm, from max(min, 1e-12). Nothing for
// an empty span or two zero margins; negative margins narrow.
void ApplyRangeMargins(double& minimum, double& maximum, double lower, double upper, bool logarithmic);

struct BinRange {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
};

// The bins of a spectrum of `bins` values at rate r lying within the shown
// frequencies [lowHz, highHz], narrowed by the discard fractions; at least
// two bins when there are two.
BinRange GetVisibleBinRange(bool logarithmic, double discardLower, double discardUpper, std::uint64_t bins,
                            double samplesPerSec, double lowHz, double highHz);

// Extremes of values[first, first + count); false when there are none.
bool GetBinExtremes(const fast_stl::fast_vector<double>& values, BinRange range, double& minimum, double& maximum);

// The sonograph's range: the largest column maximum, with the minimum of the
// last column that reached it. Columns of another length (a short block at
// the data end) do not count.
class GetDataCodomainRangeSonographListener : public DivideAndProcessSonographDataListener {
public:
    GetDataCodomainRangeSonographListener(BinRange visible, std::uint64_t columnLength, double& minimum,
                                          double& maximum)
        : m_visible(visible), m_columnLength(columnLength), m_minimum(minimum), m_maximum(maximum)
    {
    }
    void OnColumn(fast_stl::fast_vector<double>& column) override;

private:
    BinRange m_visible;
    std::uint64_t m_columnLength;
    double& m_minimum;
    double& m_maximum;
};

} // namespace Dialog::Analysis
