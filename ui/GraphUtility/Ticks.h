// Tick, grid and label placement on one axis of a graph or sonograph.
#pragma once

#include "platform/ui/Gdi.h"

#include <string>
#include <vector>

namespace GraphUtility {

// pixel = offset + scale * (isLog ? ln max(|v|, 1e-16) : v)
struct TickMap {
    bool isLog = false;
    double scale = 0;
    double offset = 0;
    double Map(double v) const;
};

// One drawn tick, for callers that want to know where the ticks went.
struct TickRecord {
    int pixel;
    bool major;
    std::wstring label; // empty when the tick has no label
};

struct TickPainter {
    CDC* dc = nullptr;
    RECT plot{0, 0, 0, 0};
    CPen* majorPen = nullptr;
    CPen* minorPen = nullptr;
    bool labels = false;
    bool grid = false;
    bool vertical = false; // false: x axis (ticks along the bottom), true: y axis (along the left)
    int labelMode = 1;     // 1: every tick labelled, major on counter 0; 0: mantissa-1 ticks labelled and major
    int unitMode = 0;      // 0 plain, 1 pi, 2 dB
    TickMap map;
    int textHeight = 0; // label text height, for centring y labels on their row
    int labelWidth = 0; // margins, for the unit captions
    int labelHeight = 0;
    bool skipNegative = false;                 // the sonograph skips linear ticks below -1e-16
    std::vector<TickRecord>* record = nullptr; // when set, every tick drawn is appended
};

// Text of a tick label: dB gives exponent * 20 with "%d"; else "%g" of the
// value, "0" when its magnitude is below 1e-12.
std::wstring FormatTickLabel(double value, int unitMode, int exponent);

// One tick at pixel position t (unrounded); skipped outside the plot.
void DrawTick(TickPainter& tp, double t, bool major, const std::wstring* label);

void DrawLinearTicks(TickPainter& tp, double lo, double hi, int spacing, bool pi);
// Decade ticks; false when the decade mode fails (the caller falls back).
bool DrawDecadeTicks(TickPainter& tp, double lo, double hi, int mantissaSpacing, bool dB);
// Decade ticks, or linear ticks on the same map when the range spans no decade.
void DrawLogTicks(TickPainter& tp, double lo, double hi, int mantissaSpacing, int linearSpacing, bool dB);
// Note names; r is the range in ln units per spacing, chosen by the caller.
void DrawNoteTicks(TickPainter& tp, double lo, double hi, double r);

// Writes "(pi)" or "(dB)" in the corner of the label margin.
void DrawUnitCaption(TickPainter& tp, const std::wstring& caption);

} // namespace GraphUtility
