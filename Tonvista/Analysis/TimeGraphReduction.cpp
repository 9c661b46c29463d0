/*
 * Reduces a long sound to minimum/maximum pairs for drawing, with an optional summary that spares
 * rereading the frames. ReduceTimeGraph splits the frames into equal ranges and asks either the
 * analyser or the summary for the extremes of each. The summary is a pyramid: Update appends whole
 * blocks to level 0 and folds every 64 pairs into one pair of the level above. MinMax answers from
 * the pyramid and goes back to the analyser for the ragged ends, so Update has to run before it
 * for new frames to be covered.
 */
#include "Tonvista/Analysis/TimeGraphReduction.h"

#include <algorithm>

#include "Tonvista/Analysis/FrequencyAnalysis.h"

namespace Dialog::Analysis {

std::uint64_t TimeGraphLimit(bool sampleDisplay, int samplingParameter, int monitorWidth)
{
    if (!sampleDisplay || samplingParameter <= 0 || monitorWidth <= 0)
        return 0;
    // Both factors are widened before the multiplication, so the product cannot overflow int.
    return static_cast<std::uint64_t>(samplingParameter) * static_cast<std::uint64_t>(monitorWidth);
}

namespace {
void Widen(double lo, double hi, double& minimum, double& maximum)
{
    minimum = std::min(minimum, lo);
    maximum = std::max(maximum, hi);
}

// Locals, not the references: the compiler cannot tell that the outputs do
// not alias the values and would store them on every step.
void ScanPairs(const std::vector<double>& pairs, std::uint64_t lo, std::uint64_t hi, double& minimum, double& maximum)
{
    double mn = minimum, mx = maximum;
    for (std::uint64_t e = lo; e < hi; ++e) {
        mn = std::min(mn, pairs[2 * e]);
        mx = std::max(mx, pairs[2 * e + 1]);
    }
    minimum = mn;
    maximum = mx;
}
} // namespace

CTimeGraphSummary::Key CTimeGraphSummary::KeyOf(const DSP::CPCMAnalyzer& analyzer)
{
    Key key;
    key.stereoOperation = analyzer.options->stereoOperation;
    key.formatTag = analyzer.format->wFormatTag;
    key.channels = analyzer.format->nChannels;
    key.bits = analyzer.format->wBitsPerSample;
    key.blockAlign = analyzer.format->nBlockAlign;
    return key;
}

void CTimeGraphSummary::Reset()
{
    m_levels.clear();
    // No block has this number, so the next edge request decodes afresh even though m_edge still
    // holds old frames.
    m_edgeBlock = ~std::uint64_t(0);
    m_key = Key();
}

std::uint64_t CTimeGraphSummary::SummarisedFrames() const
{
    return m_levels.empty() ? 0 : m_levels[0].size() / 2 * kFan;
}

void CTimeGraphSummary::Update(const DSP::CPCMAnalyzer& analyzer)
{
    const std::uint64_t frames = analyzer.FrameCount();
    // Pairs made under other decoding settings cannot be mixed with new ones, and a shorter sound
    // would leave pairs for frames that are gone.
    if (KeyOf(analyzer) != m_key || frames < SummarisedFrames()) {
        Reset();
        m_key = KeyOf(analyzer);
    }
    if (m_levels.empty())
        m_levels.emplace_back();
    // Resumes after the last summarised block and takes only full ones: 200 frames give 3 blocks,
    // and the 8 frames left over wait for a later call.
    for (std::uint64_t b = SummarisedFrames() / kFan; (b + 1) * kFan <= frames; ++b) {
        double lo = 0, hi = 0;
        analyzer.GetMinMax(lo, hi, b * kFan, (b + 1) * kFan);
        m_levels[0].push_back(lo);
        m_levels[0].push_back(hi);
    }
    for (std::size_t level = 0; m_levels[level].size() / 2 >= kFan; ++level) {
        // The new level must be added before the references below are taken, since growing
        // m_levels may move its elements. A level appears once the one below has 64 pairs, which
        // for level 1 means 4096 frames.
        if (level + 1 == m_levels.size())
            m_levels.emplace_back();
        const std::vector<double>& lower = m_levels[level];
        std::vector<double>& upper = m_levels[level + 1];
        for (std::uint64_t e = upper.size() / 2; (e + 1) * kFan <= lower.size() / 2; ++e) {
            // Seeded from the group's first pair rather than from 0, which would wrongly enter the
            // extremes of a group lying wholly above or below zero.
            double lo = lower[2 * e * kFan], hi = lower[2 * e * kFan + 1];
            ScanPairs(lower, e * kFan, (e + 1) * kFan, lo, hi);
            upper.push_back(lo);
            upper.push_back(hi);
        }
    }
}

void CTimeGraphSummary::Combine(std::size_t level, std::uint64_t lo, std::uint64_t hi, double& minimum,
                                double& maximum) const
{
    const std::vector<double>& pairs = m_levels[level];
    if (level + 1 >= m_levels.size() || hi - lo < 2 * kFan) {
        ScanPairs(pairs, lo, hi, minimum, maximum);
        return;
    }
    const std::uint64_t upperCount = m_levels[level + 1].size() / 2;
    // Splits the range into a head, whole groups of 64 answered one level up, and a tail. For lo =
    // 10 and hi = 300, a is 1 and b is 4: entries 10 to 63 and 256 to 299 are scanned here, and
    // upper entries 1 to 3 cover the rest.
    const std::uint64_t a = (lo + kFan - 1) / kFan;
    const std::uint64_t b = std::min(hi / kFan, upperCount);
    ScanPairs(pairs, lo, a * kFan, minimum, maximum);
    if (a < b)
        Combine(level + 1, a, b, minimum, maximum);
    ScanPairs(pairs, std::max(a, b) * kFan, hi, minimum, maximum);
}

void CTimeGraphSummary::WidenByFrames(const DSP::CPCMAnalyzer& analyzer, std::uint64_t first, std::uint64_t end,
                                      double& minimum, double& maximum) const
{
    if (first >= end)
        return;
    const std::uint64_t block = first / kFan;
    if (block != m_edgeBlock) {
        analyzer.GetData(m_edge, block * kFan, (block + 1) * kFan);
        m_edgeBlock = block;
    }
    const std::uint64_t from = first - block * kFan;
    const std::uint64_t to = std::min<std::uint64_t>(end - block * kFan, m_edge.size());
    double mn = minimum, mx = maximum;
    for (std::uint64_t i = from; i < to; ++i) {
        mn = std::min(mn, m_edge[i]);
        mx = std::max(mx, m_edge[i]);
    }
    minimum = mn;
    maximum = mx;
}

bool CTimeGraphSummary::MinMax(const DSP::CPCMAnalyzer& analyzer, std::uint64_t first, std::uint64_t end,
                               double& minimum, double& maximum) const
{
    const std::uint64_t blocks = m_levels.empty() ? 0 : m_levels[0].size() / 2;
    // First is rounded up and end down to whole blocks. Frames 100 to 999 give a = 2 and b = 15
    // when enough blocks exist, leaving frames 100 to 127 and 960 to 999 as edges.
    const std::uint64_t a = (first + kFan - 1) / kFan;
    const std::uint64_t b = std::min(end / kFan, blocks);
    if (a >= b)
        return analyzer.GetMinMax(minimum, maximum, first, end);
    minimum = m_levels[0][2 * a];
    maximum = m_levels[0][2 * a + 1];
    Combine(0, a, b, minimum, maximum);
    // A part of an edge block can widen the extremes only where the whole
    // block does: most edges are then never decoded.
    const auto mayWiden = [&](std::uint64_t block) {
        // A block not yet summarised has no pair to compare with, so it has to be decoded.
        return block >= blocks || m_levels[0][2 * block] < minimum || m_levels[0][2 * block + 1] > maximum;
    };
    if (first < a * kFan && mayWiden(a - 1))
        WidenByFrames(analyzer, first, a * kFan, minimum, maximum);
    // Past the summarised blocks the frames are read as they are.
    const std::uint64_t edgeEnd = std::min(end, (b + 1) * kFan);
    if (b * kFan < edgeEnd && mayWiden(b))
        WidenByFrames(analyzer, b * kFan, edgeEnd, minimum, maximum);
    // Takes what lies beyond the edge block. This happens when end runs past the summarised
    // blocks: with 15 blocks and end = 2000, frames 1024 to 1999 are read here.
    double lo, hi;
    if (analyzer.GetMinMax(lo, hi, edgeEnd, end))
        Widen(lo, hi, minimum, maximum);
    return true;
}

void ReduceTimeGraph(DSP::CPCMAnalyzer& analyzer, std::uint64_t d, bool swap, fast_stl::fast_vector<double>& vector,
                     CTimeGraphSummary* summary)
{
    const std::uint64_t f = analyzer.cached ? analyzer.cache.size() : analyzer.FrameCount();
    if (d == 0 || d >= f) {
        // The summary is not touched on this path; a later Update catches up from where it
        // stopped.
        TakeDecodedData(vector, analyzer, swap, false);
        return;
    }
    const std::uint64_t m = d & ~std::uint64_t(1);
    // Ranges shorter than a few blocks read the frames more cheaply than
    // the summary does.
    const bool useSummary = summary && f / (m / 2) >= 2 * CTimeGraphSummary::kFan;
    if (useSummary)
        summary->Update(analyzer);
    vector.clear();
    vector.resize(m);
    std::uint64_t first = 0;
    for (std::uint64_t j = 0; j < m / 2; ++j) {
        // Multiplying before dividing spreads the remainder over the ranges and makes the last one
        // end exactly at f. With f = 7 and d = 5, m is 4 and the ranges are [0, 3) and [3, 7).
        const std::uint64_t end = 2 * f * (j + 1) / m;
        double lo = 0, hi = 0;
        const bool any =
            useSummary ? summary->MinMax(analyzer, first, end, lo, hi) : analyzer.GetMinMax(lo, hi, first, end);
        vector[2 * j] = any ? lo : 0.0;
        vector[2 * j + 1] = any ? hi : 0.0;
        first = end;
    }
}

} // namespace Dialog::Analysis
