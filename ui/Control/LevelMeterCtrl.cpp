/*
 * Turns raw levels into scale values, lets a peak line fall behind them with time, and paints bar
 * and lines through an off-screen image. SetLevel does the work for each reading, and its result
 * reports the peak line dropping through the threshold. The threshold is kept as a scale value, so
 * a new rawThreshold counts only after UpdateThreshold has mapped it.
 */
#include "ui/Control/LevelMeterCtrl.h"

#include "ui/GraphUtility/GraphMath.h"
#include "ui/WindowUtility/ScreenShot.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Control {

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kThresholdColor = 0x000000;
constexpr COLORREF kPeakColor = 0x32CD32;
constexpr COLORREF kMaximumColor = 0x0000FF;

} // namespace

CLevelMeterCtrl::CLevelMeterCtrl()
{
    // The logarithmic scale is a straight line in log(x) that maps the floor to itself and 1 to 1.
    // With the floor at 1e-6 the slope is about 0.0724 and the offset 1, so a level of 0.001 lands
    // near 0.5.
    logSlope = (1 - logFloor) / std::log(1 / logFloor);
    logOffset = logFloor - logSlope * std::log(logFloor);
}

std::uint32_t CLevelMeterCtrl::GetTick() const
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CLevelMeterCtrl::Changed()
{
    if (GetSafeHwnd())
        InvalidateRect(nullptr, false);
}

void CLevelMeterCtrl::SetScaleMin(double bottom)
{
    if (bottom != scaleBottom) {
        scaleBottom = bottom;
        Changed();
    }
    if (scaleTop != 1.0) {
        scaleTop = 1.0;
        Changed();
    }
}

void CLevelMeterCtrl::SetLinear(bool on)
{
    if ((linear != 0) == on)
        return;
    linear = on ? 1 : 0;
    SetScaleMin(on ? 0 : logFloor);
    UpdateThreshold();
}

void CLevelMeterCtrl::SetLogFloor(double floor)
{
    if (floor == logFloor)
        return;
    // At a floor of 1 the slope would be 0/0, and at 0 the logarithm would not be finite; the two
    // limits keep away from both.
    if (!(floor <= 0.9)) // NaN too
        floor = 0.9;
    if (floor < 1e-16)
        floor = 1e-16;
    logFloor = floor;
    logSlope = (1 - floor) / std::log(1 / floor);
    logOffset = floor - logSlope * std::log(std::fabs(floor));
    SetScaleMin(linear ? 0 : floor);
    UpdateThreshold();
}

double CLevelMeterCtrl::MapLevel(double x) const
{
    if (linear)
        return x;
    return x > logFloor ? logSlope * GraphUtility::SafeLog(x) + logOffset : -1;
}

double CLevelMeterCtrl::UpdateThreshold()
{
    double t;
    if (linear)
        t = rawThreshold >= 0 ? rawThreshold : -1;
    else
        t = rawThreshold >= logFloor ? logSlope * GraphUtility::SafeLog(rawThreshold) + logOffset : -1;
    if (t != threshold) {
        threshold = t;
        Changed();
    }
    return t;
}

bool CLevelMeterCtrl::SetLevel(double x)
{
    const double v = MapLevel(x);
    if (v != level) {
        level = v;
        Changed();
    }
    if (x > rawMaximum) {
        rawMaximum = x;
        if (v != maximum) {
            maximum = v;
            Changed();
        }
    }
    const std::uint32_t now = GetTick();
    const double old = peakHold;
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFFF6 to 10 is 20 ms.
    const double dt = static_cast<std::uint32_t>(now - lastTick) * 0.001;
    lastTick = now;
    double next;
    if (v > old) {
        next = v;
        fallSpeed = 0;
    } else {
        const double a = dt * fallAcceleration;
        if (std::isfinite(a)) {
            // Constant acceleration: the line drops by its mean speed times dt, but not past the
            // level. From rest, with acceleration 1 and dt 0.5 s, it drops 0.125 and reaches speed
            // 0.5.
            const double s = fallSpeed;
            fallSpeed = std::min(1.0, s + a);
            next = old - std::min((a * 0.5 + s) * dt, old - v);
        } else {
            // An infinite acceleration gives infinity, or NaN when dt is 0; either way the line
            // drops onto the level.
            fallSpeed = 0;
            next = v;
        }
    }
    if (next != old) {
        peakHold = next;
        Changed();
    }
    // -1 marks "no threshold": a meter without one must never end a take,
    // even when a level below the logarithmic floor also maps to -1.
    if (threshold == -1)
        return false;
    // Only the crossing counts: with the threshold at 0.5, a fall from 0.52 to 0.49 gives true,
    // and the next call starts from 0.49 and gives false.
    return old > threshold && !(next > threshold);
}

void CLevelMeterCtrl::ResetLevels(bool full)
{
    const bool drawn = level != -1 || peakHold != -1 || (full && maximum != -1);
    level = peakHold = -1;
    if (full)
        maximum = rawMaximum = -1;
    if (drawn)
        Changed();
}

void CLevelMeterCtrl::OnPaint()
{
    CPaintDC paint(this);
    RECT client;
    GetClientRect(&client);
    const int W = client.right, H = client.bottom;
    if (W <= 0 || H <= 0)
        return;
    WindowUtility::CScreenShot image;
    if (!image.Create(&paint, SIZE{W, H}, false))
        return;
    CDC& dc = *image.dc;
    if (scaleBottom >= scaleTop - 1e-16) {
        dc.FillSolidRect(0, 0, W, H, kWhite);
    } else {
        // With H 200 on a 0 to 1 scale, 0.25 gives row 150, and -1 gives row 400, below the image,
        // so a missing value draws no line.
        auto row = [&](double v) {
            return GraphUtility::ToPixel(H - (v - scaleBottom) * H / (scaleTop - scaleBottom));
        };
        const int L = std::min(row(level), H);
        const int f = L >= 1 ? L : 0;
        if (L > 0)
            dc.FillSolidRect(0, 0, W, f, kWhite);
        if (f < H)
            dc.FillSolidRect(0, f, W, H - f, kGreen);
        const std::pair<double, COLORREF> lines[] = {
            {threshold, kThresholdColor}, {peakHold, kPeakColor}, {maximum, kMaximumColor}};
        for (const auto& [value, color] : lines) {
            const int r = row(value);
            if (r >= 0 && r <= H)
                dc.FillSolidRect(0, r, W, 2, color);
        }
    }
    paint.BitBlt(0, 0, W, H, &dc, 0, 0, SRCCOPY);
}

} // namespace Control
