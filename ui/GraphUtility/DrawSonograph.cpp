/*
 * Turns each spectrum into one column of coloured pixels and paints the collected columns as a
 * scrolling or fixed picture with axes. AddColumn averages the bins into rows and writes them into
 * the image at nextColumn; Draw later copies blocks of that image, so painting never touches
 * spectra. firstColumn and nextColumn hold the ring state: -1 is empty, equal values mean full,
 * otherwise columns 0 to nextColumn - 1 are filled. The axes live in a separate cached image that
 * the range setters mark invalid. An image must be installed with CreateColumnImage before columns
 * are kept.
 */
#include "ui/GraphUtility/DrawSonograph.h"

#include "ui/GraphUtility/GraphMath.h"
#include "ui/GraphUtility/Palette.h"
#include "ui/GraphUtility/Ticks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace GraphUtility {

namespace {

// A bound of a bin range: ceil already taken; below 1 gives 0, limited to count.
std::uint64_t BinBound(double x, std::uint64_t count)
{
    // Written as a negated test so that NaN also gives 0. Both comparisons come before the cast
    // because converting a negative or too large double to an integer is undefined.
    if (!(x >= 1))
        return 0;
    if (x >= static_cast<double>(count))
        return count;
    return static_cast<std::uint64_t>(x);
}

// ceil, or x + 1 when x is whole: an exclusive bound that includes x.
double InclusiveCeil(double x)
{
    // For example 3.2 gives 4 and 3 also gives 4, so index 3 lies below the bound in both cases.
    const double c = std::ceil(x);
    return c == x ? x + 1 : c;
}

// Sum of ln max(|x|, 1e-16) over [from, to) without one logarithm per value:
// the binary exponents are added exactly and the mantissas (in [1, 2))
// multiplied, with one logarithm at the end.
// ln m for m in [1, 2): m is brought into [sqrt(1/2), sqrt(2)) and
// ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172, by its series; the
// terms left out are below 1e-17. (The library's logarithm was the larger
// part of the cost of a column.)
double LogOfMantissa(double m)
{
    constexpr double kLn2 = 0.69314718055994530942;
    double base = 0;
    // For m = 1.5: m becomes 0.75, s = -0.25 / 1.75 = -0.142857, 2 * s * series = -0.287682, and
    // adding ln 2 gives 0.405465 = ln 1.5.
    if (m > 1.4142135623730951) {
        m *= 0.5;
        base = kLn2;
    }
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    // Horner's scheme in s squared, from the 1/23 term down to the 1/1 term; the factor 2 * s is
    // applied at the end.
    double series = 1.0 / 23;
    for (int k = 21; k >= 1; k -= 2)
        series = series * s2 + 1.0 / k;
    return base + 2 * s * series;
}

// For 6 and 0.5 the exponents 2 and -1 add up to 1 and the mantissas 1.5 and 1 multiply to 1.5, so
// the result is ln 1.5 + ln 2 = ln 3. An empty range gives 0.
double SumOfLogs(const double* v, std::uint64_t from, std::uint64_t to)
{
    constexpr double kLn2 = 0.69314718055994530942;
    constexpr std::uint64_t kMantissa = 0x000FFFFFFFFFFFFFull, kOne = 0x3FF0000000000000ull;
    // Four independent products keep the multiplier busy; each stays below
    // 2^128 between normalisations.
    double m[4] = {1.0, 1.0, 1.0, 1.0};
    std::int64_t exponent = 0;
    double special = 0; // infinities and NaN keep their own logarithm
    // Moves the binary exponent of x into the shared counter and leaves x in [1, 2), without
    // rounding. Works only for positive normal numbers, which products of mantissas are.
    auto normalise = [&](double& x) {
        std::uint64_t u;
        std::memcpy(&u, &x, sizeof u);
        exponent += static_cast<std::int64_t>((u >> 52) & 0x7FF) - 1023;
        u = (u & kMantissa) | kOne;
        std::memcpy(&x, &u, sizeof u);
    };
    auto take = [&](double value, double& acc) {
        // The argument order matters: std::max returns its first argument when the comparison with
        // NaN is false. The floor also keeps zeros and subnormals away from the exponent split
        // below, which assumes a normal number.
        const double x = std::max(std::fabs(value), 1e-16); // NaN stays NaN
        std::uint64_t u;
        std::memcpy(&u, &x, sizeof u);
        const std::uint64_t e = (u >> 52) & 0x7FF;
        if (e == 0x7FF) {
            special += std::log(x);
            return;
        }
        exponent += static_cast<std::int64_t>(e) - 1023;
        u = (u & kMantissa) | kOne;
        double f;
        std::memcpy(&f, &u, sizeof f);
        acc *= f;
    };
    std::uint64_t i = from;
    while (i + 4 <= to) {
        // At most 128 factors go into each product before it is normalised, so the products cannot
        // overflow. The outer condition leaves at least one group of four, so every pass advances.
        const std::uint64_t block = std::min<std::uint64_t>(to, i + 4 * 128);
        for (; i + 4 <= block; i += 4) {
            take(v[i], m[0]);
            take(v[i + 1], m[1]);
            take(v[i + 2], m[2]);
            take(v[i + 3], m[3]);
        }
        for (double& x : m)
            normalise(x);
    }
    // Up to three values left over go into the first product, which was just normalised and has
    // ample room for them.
    for (; i < to; ++i)
        take(v[i], m[0]);
    double product = m[0] * m[1];
    normalise(product);
    double rest = m[2] * m[3];
    normalise(rest);
    // Both factors are in [1, 2), so their product may reach almost 4 and needs one more
    // normalisation before LogOfMantissa, which expects less than 2.
    product *= rest;
    normalise(product);
    return LogOfMantissa(product) + static_cast<double>(exponent) * kLn2 + special;
}

// COLORREF keeps red in the low byte, while a 32-bit DIB pixel keeps blue there: 0x0000FF (red)
// becomes 0xFF0000. The top byte is cleared.
std::uint32_t SwapRedBlue(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

} // namespace

CDrawSonograph::CDrawSonograph()
{
    majorGridPen.CreatePen(PS_DOT, 1, 0xF0F0F0);
    minorGridPen.CreatePen(PS_DOT, 1, 0x808080);
    labelFont.CreatePointFont(80, L"Arial");
    // Starts as an empty region so that Draw can reshape it with SetRectRgn on each paint instead
    // of creating a new one.
    clipRegion.CreateRectRgn(0, 0, 0, 0);
}

CDrawSonograph::~CDrawSonograph() = default;

void CDrawSonograph::ClearColumns()
{
    firstColumn = -1;
    nextColumn = 0;
    // White is also what a following view shows for columns not yet written, because DrawColumns
    // may copy them from the end of the ring.
    if (columnImage.dc)
        columnImage.dc->FillSolidRect(RECT{0, 0, columnImage.size.cx, columnImage.size.cy}, 0xFFFFFF);
}

bool CDrawSonograph::CreateColumnImage(int width, int height)
{
    // Built in a local object and swapped in only on success. ClearColumns must follow the swap,
    // so that it whitens the new image and the old ring positions don't index into a different
    // width.
    WindowUtility::CScreenShot image;
    if (!image.Create(nullptr, SIZE{width, height}, true))
        return false;
    columnImage.Swap(image);
    ClearColumns();
    return true;
}

// Reduces the spectrum to R row values, filling rows that contain no bin by interpolation, then
// colours them and advances the ring. The freqStored range decides which bins count; the visible
// range plays no part, so zooming inside it needs no new data.
void CDrawSonograph::AddColumn(const fast_stl::fast_vector<double>& spectrum)
{
    const std::size_t n = spectrum.size();
    const int W = columnImage.size.cx, H = columnImage.size.cy;
    // No image, or nothing to reduce: nothing is written.
    if (!columnImage.bits || W <= 0 || H <= 0 || n < 2 || nextColumn < 0 || nextColumn >= W)
        return;
    // Rows beyond the image height are never written.
    const std::uint32_t R = std::min<std::uint32_t>(rowCount, static_cast<std::uint32_t>(H));
    if (R == 0)
        return;

    const COLORREF* table = GetPalette(palette);
    // An empty or inverted colour range, or a logarithmic one that starts at
    // or below 0, has no usable map: every row takes entry 0 instead of NaN.
    const bool usable = colorHi > colorLo && (colorScale != 0 || colorLo > 0);
    ColorMap map;
    map.palette = table;
    // With this scale and offset colorLo lands on 0 and colorHi on 255, as value * scale + offset.
    map.scale = usable ? 255 / (colorHi - colorLo) : 0.0;
    map.offset = usable ? -colorLo * map.scale : 0.0;
    const bool logValues = colorScale == 0 && usable;
    // a and b bend the logarithm so that L(colorLo) = colorLo and L(colorHi) = colorHi, which lets
    // the same linear colour map serve both scales. With 1e-4 to 0.1, the value 0.00316 becomes
    // about 0.05, the middle of the palette.
    const double a = logValues ? (colorHi - colorLo) / std::log(colorHi / colorLo) : 1.0;
    const double b = logValues ? colorLo - a * std::log(std::fabs(colorLo)) : 0.0;
    auto L = [&](double v) { return logValues ? a * SafeLog(v) + b : v; };

    const VisibleSampleRange r =
        GetVisibleSampleRange(spectrum.data(), n, freqDataLo, freqDataHi, freqStoredLo, freqStoredHi);
    const double* bins = spectrum.data() + r.first;
    const std::uint64_t count = r.count;
    // Width of the stored range measured in bin spacings, including the partial spacings before
    // the first bin and after the last one.
    const double span = static_cast<double>(count) - 1 + r.startFrac + r.endFrac;
    const double storedSpan = freqStoredHi - freqStoredLo;
    const double k = storedSpan != 0 ? span / storedSpan : 0.0;
    // Position of a frequency in bins relative to the first bin of the range: freqStoredLo gives
    // -startFrac and freqStoredHi gives count - 1 + endFrac.
    auto q = [&](double f) { return (f - freqStoredLo) * k - r.startFrac; };
    // Needs to > from. On a logarithmic scale this averages the logarithms, giving the level of
    // the geometric mean; otherwise it is the arithmetic mean.
    auto meanL = [&](std::uint64_t from, std::uint64_t to) {
        double sum = 0;
        if (logValues)
            return a * (SumOfLogs(bins, from, to) / static_cast<double>(to - from)) + b;
        for (std::uint64_t i = from; i < to; ++i)
            sum += bins[i];
        return sum / static_cast<double>(to - from);
    };

    // Scratch space kept between calls and only ever enlarged. Old contents don't matter, since
    // rows 0 to R - 1 are all rewritten below.
    static thread_local std::vector<double> rows;
    if (rows.size() < R)
        rows.resize(R);
    const bool logRows = freqKind == 0;
    // Frequency ratio of one row, so that R multiplications lead from freqStoredLo to
    // freqStoredHi.
    const double rho = logRows ? std::exp(std::log(freqStoredHi / freqStoredLo) / R) : 1.0;
    double edge = freqStoredLo;
    // For logarithmic rows the result depends on edge and not on j, so the loop must multiply edge
    // by rho before asking for the next position.
    auto edgePos = [&](std::uint32_t j) {
        if (logRows)
            return q(edge);
        return j * span / R - r.startFrac;
    };

    // The last row that got a real value. It begins as an imaginary row -1 carrying the value at
    // the lower end of the range, so rows below the first bin are interpolated too.
    int anchorRow = -1;
    double anchorValue = L(r.firstValue);
    double p = edgePos(0);
    for (std::uint32_t j = 0; j + 1 < R; ++j) {
        if (logRows)
            edge *= rho;
        const double pNext = edgePos(j + 1);
        // Each row takes the bins in [p, pNext); a bin exactly on an edge belongs to the row above
        // it.
        const std::uint64_t from = BinBound(std::ceil(p), count), to = BinBound(std::ceil(pNext), count);
        if (to > from) {
            const double V = meanL(from, to);
            // Spreads the change evenly over the skipped rows: with anchor row 0 at 2 and row 4 at
            // 10, rows 1 to 4 become 4, 6, 8 and 10.
            for (int o = anchorRow + 1; o <= static_cast<int>(j); ++o)
                rows[o] = anchorValue + (o - anchorRow) * (V - anchorValue) / (static_cast<int>(j) - anchorRow);
            anchorRow = static_cast<int>(j);
            anchorValue = V;
            p = pNext;
        }
    }
    {
        const std::uint64_t from = BinBound(std::ceil(p), count);
        // The last row is handled apart so that its upper edge is inclusive; a bin exactly at
        // freqStoredHi would otherwise be dropped. Without a bin it takes the value at the upper
        // end. The loop stops at row R - 2, so last - anchorRow is at least 1.
        const std::uint64_t to = BinBound(InclusiveCeil(q(freqStoredHi)), count);
        const double T = to > from ? meanL(from, to) : L(r.lastValue);
        const int last = static_cast<int>(R) - 1;
        for (int o = anchorRow + 1; o <= last; ++o)
            rows[o] = anchorValue + (o - anchorRow) * (T - anchorValue) / (last - anchorRow);
    }

    auto* pixels = static_cast<std::uint32_t*>(columnImage.bits);
    // Row 0, the lowest frequency, goes to image line H - 1; DrawColumns relies on this order when
    // it computes its source line.
    for (std::uint32_t o = 0; o < R; ++o)
        pixels[static_cast<std::size_t>(H - 1 - o) * W + nextColumn] = SwapRedBlue(map.Map(rows[o]));

    // With W = 3 the pair (first, next) runs (0, 1), (0, 2), (0, 0) and then (1, 1): once full,
    // each new column replaces the oldest and both indices move together.
    if (firstColumn < 0) {
        firstColumn = 0;
        nextColumn = 1 % W; // a one-column ring is full at once
    } else if (firstColumn == nextColumn) {
        firstColumn = nextColumn = (firstColumn + 1) % W;
    } else {
        nextColumn = (nextColumn + 1) % W;
    }
}

void CDrawSonograph::SetFreqDataRange(double, double hi, bool force)
{
    // The lower argument is ignored: the range always has 0 as one end, so hi = 10 gives 0 to 10
    // and hi = -5 gives -5 to 0.
    const double lo = std::min(0.0, hi), h = std::max(0.0, hi);
    if (StoreRange(lo, h, freqDataLo, freqDataHi, force))
        axisBuffer.valid = false;
    // The ranges are nested, visible within stored within data, so a change of an outer one runs
    // the inner ones through their setters again.
    SetFreqStoredRange(freqStoredLo, freqStoredHi, force);
}

void CDrawSonograph::SetFreqStoredRange(double lo, double hi, bool force)
{
    OrderAndLimit(lo, hi, freqDataLo, freqDataHi);
    if (StoreRange(lo, hi, freqStoredLo, freqStoredHi, force))
        axisBuffer.valid = false;
    SetFreqRange(freqLo, freqHi, force);
}

void CDrawSonograph::SetFreqRange(double lo, double hi, bool force)
{
    OrderAndLimit(lo, hi, freqStoredLo, freqStoredHi);
    if (StoreRange(lo, hi, freqLo, freqHi, force))
        axisBuffer.valid = false;
}

void CDrawSonograph::ResetTimeRange(bool force)
{
    // -1 for both ends selects the view by age in GetTimeView: the range is not increasing and
    // timeHi is negative.
    if (StoreRange(-1, -1, timeLo, timeHi, force))
        axisBuffer.valid = false;
}

RECT CDrawSonograph::GetPlotRect(const RECT& rect, bool evenIfEmpty) const
{
    if (!evenIfEmpty && firstColumn < 0)
        return RECT{0, 0, 0, 0};
    const LabelMetrics& m = GetLabelMetrics();
    RECT plot = rect;
    // The margins are limited so that a rectangle smaller than the labels gives an empty plot and
    // not an inverted one.
    if (freqLabels)
        plot.left = std::min(plot.left + m.labelWidth, plot.right);
    if (timeLabels)
        plot.bottom = std::max(plot.bottom - m.labelHeight, plot.top);
    return plot;
}

// Fractional row of a frequency when the stored range is split into R rows: freqStoredLo gives 0
// and freqStoredHi gives R. On logarithmic rows from 1 to 10, the square root of 10 gives R / 2.
double CDrawSonograph::RowPosition(std::uint32_t R, double f) const
{
    if (freqKind == 1)
        return R * (f - freqStoredLo) / (freqStoredHi - freqStoredLo);
    return R * std::log(std::max(std::fabs(f), 1e-16) / freqStoredLo) / std::log(freqStoredHi / freqStoredLo);
}

void CDrawSonograph::GetVisibleRows(std::uint32_t R, int& first, int& count, double* edgeLo, double* edgeHi) const
{
    R = std::max<std::uint32_t>(R, 1);
    // Equal ranges take exact ends, which avoids rounding and a division by zero when the stored
    // range is empty.
    const bool same = freqLo == freqStoredLo && freqHi == freqStoredHi;
    const double pLo = same ? 0.0 : RowPosition(R, freqLo);
    const double pHi = same ? static_cast<double>(R) : RowPosition(R, freqHi);
    const double limit = static_cast<double>(R) + 1;
    auto bound = [limit](double x) {
        if (!(x >= 1))
            return 0.0;
        return std::min(RoundHalfAway(x), limit);
    };
    // Rows touched only in part count whole, and the upper end is inclusive: positions 20.3 to 60
    // give first row 20 and 41 rows.
    const double start = bound(std::floor(pLo));
    const double end = bound(InclusiveCeil(pHi));
    const double c = end > start ? end - start : 0.0;
    // Keeps first within 0 to R - 1 and count within 1 to R - first, so callers can divide by
    // count.
    first = static_cast<int>(std::min(start, static_cast<double>(R) - 1));
    count = static_cast<int>(std::max(1.0, std::min(c, static_cast<double>(R) - first)));
    // Inverts RowPosition at the outer row edges. These may lie slightly outside freqLo to freqHi,
    // because whole rows are shown.
    if (edgeLo || edgeHi) {
        double lo, hi;
        if (freqKind == 1) {
            const double delta = (freqStoredHi - freqStoredLo) / R;
            lo = freqStoredLo + first * delta;
            hi = freqStoredLo + (first + count) * delta;
        } else {
            const double ratio = freqStoredHi / freqStoredLo;
            lo = freqStoredLo * std::pow(ratio, static_cast<double>(first) / R);
            hi = freqStoredLo * std::pow(ratio, static_cast<double>(first + count) / R);
        }
        if (edgeLo)
            *edgeLo = lo;
        if (edgeHi)
            *edgeHi = hi;
    }
}

// Returns 0 for a fixed range, 1 for a view that ends at timeHi, and 2 for ages that fall to 0 at
// the right edge. With 1 second per column, 5 pixels per column and 500 pixels the span is 100, so
// mode 1 with timeHi = 250 gives 150 to 250 and mode 2 gives lo = 100, hi = 0.
int CDrawSonograph::GetTimeView(int plotWidth, double& lo, double& hi) const
{
    if (timeLo < timeHi) {
        lo = timeLo;
        hi = timeHi;
        return 0;
    }
    const double span = secondsPerColumn / columnWidth * plotWidth;
    if (timeHi >= 0) {
        lo = timeHi - span;
        hi = timeHi;
        return 1;
    }
    lo = span;
    hi = 0;
    return 2;
}

double CDrawSonograph::TimeToPixel(const RECT& plot, double t) const
{
    double lo, hi;
    const int mode = GetTimeView(plot.right - plot.left, lo, hi);
    const double anchor = mode == 0 ? lo : hi;
    // Rounds to a whole number of columns from the anchor, which is the left end of a fixed range
    // and the right end of a following one.
    const double snapped = anchor + std::floor((t - anchor) / secondsPerColumn + 0.5) * secondsPerColumn;
    return plot.left + (snapped - lo) * (plot.right - 1 - plot.left) / (hi - lo);
}

int CDrawSonograph::ColumnsAcross(int pixels) const
{
    const int w = std::max(1, static_cast<int>(columnWidth));
    // Rounds up: 12 pixels at width 5 need 3 columns.
    return pixels > 0 ? (pixels + w - 1) / w : 0;
}

// Looks for the row count at which exactly one visible row falls on each pixel line, so that
// DrawColumns need not stretch vertically. SIZE{0, 0} means that none was found.
SIZE CDrawSonograph::GetFittingBufferSize(const RECT& rect) const
{
    const RECT plot = GetPlotRect(rect, true);
    if (IsRectEmpty(plot))
        return SIZE{0, 0};
    const int H = plot.bottom - plot.top;
    const double phi = freqKind == 1 ? (freqHi - freqLo) / (freqStoredHi - freqStoredLo)
                                     : std::log(freqHi / freqLo) / std::log(freqStoredHi / freqStoredLo);
    // GetVisibleRows usually counts one row more than the span covers, hence H - 1. For H = 100
    // and the lower half visible, a = 198 and R = 198 shows 100 rows. With the whole range
    // visible, a = 99 shows only 99 rows and the next candidate, 100, fits.
    const double a = (H - 1) / phi;
    // The negated test also rejects NaN, which a degenerate range can produce.
    if (!(a > 0) || a > 1e7)
        return SIZE{0, 0};
    const double fl = std::floor(a);
    const double g = InclusiveCeil(a);
    double candidates[4];
    int nc = 0;
    candidates[nc++] = fl;
    candidates[nc++] = g;
    if (fl >= 2)
        candidates[nc++] = fl - 1;
    candidates[nc++] = g + 1;
    for (int i = 0; i < nc; ++i) {
        if (candidates[i] < 1)
            continue;
        const auto R = static_cast<std::uint32_t>(candidates[i]);
        int s, n;
        GetVisibleRows(R, s, n);
        if (n == H)
            return SIZE{plot.right - plot.left, static_cast<LONG>(R)};
    }
    return SIZE{0, 0};
}

void CDrawSonograph::Draw(CDC* dc, const RECT& rect)
{
    if (!dc)
        return;
    const RECT plot = GetPlotRect(rect, true);
    int s, n;
    GetVisibleRows(rowCount, s, n);
    const bool anyLabels = freqLabels || timeLabels;
    const bool anyGrid = freqGrid || timeGrid;
    if (anyLabels || anyGrid) {
        if (axisBuffer.Prepare(dc, rect)) {
            ++axisRedraws;
            if (CDC* image = axisBuffer.image.dc.get())
                DrawAxisImage(*image, rect, plot, s, n);
        }
        CDC* src = axisBuffer.image.dc.get();
        // The cached image has its origin at the corner of rect, so source coordinates are shifted
        // by rect.left and rect.top.
        auto copy = [&](const RECT& r) {
            if (!IsRectEmpty(r))
                dc->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, src, r.left - rect.left, r.top - rect.top,
                           SRCCOPY);
        };
        if (anyLabels)
            copy(RECT{rect.left, plot.bottom, plot.left, rect.bottom});
        if (freqLabels)
            copy(RECT{rect.left, rect.top, plot.left, plot.bottom});
        if (timeLabels)
            copy(RECT{plot.left, plot.bottom, rect.right, rect.bottom});
        // Must precede DrawColumns: with a grid the columns are combined by XOR with this black
        // picture, which leaves their colours unchanged except along the grid lines.
        if (anyGrid)
            copy(plot);
    }
    if (!IsRectEmpty(plot)) {
        // A following view draws whole columns from the right edge, so the leftmost may stick out
        // over the frequency labels. A fixed view fills the plot exactly and needs no clipping.
        const bool following = !(timeLo < timeHi);
        if (following) {
            clipRegion.SetRectRgn(plot);
            dc->SelectClipRgn(&clipRegion);
        }
        if (!DrawColumns(*dc, plot, s, n, anyGrid)) {
            // Without columns, inverting the black plot gives a white one and keeps the grid
            // visible.
            if (anyGrid)
                dc->InvertRect(plot);
            else
                dc->FillSolidRect(plot, 0xFFFFFF);
        }
        dc->SelectClipRgn(nullptr);
    }
    DrawOverlays(*dc, plot);
}

// Returns false when there is nothing to show, and the caller then paints the empty plot.
bool CDrawSonograph::DrawColumns(CDC& dc, const RECT& plot, int s, int n, bool xorMode)
{
    const int W = columnImage.size.cx, H = columnImage.size.cy;
    if (firstColumn < 0 || !columnImage.dc || W <= 0 || H <= 0)
        return false;
    const int c = firstColumn == nextColumn ? W : nextColumn;
    if (c <= 0)
        return false;
    const DWORD rop = xorMode ? SRCINVERT : SRCCOPY;
    // Rows s to s + n - 1 occupy image lines H - s - n to H - s - 1, since row 0 is at the bottom.
    const int sy = H - s - n;
    const int plotW = plot.right - plot.left, plotH = plot.bottom - plot.top;
    CDC* src = columnImage.dc.get();
    auto blit = [&](int x, int w, int sx, int sw) {
        if (w == sw && plotH == n)
            dc.BitBlt(x, plot.top, w, plotH, src, sx, sy, rop);
        else
            dc.StretchBlt(x, plot.top, w, plotH, src, sx, sy, sw, n, rop);
    };
    if (timeLo < timeHi) {
        blit(plot.left, plotW, 0, c);
        return true;
    }
    // The newest column ends at the right edge. With W = 100, nextColumn = 3 and room for 10,
    // columns 0 to 2 are drawn rightmost and columns 97 - 4 = 93 to 99 to their left.
    const int w = std::max(1, static_cast<int>(columnWidth));
    const int u = ColumnsAcross(plotW);
    const int m = std::min(u, static_cast<int>(nextColumn));
    if (m > 0)
        blit(plot.right - m * w, m * w, nextColumn - m, m);
    // Limited to the columns from nextColumn on, so that none is shown twice.
    const int r = std::min(u - m, W - static_cast<int>(nextColumn));
    if (r >= 1)
        blit(plot.right - (m + r) * w, r * w, W - r, r);
    return true;
}

void CDrawSonograph::DrawAxisImage(CDC& dc, const RECT& rect, const RECT& plotIn, int s, int n)
{
    // The image covers rect; draw in its own coordinates.
    const int ox = rect.left, oy = rect.top;
    const RECT area{0, 0, rect.right - ox, rect.bottom - oy};
    const RECT plot{plotIn.left - ox, plotIn.top - oy, plotIn.right - ox, plotIn.bottom - oy};
    const LabelTextState text(dc, labelFont);

    // Black is the neutral value for the XOR copy in DrawColumns.
    if (freqGrid || timeGrid)
        dc.FillSolidRect(plot, 0x000000);
    const RECT corner{area.left, plot.bottom, plot.left, area.bottom};
    if (!IsRectEmpty(corner))
        dc.FillSolidRect(corner, 0xC0C0C0);

    TickPainter tp = MakeTickPainter(dc, plot, majorGridPen, minorGridPen, tickRecord);
    tp.skipNegative = true;
    const int plotH = plot.bottom - plot.top;

    if (freqLabels || freqGrid) {
        const RECT margin{area.left, area.top, plot.left, plot.bottom};
        // GetPlotRect reserves no margin when labels are off, so an empty margin also serves as
        // the switch for them.
        tp.labels = !IsRectEmpty(margin);
        tp.grid = freqGrid && !IsRectEmpty(plot);
        if (tp.labels) {
            dc.FillSolidRect(margin, 0xC0C0C0);
            dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
        }
        tp.vertical = true;
        double dLo, dHi;
        GetVisibleRows(rowCount, s, n, &dLo, &dHi);
        const double R = std::max<std::uint32_t>(rowCount, 1);
        // y(f) = (bottom - 1) - (P(f) - s) * H / n, with P linear in f or in ln f.
        const double k = plotH / static_cast<double>(n);
        tp.map.isLog = freqKind != 1;
        if (tp.map.isLog) {
            const double lnSpan = std::log(freqStoredHi / freqStoredLo);
            // The formula above, split into a factor for ln f and a constant. The linear case:
            // stored 0 to 10, R = 100, s = 20 and k = 10 give scale -100, and with bottom = 400
            // offset 599, so f = 2 lands on 399, the lowest line.
            tp.map.scale = -R * k / lnSpan;
            tp.map.offset = (plot.bottom - 1) + s * k + R * std::log(freqStoredLo) * k / lnSpan;
        } else {
            const double fSpan = freqStoredHi - freqStoredLo;
            tp.map.scale = -R * k / fSpan;
            tp.map.offset = (plot.bottom - 1) + s * k + R * freqStoredLo * k / fSpan;
        }
        // The last argument is the step in ln f that ten pixels cover.
        if (freqKind != 1 && freqUnit == 1)
            DrawNoteTicks(tp, dLo, dHi, std::log(dHi / dLo) * 10 / std::max(1, plotH));
        else if (freqKind != 1)
            DrawLogTicks(tp, dLo, dHi, 3, 15, false);
        else
            DrawLinearTicks(tp, dLo, dHi, 15, false);
    }
    if (timeLabels || timeGrid) {
        const RECT margin{plot.left, plot.bottom, area.right, area.bottom};
        tp.labels = !IsRectEmpty(margin);
        tp.grid = timeGrid && !IsRectEmpty(plot);
        tp.labelMode = 1;
        tp.unitMode = 0;
        if (tp.labels) {
            dc.FillSolidRect(margin, 0xC0C0C0);
            dc.SetTextAlign(TA_CENTER | TA_TOP);
        }
        tp.vertical = false;
        double lo, hi;
        GetTimeView(plot.right - plot.left, lo, hi);
        tp.map.isLog = false;
        // In the view by age lo is larger than hi and the scale is negative: 100 to 0 over 501
        // pixels gives -5, placing age 100 at the left and age 0 on the last pixel.
        tp.map.scale = (plot.right - 1 - plot.left) / (hi - lo);
        tp.map.offset = plot.left - lo * tp.map.scale;
        // The tick range is passed in rising order, while the map keeps the direction. A view of
        // zero length gets no ticks, as its scale is not finite or not a number.
        if (hi != lo)
            DrawLinearTicks(tp, std::min(lo, hi), std::max(lo, hi), 40, false);
    }
}

} // namespace GraphUtility
