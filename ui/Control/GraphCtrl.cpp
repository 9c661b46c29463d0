/*
 * Finds the data point under the mouse, writes its tip text, and turns shifts and zooms given in
 * pixels into new axis ranges. The nested cursor, operation and tip objects point back to the
 * control and ask it for the plot rectangle and the maps between pixels and values. For a tip,
 * TipTextAt calls FindDataPoint, which calls TryTolerance with varying tolerances, and GetTipText
 * then places a marker on the point found. ShiftRange and ZoomRange each serve both axes.
 */
#include "ui/Control/GraphCtrl.h"

#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/MusicalNote.h"
#include "common/GenericUtility/Utf8.h"
#include "ui/Control/TipFormat.h"

#include <algorithm>
#include <cmath>

using GraphUtility::KindOverride;
using GraphUtility::PixelToValue;
using GraphUtility::ValueToPixel;

namespace Control {

namespace {

constexpr double kPi = 3.14159265358979323846;
// In pixels: the first tolerance tried by FindDataPoint and the lower end of its search.
constexpr double kFirstTolerance = 0.05;
constexpr UINT kPiString = 97;

std::wstring PiSymbol()
{
    // An empty result falls back to the Greek letter, so the tip formats still name the unit.
    const std::string s = GenericUtility::LoadResourceString(kPiString);
    return s.empty() ? std::wstring(L"\u03C0") : GenericUtility::Utf8ToWide(s);
}

} // namespace

// ---- the nested parts --------------------------------------------------------

RECT* CGraphCtrl::GraphCursorManager::GetPlotRect(RECT& out)
{
    out = control->GetPlotRect(false);
    return &out;
}

void CGraphCtrl::GraphCursor::ValueToPixels(double start, double width, int& p0, int& p1)
{
    // Both ends are mapped separately, because on a logarithmic axis the same width covers a
    // different number of pixels from place to place.
    ValueToPixel map;
    control->MakeXValueToPixel(control->GetPlotRect(false), map);
    p0 = GraphUtility::ToPixel(map.Map(start));
    p1 = GraphUtility::ToPixel(map.Map(start + width));
}

bool CGraphCtrl::GraphOperation::PixelToXValue(int x, double& value)
{
    const RECT plot = control->GetPlotRect(false);
    // With nothing drawable there is no scale to read, and value is left as it was.
    if (IsRectEmpty(plot))
        return false;
    PixelToValue map;
    KindOverride kind = control->Override();
    control->MakeXPixelToValue(plot, map, &kind);
    value = map.Map(x, true);
    return true;
}

bool CGraphCtrl::GraphOperation::ShiftXRange(int dx, double dataLo, double dataHi, bool mirrored, double& lo,
                                             double& hi)
{
    return control->ShiftRange(false, dx, dataLo, dataHi, mirrored, lo, hi);
}

bool CGraphCtrl::GraphOperation::ZoomXRange(int x, bool zoomIn, double exponent, double& lo, double& hi)
{
    return control->ZoomRange(false, x, zoomIn, exponent, lo, hi);
}

bool CGraphCtrl::GraphOperation::ShiftYRange(int dy, double dataLo, double dataHi, bool mirrored, double& lo,
                                             double& hi)
{
    return control->ShiftRange(true, dy, dataLo, dataHi, mirrored, lo, hi);
}

bool CGraphCtrl::GraphOperation::ZoomYRange(int y, bool zoomIn, double exponent, double& lo, double& hi)
{
    return control->ZoomRange(true, y, zoomIn, exponent, lo, hi);
}

bool CGraphCtrl::ShiftRange(bool vertical, int delta, double dataLo, double dataHi, bool mirrored, double& lo,
                            double& hi)
{
    const GraphUtility::Axis& axis = vertical ? yAxis : xAxis;
    if (delta == 0) { // the current view, even with an empty plot
        lo = axis.lo;
        hi = axis.hi;
        return true;
    }
    const RECT plot = GetPlotRect(false);
    if (IsRectEmpty(plot))
        return false;
    ValueToPixel toPixel;
    PixelToValue toValue;
    // Both maps get the same override, so that going from value to pixel and back stays on one
    // scale.
    KindOverride k1 = Override(), k2 = Override();
    if (vertical) {
        MakeYValueToPixel(plot, toPixel, &k1);
        MakeYPixelToValue(plot, toValue, &k2);
    } else {
        MakeXValueToPixel(plot, toPixel, &k1);
        MakeXPixelToValue(plot, toValue, &k2);
    }
    // The pixels of the axis start and end. A RECT's right and bottom lie just outside it, hence
    // the - 1, and y values grow upwards: with top 10 and bottom 110, p0 is 109 and p1 is 10.
    const int p0 = vertical ? plot.bottom - 1 : plot.left, p1 = vertical ? plot.top : plot.right - 1;
    return GraphUtility::ShiftRangeByPixels(dataLo, dataHi, delta, p0, p1, toPixel, toValue, mirrored, lo, hi);
}

bool CGraphCtrl::ZoomRange(bool vertical, int pos, bool zoomIn, double exponent, double& lo, double& hi)
{
    const RECT plot = GetPlotRect(false);
    const int first = vertical ? plot.top : plot.left, end = vertical ? plot.bottom : plot.right;
    // The zoom is centred on a pixel, so that pixel has to be inside the plot; end itself is
    // already outside. On failure lo and hi are not touched.
    if (IsRectEmpty(plot) || pos < first || pos >= end)
        return false;
    PixelToValue toValue;
    KindOverride kind = Override();
    if (vertical)
        MakeYPixelToValue(plot, toValue, &kind);
    else
        MakeXPixelToValue(plot, toValue, &kind);
    const int p0 = vertical ? plot.bottom - 1 : plot.left, p1 = vertical ? plot.top : plot.right - 1;
    return GraphUtility::ZoomRangeAtPixel(pos, p0, p1, toValue, zoomIn, exponent, lo, hi);
}

RECT* CGraphCtrl::DataTip::GetToolRect(RECT& out)
{
    // Passing true gives the rectangle even without a drawable series, so a tip can still show the
    // position of the mouse.
    out = control->GetPlotRect(true);
    return &out;
}

std::wstring* CGraphCtrl::DataTip::GetTipText(std::wstring& text, COLORREF& color)
{
    POINT p = lastPoint;
    control->ScreenToClient(&p);
    Hit hit;
    text = control->TipTextAt(p, hit);
    // Hides the marker of the previous tip first, so that at most one of the two series has a
    // marker afterwards.
    control->ClearDataPoints();
    if (hit.kind == HitKind::None) {
        // The first two colours belong to the series; the third is for a tip away from any point.
        color = control->tipColors[2];
        return &text;
    }
    const int i = hit.series;
    RECT tool;
    GetToolRect(tool);
    ValueToPixel xMap, yMap;
    control->MakeXValueToPixel(tool, xMap);
    control->MakeYValueToPixel(tool, yMap);
    const std::size_t n = control->series[i]->size();
    // Samples are evenly spaced from start to end: with 0 to 10 and 5 samples, index 2 lies at 2 *
    // 10 / 4 = 5. A hit comes only from a series with more than one sample, so n - 1 is not zero.
    const double x = control->seriesXStart[i] +
                     hit.index * (control->seriesXEnd[i] - control->seriesXStart[i]) / static_cast<double>(n - 1);
    const double y = (*control->series[i])[hit.index];
    control->dataPoints[i].SetPoint(true, GraphUtility::ToPixel(xMap.Map(x)), GraphUtility::ToPixel(yMap.Map(y)));
    color = control->tipColors[i];
    return &text;
}

// ---- the control ---------------------------------------------------------------

CGraphCtrl::CGraphCtrl()
    : CGraphWindow(cursorManager, operation, dataTip),
      cursorManager(this), rangeCursors{GraphCursor(this), GraphCursor(this)}, operation(this), dataTip(this)
{
    // A COLORREF holds blue, green and red from the high byte down, so 0x0000FF is red and
    // 0xFF0000 is blue.
    static constexpr COLORREF kCursorColors[2] = {0x0000FF, 0xFF0000};
    static constexpr COLORREF kPointColors[2] = {0x0000FF, 0xB469FF};
    for (int i = 0; i < 2; ++i) {
        rangeCursors[i].SetColor(kCursorColors[i]);
        rangeCursors[i].vertical = true;
        rangeCursors[i].lineStyle = 1;
        // The manager is handed the address of a member, so the cursors share the lifetime of the
        // control.
        cursorManager.AddCursor(&rangeCursors[i]);
    }
    for (int i = 0; i < 2; ++i) {
        dataPoints[i].SetColor(kPointColors[i]);
        dataPoints[i].size = 7;
        dataPoints[i].doubleOutline = true;
        cursorManager.AddCursor(&dataPoints[i]);
    }
    operation.SetOwner(this);
    dataTip.Activate(false);
    const std::wstring pi = PiSymbol();
    // The index selects the form: plain value, multiple of pi, decibels, or note name. ValueText
    // relies on this order, and the y axis has no note form.
    xTipFormats[0] = L"%.6g";
    xTipFormats[1] = L"%.6g (%.6g" + pi + L")";
    xTipFormats[2] = L"%.6g (%.6g (dB))";
    xTipFormats[3] = L"%.6g (%s)";
    yTipFormats[0] = xTipFormats[0];
    yTipFormats[1] = xTipFormats[1];
    yTipFormats[2] = xTipFormats[2];
}

// A scaleOverride of 0 leaves the axes their own kind, 2 forces kind 0, and any other value forces
// kind 1.
KindOverride CGraphCtrl::Override() const
{
    KindOverride k;
    k.overrideSet = scaleOverride != 0;
    k.kind = scaleOverride == 2 ? 0 : 1;
    return k;
}

void CGraphCtrl::ClearDataPoints()
{
    // Points already hidden are skipped, so repeated mouse moves outside the plot do not set them
    // again.
    for (auto& p : dataPoints)
        if (p.shown)
            p.SetPoint(false, p.x, p.y);
}

void CGraphCtrl::SetXDataTipFormats(const wchar_t* plain, const wchar_t* pi, const wchar_t* dB, const wchar_t* note)
{
    // A null pointer becomes an empty format, since a wstring cannot be assigned from null.
    const wchar_t* texts[4] = {plain, pi, dB, note};
    for (int i = 0; i < 4; ++i)
        xTipFormats[i] = texts[i] ? texts[i] : L"";
}

void CGraphCtrl::SetYDataTipFormats(const wchar_t* plain, const wchar_t* pi, const wchar_t* dB)
{
    const wchar_t* texts[3] = {plain, pi, dB};
    for (int i = 0; i < 3; ++i)
        yTipFormats[i] = texts[i] ? texts[i] : L"";
}

RECT CGraphCtrl::GetPlotRect(bool evenIfEmpty)
{
    // The zero rectangle tells callers that neither series can be drawn; they test for it with
    // IsRectEmpty.
    if (!evenIfEmpty && !IsSeriesDrawable(0) && !IsSeriesDrawable(1))
        return RECT{0, 0, 0, 0};
    RECT client{0, 0, 0, 0}, plot;
    GetClientRect(&client);
    CDrawGraph::GetPlotRect(plot, client);
    return plot;
}

// ---- data-point search -----------------------------------------------------------

CGraphCtrl::HitKind CGraphCtrl::TryTolerance(double px, double py, double t, Hit& hit)
{
    // Turns the square reaching t pixels to each side of the point into a range of x and y values
    // and looks for samples inside it. The caller sets hit.kind from the result; only series and
    // index are written here.
    const RECT plot = GetPlotRect(true);
    PixelToValue xMap, yMap;
    MakeXPixelToValue(plot, xMap);
    MakeYPixelToValue(plot, yMap);
    // Pixel rows grow downwards, so the larger y pixel gives the lower value.
    const double vLo = yMap.Map(py + t, false), vHi = yMap.Map(py - t, false);
    int seriesMatched = 0, totalMatches = 0;
    bool kept = false;
    for (int i = 0; i < 2; ++i) {
        const std::size_t n = IsSeriesDrawable(i) ? series[i]->size() : 0;
        if (n <= 1)
            continue;
        const double span = seriesXEnd[i] - seriesXStart[i];
        auto index = [&](double x) { return (x - seriesXStart[i]) * static_cast<double>(n - 1) / span; };
        // Even spacing lets the x range be turned straight into an index range: indices 2.3 to 4.6
        // leave samples 3 and 4. Both ends are limited to the series before they are cast to an
        // unsigned type.
        const double first = std::max(0.0, std::ceil(index(xMap.Map(px - t, false))));
        const double last = std::min(static_cast<double>(n - 1), std::floor(index(xMap.Map(px + t, false))));
        if (!(first <= last)) // also NaN from an empty span
            continue;
        int matches = 0;
        const auto& values = *series[i];
        // Two matches already make the hit ambiguous, so the scan of a series stops there.
        for (auto k = static_cast<std::size_t>(first); k <= static_cast<std::size_t>(last) && matches < 2; ++k) {
            if (vLo <= values[k] && values[k] <= vHi) {
                // The first match is kept across both series, so series 0 wins when both have one.
                if (!kept) {
                    hit.series = i;
                    hit.index = k;
                    kept = true;
                }
                ++matches;
            }
        }
        if (matches > 0) {
            ++seriesMatched;
            totalMatches += matches;
        }
    }
    if (seriesMatched == 0)
        return HitKind::None;
    // One match in each series adds up to two and is therefore ambiguous as well.
    return totalMatches == 1 ? HitKind::Unique : HitKind::Ambiguous;
}

CGraphCtrl::Hit CGraphCtrl::FindDataPoint(POINT client)
{
    const double px = client.x, py = client.y;
    Hit hit;
    // Any hit at this tolerance is accepted, even an ambiguous one, because the search below does
    // not go any lower.
    hit.kind = TryTolerance(px, py, kFirstTolerance, hit);
    if (hit.kind != HitKind::None)
        return hit;
    hit.kind = TryTolerance(px, py, hitToleranceMax, hit);
    if (hit.kind != HitKind::Ambiguous)
        return hit;
    // Bisects for a tolerance that leaves a single point. Throughout, lo has found nothing and hi
    // has found several points, and each pass halves the gap.
    double lo = kFirstTolerance, hi = hitToleranceMax;
    // The resolution has to be positive, or points too close to separate would keep the loop
    // running. In that case the first match at the smallest ambiguous tolerance is returned.
    while (hi - lo > hitToleranceResolution) {
        const double mid = (lo + hi) / 2;
        Hit narrower;
        const HitKind k = TryTolerance(px, py, mid, narrower);
        if (k == HitKind::None) {
            lo = mid;
            continue;
        }
        hit = narrower;
        hit.kind = k;
        if (k == HitKind::Unique)
            break;
        hi = mid;
    }
    return hit;
}

// The extra form is chosen by the axis kind and unit. Formats can be replaced from outside, so one
// that does not suit its arguments is passed over and the plain form is used.
std::wstring CGraphCtrl::ValueText(double v, const GraphUtility::Axis& axis, bool isX) const
{
    const std::wstring* formats = isX ? xTipFormats : yTipFormats;
    if (axis.kind == 1 && axis.unit == 1 && IsTipFormatUsable(formats[1], TipArgs::TwoValues))
        return FormatTip(formats[1], TipArgs::TwoValues, v, v / kPi);
    // Decibels relative to 1: a value of 0.1 shows 20 * -1 = -20.
    if (axis.kind == 0 && axis.unit == 2 && IsTipFormatUsable(formats[2], TipArgs::TwoValues))
        return FormatTip(formats[2], TipArgs::TwoValues, v, 20 * std::log10(v));
    if (isX && axis.kind == 0 && axis.unit == 3 && IsTipFormatUsable(formats[3], TipArgs::ValueAndName)) {
        GenericUtility::CMusicalNote note;
        GenericUtility::FrequencyToNote(note, v, 2);
        return FormatTip(formats[3], TipArgs::ValueAndName, v, 0, note.GetName());
    }
    return FormatTip(formats[0], TipArgs::Value, v);
}

std::wstring CGraphCtrl::TipTextAt(POINT client, Hit& hit)
{
    hit = FindDataPoint(client);
    double x, y;
    // On a hit the tip gives the sample's own values and not those under the mouse, and the star
    // in front of both lines says so.
    if (hit.kind != HitKind::None) {
        const int i = hit.series;
        const std::size_t n = series[i]->size();
        x = seriesXStart[i] + hit.index * (seriesXEnd[i] - seriesXStart[i]) / static_cast<double>(n - 1);
        y = (*series[i])[hit.index];
    } else {
        const RECT plot = GetPlotRect(true);
        PixelToValue xMap, yMap;
        MakeXPixelToValue(plot, xMap);
        MakeYPixelToValue(plot, yMap);
        x = xMap.Map(client.x, true);
        y = yMap.Map(client.y, true);
    }
    const std::wstring mark = hit.kind != HitKind::None ? L"*" : L" ";
    return mark + ValueText(x, xAxis, true) + L"\r\n" + mark + ValueText(y, yAxis, false);
}

std::wstring CGraphCtrl::GetDataTipTextAt(POINT screenPoint)
{
    // Works on its own copy of the point and, unlike GetTipText, leaves the markers alone.
    ScreenToClient(&screenPoint);
    Hit hit;
    return TipTextAt(screenPoint, hit);
}

// ---- messages ----------------------------------------------------------------------

bool CGraphCtrl::PreTranslateMessage(MSG* msg)
{
    const bool handled = CGraphWindow::PreTranslateMessage(msg); // the tip sees every message first
    if (msg->message == WM_MOUSEMOVE) {
        // msg->pt is in screen coordinates, but the plot rectangle is in client coordinates.
        POINT p = msg->pt;
        ScreenToClient(&p);
        RECT client{0, 0, 0, 0}, plot;
        GetClientRect(&client);
        CDrawGraph::GetPlotRect(plot, client);
        // Moving from the plot onto the axes stays inside the window and sends no WM_MOUSELEAVE,
        // so the markers have to be cleared here too.
        if (!PtInRect(plot, p))
            ClearDataPoints();
    } else if (msg->message == WM_MOUSELEAVE) {
        ClearDataPoints();
    }
    return handled;
}

bool CGraphCtrl::OnMouseWheel(UINT flags, short delta, POINT point)
{
    return operation.OnMouseWheel(flags, delta, point);
}

} // namespace Control
