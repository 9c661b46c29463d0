/*
 * Places ticks, grid lines and labels for a value range along one axis. The linear, decade and
 * note functions each choose a spacing from the range, walk through the values, map them to pixels
 * with the painter's map and pass them to DrawTick, which clips, records and draws. DrawLogTicks
 * tries decades first and falls back to linear steps. The caller sets the map, orientation, grid
 * and label flags beforehand; the decade, log and note functions overwrite labelMode and unitMode.
 */
#include "ui/GraphUtility/Ticks.h"

#include "common/GenericUtility/MusicalNote.h"
#include "platform/ui/Window.h"
#include "ui/GraphUtility/GraphMath.h"
#include "ui/GraphUtility/GraphText.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace GraphUtility {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Step {
    double value;
    int exponent;
};

// 1e-8, 5e-8, 1e-7, ..., 5e4, 1e5
const Step* LinearSteps(int& count)
{
    static const auto table = [] {
        std::array<Step, 27> t{};
        for (int i = 0; i < 27; ++i) {
            // Two entries share each exponent: i = 0 gives 1e-8, i = 1 gives 5e-8 and i = 26 gives
            // 1e5. DrawLinearTicks relies on odd positions holding the fives.
            const int k = -8 + i / 2;
            t[i] = Step{(i % 2 ? 5.0 : 1.0) * std::pow(10.0, k), k};
        }
        return t;
    }();
    count = 27;
    return table.data();
}

double Decade(int i) { return std::pow(10.0, i - 8); } // i = 0..13: 1e-8 .. 1e5

const double kMantissaAll[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const double kMantissaFive[] = {1, 5};
const double kMantissaOne[] = {1};

SIZE CaptionSize(const std::wstring& caption)
{
    static std::mutex m;
    static std::map<std::wstring, SIZE> sizes;
    // The lock covers both the lookup and the measuring, and the size is returned by value, so no
    // caller touches the shared map outside it.
    std::lock_guard lock(m);
    auto it = sizes.find(caption);
    if (it == sizes.end())
        it = sizes.emplace(caption, TextSize(80, L"Arial", caption).size).first;
    return it->second;
}

} // namespace

double TickMap::Map(double v) const { return offset + scale * (isLog ? SafeLog(v) : v); }

std::wstring FormatTickLabel(double value, int unitMode, int exponent)
{
    // One decade of amplitude is 20 dB, so exponent 3 gives "60"; the value itself is ignored
    // here.
    if (unitMode == 2)
        return platform::ui::FormatCW("%d", exponent * 20);
    // A tick meant to be zero can carry a tiny rounding remainder, which "%g" would print in
    // exponent form.
    if (std::fabs(value) < 1e-12)
        return L"0";
    return platform::ui::FormatCW("%g", value);
}

void DrawTick(TickPainter& tp, double t, bool major, const std::wstring* label)
{
    CDC& dc = *tp.dc;
    const RECT& p = tp.plot;
    // The range is half open: a tick exactly on the right or bottom edge is dropped. The negated
    // comparison also rejects NaN before the conversion to a pixel.
    if (!tp.vertical ? !(t >= p.left && t < p.right) : !(t >= p.top && t < p.bottom))
        return;
    const int c = ToPixel(t);
    // Recording depends on neither the grid nor the label flag, so a caller can collect tick
    // positions with both switched off.
    if (tp.record)
        tp.record->push_back(TickRecord{c, major, label ? *label : std::wstring()});
    if (tp.grid && !IsRectEmpty(p)) {
        CPen* old = dc.SelectObject(major ? tp.majorPen : tp.minorPen);
        if (!tp.vertical) {
            dc.MoveTo(c, p.top);
            dc.LineTo(c, p.bottom);
        } else {
            dc.MoveTo(p.left, c);
            dc.LineTo(p.right, c);
        }
        dc.SelectObject(old);
    }
    if (tp.labels) {
        if (!tp.vertical) {
            // LineTo leaves out its end point, so the mark covers three pixels, from bottom + 2 up
            // to bottom. The y axis mark likewise covers left - 3 to left - 1.
            dc.MoveTo(c, p.bottom + 2);
            dc.LineTo(c, p.bottom - 1);
            if (label)
                dc.TextOut(c, p.bottom + 4, *label);
        } else {
            dc.MoveTo(p.left - 3, c);
            dc.LineTo(p.left, c);
            // Half the text height below the row centres the label on it when the context aligns
            // text by its bottom edge.
            if (label)
                dc.TextOut(p.left - 5, c + tp.textHeight / 2, *label);
        }
    }
}

void DrawLinearTicks(TickPainter& tp, double lo, double hi, int spacing, bool pi)
{
    const double factor = pi ? kPi : 1.0;
    // With pi set, steps are chosen in multiples of pi, so 0 to 2 pi is handled as 0 to 2; the
    // factor is put back just before mapping.
    lo /= factor;
    hi /= factor;
    const int extent = tp.vertical ? tp.plot.bottom - tp.plot.top : tp.plot.right - tp.plot.left;
    if (extent <= 0)
        return;
    // The value distance that spacing pixels cover. A range of 0 to 100 over 500 pixels with
    // spacing 40 gives 8, and the first larger step is 10, which puts ticks 50 pixels apart.
    const double d = (hi - lo) * spacing / extent;
    int count = 0;
    const Step* steps = LinearSteps(count);
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (steps[i].value > d) {
            index = i;
            break;
        }
    }
    // Nothing is drawn when even the largest step is too fine for the range, or when the range is
    // not a number.
    if (index < 0 || !(d == d))
        return;
    const double step = steps[index].value;
    // The counter advances by this amount modulo 10 and a tick is major at 0. Steps of 1 thus get
    // a major tick every tenth time, steps of 5 every second time: with step 50, majors fall on
    // multiples of 100.
    const int u = index % 2 ? 5 : 1;
    const double k0 = std::ceil(lo / step);
    // Counter kept as a double remainder: far views must not overflow an int.
    double counter = std::fmod(RoundHalfAway(k0) * u, 10.0);
    // Ticks are k * step; at most about extent / spacing + 2 of them in a view.
    for (double k = k0;; k += 1) {
        // Multiplying instead of adding up steps keeps rounding errors from growing along the
        // axis.
        const double v = k * step;
        if (v > hi)
            break;
        if (k - k0 > extent + 2.0)
            break;
        const bool major = counter == 0;
        // Advanced before the negative values are skipped, so that major ticks stay tied to
        // multiples of the step and not to the first tick drawn.
        counter = std::fmod(counter + u, 10.0);
        if (tp.skipNegative && v < -1e-16)
            continue;
        const std::wstring text = FormatTickLabel(v, 0, 0);
        DrawTick(tp, tp.map.Map(v * factor), major, &text);
    }
    if (pi && tp.labels)
        DrawUnitCaption(tp, L"(pi)");
}

bool DrawDecadeTicks(TickPainter& tp, double lo, double hi, int mantissaSpacing, bool dB)
{
    int n = 0;
    // Finds the decade that lo lies in: for lo = 30, the first larger power is 100 at i = 10, so n
    // = 9, which stands for 10. A lo below 1e-8 gives n = 0.
    for (int i = 1; i < 14; ++i) {
        if (lo < Decade(i)) {
            n = i - 1;
            break;
        }
    }
    int d = -1;
    for (int i = 13; i >= 0; --i) {
        // The comparison is strict, so hi = 1000 gives the decade of 100, while hi = 5000 gives
        // that of 1000.
        if (Decade(i) < hi) {
            d = i;
            break;
        }
    }
    if (d - n < 1)
        return false;
    const int extent = tp.vertical ? tp.plot.bottom - tp.plot.top : tp.plot.right - tp.plot.left;
    // Returning true with nothing drawn keeps DrawLogTicks from trying linear ticks on an empty
    // plot.
    if (extent <= 0)
        return true;
    const double r = std::log(hi / lo) * mantissaSpacing / extent;
    const double* mant = kMantissaAll;
    int mCount = 9;
    // The limits are the closest gaps within each set, in ln units: ln 2 from 5 to 10, and
    // ln(10/9) from 9 to 10. A set is used only while its closest gap is wider than
    // mantissaSpacing pixels.
    if (r >= 0.6931471805599453) {
        mant = kMantissaOne;
        mCount = 1;
    } else if (r >= 0.10536051565782635) {
        mant = kMantissaFive;
        mCount = 2;
    }
    tp.labelMode = 0;
    tp.unitMode = dB ? 2 : 0;
    auto tick = [&](int decade, double m) {
        const double v = m * Decade(decade);
        if (m == 1) {
            const std::wstring text = FormatTickLabel(Decade(decade), tp.unitMode, decade - 8);
            DrawTick(tp, tp.map.Map(v), true, &text);
        } else {
            DrawTick(tp, tp.map.Map(v), false, nullptr);
        }
    };
    // The first decade is walked downwards so it can stop at the first value below lo: for lo = 30
    // with all mantissas it draws 90 down to 30.
    for (int i = mCount - 1; i >= 0; --i) {
        if (mant[i] * Decade(n) < lo)
            break;
        tick(n, mant[i]);
    }
    // Decades strictly between the first and last lie wholly inside the range and need no limit
    // check.
    for (int dec = n + 1; dec < d; ++dec)
        for (int i = 0; i < mCount; ++i)
            tick(dec, mant[i]);
    for (int i = 0; i < mCount; ++i) {
        if (mant[i] * Decade(d) > hi)
            break;
        tick(d, mant[i]);
    }
    if (dB && tp.labels)
        DrawUnitCaption(tp, L"(dB)");
    return true;
}

void DrawLogTicks(TickPainter& tp, double lo, double hi, int mantissaSpacing, int linearSpacing, bool dB)
{
    if (DrawDecadeTicks(tp, lo, hi, mantissaSpacing, dB))
        return;
    // The decade attempt returned false before touching the painter's modes, so they are set here
    // for linear labels.
    tp.labelMode = 1;
    tp.unitMode = 0;
    DrawLinearTicks(tp, lo, hi, linearSpacing, false);
}

void DrawNoteTicks(TickPainter& tp, double lo, double hi, double r)
{
    using GenericUtility::CMusicalNote;
    constexpr double s = 0.69314718055994530942 / 12;
    // Members of the note set by spacing.
    static const bool all[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    static const bool cdega[12] = {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0};
    static const bool ceg[12] = {1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0};
    static const bool cg[12] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    static const bool c[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Each set is used while its closest pair of notes is wider apart than r. That pair is 2
    // semitones in the five-note set, 3 between E and G, and 5 from G up to C; beyond that only
    // the C of each octave remains.
    const bool* set = r < s ? all : r < 2 * s ? cdega : r < 3 * s ? ceg : r < 5 * s ? cg : c;
    static const bool sharp[12] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};

    CMusicalNote note, end;
    GenericUtility::FrequencyToNote(note, lo, 0);
    GenericUtility::FrequencyToNote(end, hi, 1);
    // Moves up to the first note in the set; this ends because every set contains note 0.
    while (!set[note.note])
        note.Transpose(1);
    auto before = [](const CMusicalNote& a, const CMusicalNote& b) {
        // Equal notes count as before, so the end note itself is still drawn if it belongs to the
        // set.
        return a.octave < b.octave || (a.octave == b.octave && a.note <= b.note);
    };
    tp.labelMode = 0;
    tp.unitMode = 0;
    for (int guard = 0; before(note, end) && guard < 4096; ++guard) {
        const double t = tp.map.Map(note.GetFrequency());
        if (sharp[note.note]) {
            DrawTick(tp, t, false, nullptr);
        } else {
            const std::wstring name = note.GetName();
            DrawTick(tp, t, note.note == 0, &name);
        }
        do
            note.Transpose(1);
        while (!set[note.note]);
    }
}

void DrawUnitCaption(TickPainter& tp, const std::wstring& caption)
{
    const SIZE sz = CaptionSize(caption);
    // With centred text on the x axis, the caption ends 2 pixels short of the plot's right edge.
    // With right- and bottom-aligned text on the y axis, it starts 2 pixels inside the margin and
    // 2 below the plot's top.
    if (!tp.vertical)
        tp.dc->TextOut(tp.plot.right - sz.cx / 2 - 2, tp.plot.bottom + tp.labelHeight - sz.cy - 2, caption);
    else
        tp.dc->TextOut(tp.plot.left - tp.labelWidth + 2 + sz.cx, tp.plot.top + sz.cy + 2, caption);
}

} // namespace GraphUtility
