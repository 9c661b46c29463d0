/*
 * Draws up to two sample series over a plain or value-coloured background, with linear or
 * logarithmic axes. Two cached images carry the work: the background holds colours, margins,
 * labels, grid and reference lines, and the composite is a copy of it with the series on top. The
 * setters mark as invalid just the image they affect, and Draw rebuilds what is needed, copies the
 * composite to the target and adds the overlays there. Series drawing goes through SeriesPass,
 * which maps pixels to sample ranges and values to rows.
 */
#include "ui/GraphUtility/DrawGraph.h"

#include "common/DSP/WaveFormat.h"
#include "ui/GraphUtility/Palette.h"
#include "ui/GraphUtility/Ticks.h"

#include <algorithm>
#include <cmath>

namespace GraphUtility {

CDrawGraph::CDrawGraph()
{
    seriesPen[0].CreatePen(PS_SOLID, 1, 0x000000);
    seriesPen[1].CreatePen(PS_SOLID, 1, 0xA9A9A9);
    minMaxPen[0].CreatePen(PS_SOLID, 1, 0xA0A0A0);
    minMaxPen[1].CreatePen(PS_SOLID, 1, 0xC0C0C0);
    majorGridPen.CreatePen(PS_DOT, 1, 0x808080);
    minorGridPen.CreatePen(PS_DOT, 1, 0xC0C0C0);
    // A COLORREF keeps red in its low byte, so 0x0000FF is red.
    referencePen[0].CreatePen(PS_SOLID, 2, 0x0000FF);
    referencePen[1].CreatePen(PS_DOT, 1, 0x0000FF);
    dotColor[0] = 0x000000;
    dotColor[1] = 0xA9A9A9;
    // The size is in tenths of a point, so 80 gives 8 points.
    labelFont.CreatePointFont(80, L"Arial");
    // Created empty because SetRectRgn in Draw needs an existing region to change.
    clipRegion.CreateRectRgn(0, 0, 0, 0);
}

CDrawGraph::~CDrawGraph() = default;

void CDrawGraph::GetPlotRect(RECT& plot, const RECT& client) const
{
    const LabelMetrics& m = GetLabelMetrics();
    plot = client;
    // The limits keep the plot from turning inside out when the client is smaller than the label
    // margins; it becomes empty instead.
    if (xAxis.labels)
        plot.bottom = std::max(plot.top, plot.bottom - m.labelHeight);
    if (yAxis.labels)
        plot.left = std::min(plot.left + m.labelWidth, plot.right);
}

bool CDrawGraph::IsSeriesDrawable(int i) const
{
    if (i < 0 || i > 1 || !series[i] || series[i]->empty())
        return false;
    // Series 1 is left out unless its own x range covers the whole visible axis.
    if (i == 1 && (seriesXStart[1] > xAxis.lo || xAxis.hi > seriesXEnd[1]))
        return false;
    return true;
}

void CDrawGraph::SetDataXRange(double lo, double hi, int i, bool force)
{
    if (i < 0 || i > 1)
        return;
    if (lo > hi)
        std::swap(lo, hi);
    if (StoreRange(lo, hi, seriesXStart[i], seriesXEnd[i], force))
        background.valid = false;
    // The visible range is limited by series 0's data range, so a new data range has to be applied
    // to it again.
    if (i == 0)
        SetXRange(xAxis.lo, xAxis.hi, force);
}

void CDrawGraph::SetXRange(double lo, double hi, bool force)
{
    OrderAndLimit(lo, hi, seriesXStart[0], seriesXEnd[0]);
    if (StoreRange(lo, hi, xAxis.lo, xAxis.hi, force))
        background.valid = false;
}

void CDrawGraph::SetYRange(double lo, double hi, bool force)
{
    if (lo > hi)
        std::swap(lo, hi);
    if (StoreRange(lo, hi, yAxis.lo, yAxis.hi, force))
        background.valid = false;
}

void CDrawGraph::SetColorRange(double lo, double hi, bool force)
{
    if (lo > hi)
        std::swap(lo, hi);
    if (StoreRange(lo, hi, colorLo, colorHi, force))
        background.valid = false;
}

// Stores the pointer, not the samples: the vector must outlive its use here, and a change of its
// contents needs another call to show. The background contains no samples and stays valid.
void CDrawGraph::SetSeries(int i, const fast_stl::fast_vector_ref<double>* values)
{
    if (i < 0 || i > 1)
        return;
    // Always redrawn: the same vector may hold new samples.
    series[i] = values;
    composite.valid = false;
}

// The flags combine: 1 draws the line, 2 the min-max strokes and 4 the dots.
void CDrawGraph::SetStyle(int flags)
{
    if (flags != style) {
        style = flags;
        composite.valid = false;
    }
}

namespace {

// Kind 0 selects the logarithmic scale. An override counts for one call only, because reading it
// clears overrideSet; the next map made with the same object uses the axis's own kind.
bool UseLog(const Axis& axis, KindOverride* kind)
{
    int k = axis.kind;
    if (kind && kind->overrideSet) {
        k = kind->kind;
        kind->overrideSet = false;
    }
    return k == 0;
}

} // namespace

void CDrawGraph::MakeXValueToPixel(const RECT& plot, ValueToPixel& map, KindOverride* kind) const
{
    // The high end maps to right - 1, the last column inside the plot, since the right edge is
    // excluded.
    map.Set(xAxis.lo, xAxis.hi, plot.left, plot.right - 1, UseLog(xAxis, kind));
}

void CDrawGraph::MakeYValueToPixel(const RECT& plot, ValueToPixel& map, KindOverride* kind) const
{
    // Rows count downward, so the low value goes to the bottom row and the high value to the top
    // one.
    map.Set(yAxis.lo, yAxis.hi, plot.bottom - 1, plot.top, UseLog(yAxis, kind));
}

void CDrawGraph::MakeXPixelToValue(const RECT& plot, PixelToValue& map, KindOverride* kind) const
{
    map.Set(plot.left, plot.right - 1, xAxis.lo, xAxis.hi, UseLog(xAxis, kind));
}

void CDrawGraph::MakeYPixelToValue(const RECT& plot, PixelToValue& map, KindOverride* kind) const
{
    map.Set(plot.bottom - 1, plot.top, yAxis.lo, yAxis.hi, UseLog(yAxis, kind));
}

void CDrawGraph::Draw(CDC& target, const RECT& client)
{
    RECT plot;
    GetPlotRect(plot, client);
    const bool xLin = IsLinearUsable(xAxis.kind, xAxis.lo, xAxis.hi);
    const bool xLog = IsLogUsable(xAxis.kind, xAxis.lo, xAxis.hi);
    const bool yLin = IsLinearUsable(yAxis.kind, yAxis.lo, yAxis.hi);
    const bool yLog = IsLogUsable(yAxis.kind, yAxis.lo, yAxis.hi);

    if (background.Prepare(&target, client)) {
        ++backgroundRedraws;
        // The composite starts as a copy of the background, so it would show the old one if it
        // weren't rebuilt too.
        composite.valid = false;
        if (CDC* dc = background.image.dc.get()) {
            // An empty or reversed colour range means a plain white plot, which also keeps the
            // division by the range out of DrawColorBackground.
            if (colorLo >= colorHi)
                dc->FillSolidRect(plot, 0xFFFFFF);
            else
                DrawColorBackground(*dc, plot, yLog);
            dc->FillSolidRect(RECT{client.left, plot.bottom, client.right, client.bottom}, 0xC0C0C0);
            dc->FillSolidRect(RECT{client.left, client.top, plot.left, client.bottom}, 0xC0C0C0);
            DrawLabelsAndGrid(*dc, plot, xLin, xLog, yLin, yLog);
        }
    }
    const int cx = client.right - client.left, cy = client.bottom - client.top;
    if (composite.Prepare(&target, client)) {
        ++compositeRedraws;
        if (CDC* dc = composite.image.dc.get()) {
            dc->BitBlt(0, 0, cx, cy, background.image.dc.get(), 0, 0, SRCCOPY);
            // Lines and dots can reach beyond the plot, and the clip keeps them off the label
            // margins.
            clipRegion.SetRectRgn(plot);
            dc->SelectClipRgn(&clipRegion);
            // Series 1 goes first so that series 0 lies on top of it.
            DrawSeries(*dc, 1, plot, xLin, xLog, yLin, yLog);
            DrawSeries(*dc, 0, plot, xLin, xLog, yLin, yLog);
            dc->SelectClipRgn(nullptr);
        }
    }
    target.BitBlt(0, 0, cx, cy, composite.image.dc.get(), 0, 0, SRCCOPY);
    // Drawn on the target and not in a cached image, so the overlays leave no trace in the
    // composite.
    DrawOverlays(target, plot);
}

// Colours each row by the y value it stands for. With top 0 and bottom 101, row 50 gives frac (50
// - 100) / (0 - 100) = 0.5; on a logarithmic axis from 20 to 20000 that is 20 * 1000^0.5, about
// 632.
void CDrawGraph::DrawColorBackground(CDC& dc, const RECT& plot, bool yLog)
{
    const COLORREF* table = GetPalette(palette);
    const double bottom1 = plot.bottom - 1;
    const double rows = plot.top - bottom1; // 0 for a one-row plot
    const double lo = yAxis.lo, hi = yAxis.hi;
    const double logSpan = std::log(colorHi / colorLo);
    for (int y = plot.top; y < plot.bottom; ++y) {
        const double frac = rows != 0 ? (y - bottom1) / rows : 0.0;
        const double v = yLog ? lo * std::pow(hi / lo, frac) : lo + frac * (hi - lo);
        double index;
        // Either way colorLo gives index 0 and colorHi 255. On the logarithmic scale with a range
        // of 1 to 100, the value 10 lies halfway, at 127.5.
        if (colorScale != 0)
            index = (v - colorLo) * 255 / (colorHi - colorLo);
        else
            index = 255 * (SafeLog(v) - std::log(std::fabs(colorLo))) / logSpan;
        dc.FillSolidRect(RECT{plot.left, y, plot.right, y + 1}, table[ClampColorIndex(index)]);
    }
}

void CDrawGraph::DrawLabelsAndGrid(CDC& dc, const RECT& plot, bool xLinear, bool xLog, bool yLinear, bool yLog)
{
    if (!xAxis.labels && !xAxis.grid && !yAxis.labels && !yAxis.grid)
        return;
    const LabelTextState text(dc, labelFont);
    TickPainter tp = MakeTickPainter(dc, plot, majorGridPen, minorGridPen, tickRecord);

    // Readies tp for the ticks of one axis on its value-to-pixel map.
    auto beginAxis = [&](const Axis& axis, bool vertical, UINT align) {
        if (axis.labels)
            dc.SetTextAlign(align);
        tp.labels = axis.labels;
        tp.grid = axis.grid;
        tp.vertical = vertical;
        tp.labelMode = 1;
        tp.unitMode = 0;
        ValueToPixel v;
        if (vertical)
            MakeYValueToPixel(plot, v);
        else
            MakeXValueToPixel(plot, v);
        // ValueToPixel has separate pairs for the two scales, while the painter's map has one, so
        // the pair in use is copied.
        tp.map.isLog = v.isLog;
        tp.map.scale = v.isLog ? v.logScale : v.slope;
        tp.map.offset = v.isLog ? v.logOffset : v.intercept;
    };

    if ((xAxis.labels || xAxis.grid) && (xLinear || xLog)) {
        beginAxis(xAxis, false, TA_CENTER | TA_TOP);
        if (xLinear) {
            DrawLinearTicks(tp, xAxis.lo, xAxis.hi, 40, xAxis.unit == 1);
        } else if (xAxis.unit == 3) {
            // The natural-log distance that 15 pixels cover: a width of 1000 for 20 to 20000 gives
            // 6.908 * 15 / 1000, about 0.104. The limit of 1 avoids dividing by zero in an empty
            // plot.
            const double r =
                std::log(xAxis.hi / xAxis.lo) * 15 / std::max(1L, static_cast<long>(plot.right - plot.left));
            DrawNoteTicks(tp, xAxis.lo, xAxis.hi, r);
        } else {
            DrawLogTicks(tp, xAxis.lo, xAxis.hi, 5, 40, xAxis.unit == 2);
        }
    }
    if ((yAxis.labels || yAxis.grid) && (yLinear || yLog)) {
        beginAxis(yAxis, true, TA_BOTTOM | TA_RIGHT);
        if (yLinear)
            DrawLinearTicks(tp, yAxis.lo, yAxis.hi, 15, yAxis.unit == 1);
        else
            DrawLogTicks(tp, yAxis.lo, yAxis.hi, 3, 15, yAxis.unit == 2);
    }
    for (int i = 0; i < 2; ++i) {
        if (!referenceLineOn[i])
            continue;
        ValueToPixel map;
        MakeYValueToPixel(plot, map);
        const double v = referenceLineValue[i];
        // Each reference value is drawn with both signs.
        for (double value : {v, -v}) {
            const int row = ToPixel(map.Map(value));
            // No clip region is set while the background is drawn, so this test alone keeps the
            // line inside the plot.
            if (row >= plot.top && row < plot.bottom) {
                CPen* old = dc.SelectObject(&referencePen[i]);
                dc.MoveTo(plot.left, row);
                dc.LineTo(plot.right, row);
                dc.SelectObject(old);
            }
        }
    }
}

namespace {

// The pieces of one series drawing pass.
struct SeriesPass {
    const double* v; // the visible samples, index 0 = first
    std::uint64_t count;
    // Distances, in sample steps, from the plot's left edge to the first visible sample and from
    // the last one to the right edge.
    double startFrac, endFrac;
    // The line starts at the left edge with firstValue and ends at the right edge with lastValue
    // when no sample falls there.
    double firstValue, lastValue;
    RECT plot;
    bool xLog, yLog;
    double xLo, xHi;
    double yLo, yHi;
    double yLogLo, yLogSpan;

    // L value of a sample: the value on a linear y axis, its log on a logarithmic one.
    double L(double value) const { return yLog ? SafeLog(value) : value; }
    // Pixel row of an L value.
    int Y(double l) const
    {
        // Expects a value already passed through L or MeanL; a raw sample would land on the wrong
        // row of a logarithmic axis.
        const double b1 = plot.bottom - 1;
        const double span = plot.top - b1;
        if (yLog)
            return ToPixel(b1 + (l - yLogLo) * span / yLogSpan);
        return ToPixel(b1 + (l - yLo) * span / (yHi - yLo));
    }
    // Fractional sample index at pixel position p.
    double Idx(double p) const
    {
        const double e = static_cast<double>(std::max<std::uint64_t>(count, 1));
        const double width = plot.right - plot.left;
        // The visible width in sample steps. With 5 samples and both fractions 0.5 it is 5, so the
        // middle of the plot gives -0.5 + 2.5 = 2, the middle sample.
        const double k = ((e - 1) + startFrac + endFrac);
        if (!xLog)
            return -startFrac + (p - plot.left) * k / width;
        // Samples are evenly spaced in x, not in its logarithm, so the pixel is turned into an x
        // value first and that is scaled linearly.
        const double X = xLo * std::pow(xHi / xLo, (p - plot.left) / width);
        return -startFrac + (X - xLo) * k / (xHi - xLo);
    }
    static std::uint64_t Clamp(double x, std::uint64_t count)
    {
        // Written as a negation so that NaN gives 0 as well; converting NaN, a negative or an
        // oversized double to an unsigned integer is undefined.
        if (!(x > 0))
            return 0;
        if (x >= static_cast<double>(count))
            return count;
        return static_cast<std::uint64_t>(x);
    }
    // Samples [a, b) of the pixel interval [p, q); the last interval includes idx(q).
    bool Interval(double p, double q, bool last, std::uint64_t& a, std::uint64_t& b) const
    {
        if (count == 0)
            return false;
        // Rounding both ends up makes neighbouring intervals meet without a gap or a shared
        // sample: indices 2.3 to 5.1 give samples 3, 4 and 5, and the next interval starts at 6.
        a = Clamp(std::ceil(Idx(p)), count);
        b = last ? Clamp(std::floor(Idx(q)) + 1, count) : Clamp(std::ceil(Idx(q)), count);
        // An interval beyond the last sample yields that sample instead of nothing.
        a = std::min(a, count - 1);
        return b > a;
    }
    // Needs b > a, as Interval ensures when it returns true. On a logarithmic axis the logs are
    // averaged, so 1 and 100 meet at 10; the result goes to Y without another L.
    double MeanL(std::uint64_t a, std::uint64_t b) const
    {
        double sum = 0;
        if (yLog)
            for (std::uint64_t k = a; k < b; ++k)
                sum += SafeLog(v[k]);
        else
            for (std::uint64_t k = a; k < b; ++k)
                sum += v[k];
        return sum / static_cast<double>(b - a);
    }
};

} // namespace

void CDrawGraph::DrawSeries(CDC& dc, int i, const RECT& plot, bool xLin, bool xLog, bool yLin, bool yLog)
{
    if ((!xLin && !xLog) || (!yLin && !yLog) || !IsSeriesDrawable(i) || IsRectEmpty(plot))
        return;
    const auto& data = *series[i];
    const VisibleSampleRange r =
        GetVisibleSampleRange(data.data(), data.size(), seriesXStart[i], seriesXEnd[i], xAxis.lo, xAxis.hi);

    SeriesPass s;
    s.v = data.data() + r.first;
    s.count = r.count;
    s.startFrac = r.startFrac;
    s.endFrac = r.endFrac;
    s.firstValue = r.firstValue;
    s.lastValue = r.lastValue;
    s.plot = plot;
    // Linear wins if both scales are usable.
    s.xLog = !xLin && xLog;
    s.yLog = !yLin && yLog;
    s.xLo = xAxis.lo;
    s.xHi = xAxis.hi;
    s.yLo = yAxis.lo;
    s.yHi = yAxis.hi;
    s.yLogLo = SafeLog(yAxis.lo);
    s.yLogSpan = std::log(yAxis.hi / yAxis.lo);

    CPen* oldPen = dc.SelectObject(&minMaxPen[i]);
    const int oldBk = dc.SetBkMode(TRANSPARENT);
    const int left = plot.left, right = plot.right;
    // Computed in double, so a count of zero gives -1 plus the fractions rather than wrapping
    // around; the tests for denom > 0 below cover that and a single sample without fractions.
    const double denom = (static_cast<double>(s.count) - 1) + s.startFrac + s.endFrac;

    // Min-max strokes.
    if ((style & 2) && (s.xLog || (right - left) < static_cast<long long>(s.count))) {
        for (int c = left; c < right; ++c) {
            std::uint64_t a, b;
            // A column with a single sample has no spread to show.
            if (!s.Interval(c, c + 1, false, a, b) || b - a < 2)
                continue;
            double lo, hi;
            DSP::GetMinMax(s.v + a, b - a, lo, hi);
            dc.MoveTo(c, s.Y(s.L(hi)));
            // LineTo leaves out its end point, so the extra row includes the minimum and gives a
            // flat column one pixel.
            dc.LineTo(c, s.Y(s.L(lo)) + 1);
        }
    }

    if (style & 1) {
        dc.SelectObject(&seriesPen[i]);
        // Used while there is at least one column per sample. A logarithmic x axis takes the other
        // branch, since its samples crowd together toward the right.
        if (!s.xLog && (right - left) >= static_cast<long long>(s.count)) {
            // Polyline through every visible sample.
            auto X = [&](double k) {
                return denom > 0 ? ToPixel(left + (k + s.startFrac) * ((right - 1) - left) / denom) : left;
            };
            dc.MoveTo(left, s.Y(s.L(s.firstValue)));
            for (std::uint64_t k = 0; k < s.count; ++k)
                dc.LineTo(X(static_cast<double>(k)), s.Y(s.L(s.v[k])));
            const int yl = s.Y(s.L(s.lastValue));
            dc.LineTo(right - 1, yl);
            // The stroke before stops short of its end pixel; this one-row stroke fills it in.
            dc.LineTo(right - 1, yl + 1);
        } else {
            // Column averages.
            std::uint64_t a, b;
            // Start of the span whose samples aren't drawn yet. A column without samples leaves it
            // in place, so the next interval widens until it finds one: if left + 1 has none, left
            // + 2 covers both columns.
            double pStart = left;
            if (s.Interval(left, left + 1, false, a, b)) {
                dc.MoveTo(left, s.Y(s.MeanL(a, b)));
                pStart = left + 1;
            } else {
                dc.MoveTo(left, s.Y(s.L(s.firstValue)));
            }
            for (int c = left + 1; c <= right - 2; ++c) {
                if (s.Interval(pStart, c + 1, false, a, b)) {
                    dc.LineTo(c, s.Y(s.MeanL(a, b)));
                    pStart = c + 1;
                }
            }
            // The last column is handled apart from the loop so that a sample exactly on the right
            // edge is counted.
            const double last = s.Interval(pStart, right, true, a, b) ? s.MeanL(a, b) : s.L(s.lastValue);
            const int yl = s.Y(last);
            dc.LineTo(right - 1, yl);
            dc.LineTo(right - 1, yl + 1);
        }
    }

    if (style & 4) {
        for (std::uint64_t k = 0; k < s.count; ++k) {
            int x;
            if (!s.xLog) {
                x = denom > 0 ? ToPixel(left + (k + s.startFrac) * ((right - 1) - left) / denom) : left;
            } else {
                // The sample's x value comes first, then its place on the log scale: on an axis
                // from 20 to 20000, a sample at 632 lands mid-plot.
                const double xv = denom > 0 ? s.xLo + (k + s.startFrac) * (s.xHi - s.xLo) / denom : s.xLo;
                x = ToPixel(left + (SafeLog(xv) - SafeLog(s.xLo)) * ((right - 1) - left) / std::log(s.xHi / s.xLo));
            }
            const int y = s.Y(s.L(s.v[k]));
            // A square of 3 by 3 pixels centred on the sample, drawn over the line.
            dc.FillSolidRect(RECT{x - 1, y - 1, x + 2, y + 2}, dotColor[i]);
        }
    }
    dc.SetBkMode(oldBk);
    // oldPen was taken before the first selection, so this single call undoes both pen changes and
    // leaves no member pen selected in the DC.
    dc.SelectObject(oldPen);
}

} // namespace GraphUtility
