/*
 * Connects the sonograph engine's time and frequency scales to the cursors and the data tip drawn
 * over it. The nested classes hold a pointer back to the control and ask it for the plot rectangle
 * at each call, so a resize needs no update here. Cursors turn values into pixels, while TipTextAt
 * goes the other way, from a client point to a snapped time and a frequency. Both tip entry points
 * convert screen coordinates first and then share TipTextAt.
 */
#include "ui/Control/SonographCtrl.h"

#include "common/GenericUtility/MusicalNote.h"
#include "ui/Control/TipFormat.h"
#include "ui/GraphUtility/GraphMath.h"

#include <algorithm>
#include <cmath>

namespace Control {

RECT* CSonographCtrl::GraphCursorManager::GetPlotRect(RECT& out)
{
    out = control->ClientPlot(false);
    return &out;
}

void CSonographCtrl::GraphCursor::ValueToPixels(double start, double width, int& p0, int& p1)
{
    const RECT plot = control->ClientPlot(false);
    GraphUtility::ValueToPixel map;
    map.Set(control->freqLo, control->freqHi, plot.bottom - 1, plot.top, control->freqKind == 0);
    // Pixel rows grow downwards while frequency grows upwards, so the band's upper value gives p0,
    // the upper edge.
    p0 = GraphUtility::ToPixel(map.Map(start + width));
    p1 = GraphUtility::ToPixel(map.Map(start));
}

void CSonographCtrl::GraphCursor2::ValueToPixels(double start, double width, int& p0, int& p1)
{
    const RECT plot = control->ClientPlot(false);
    p0 = GraphUtility::ToPixel(control->TimeToPixel(plot, start));
    p1 = GraphUtility::ToPixel(control->TimeToPixel(plot, start + width));
}

RECT* CSonographCtrl::DataTip::GetToolRect(RECT& out)
{
    out = control->ClientPlot(true);
    return &out;
}

std::wstring* CSonographCtrl::DataTip::GetTipText(std::wstring& text, COLORREF&)
{
    // A copy is converted, so lastPoint stays in screen coordinates for the next call.
    POINT p = lastPoint;
    control->ScreenToClient(&p);
    text = control->TipTextAt(p);
    return &text;
}

// The base is constructed before these members, so its constructor may keep hold of them but must
// not use them yet.
CSonographCtrl::CSonographCtrl()
    : CGraphWindow(cursorManager, operation, dataTip),
      cursorManager(this), freqCursors{GraphCursor(this), GraphCursor(this)}, timeCursors{GraphCursor2(this),
                                                                                          GraphCursor2(this)},
      operation(this), dataTip(this)
{
    static constexpr COLORREF kColors[2] = {0x0000FF, 0xFF0000};
    for (int i = 0; i < 2; ++i) {
        freqCursors[i].SetColor(kColors[i]);
        freqCursors[i].vertical = false;
        freqCursors[i].lineStyle = 1;
        timeCursors[i].SetColor(kColors[i]);
        timeCursors[i].vertical = true;
        timeCursors[i].lineStyle = 1;
        cursorManager.AddCursor(&freqCursors[i]);
        cursorManager.AddCursor(&timeCursors[i]);
    }
    operation.SetOwner(this);
    dataTip.Activate(false);
}

RECT CSonographCtrl::ClientPlot(bool evenIfEmpty) const
{
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    return GetPlotRect(client, evenIfEmpty);
}

void CSonographCtrl::SetDataTipFormats(const wchar_t* plain, const wchar_t* withNote)
{
    // A std::wstring cannot be assigned from a null pointer; null is stored as an empty format,
    // which FormatTip turns into empty text.
    freqTipFormat = plain ? plain : L"";
    freqNoteTipFormat = withNote ? withNote : L"";
}

std::wstring CSonographCtrl::TipTextAt(POINT client)
{
    const RECT plot = ClientPlot(true);
    double lo, hi;
    const int mode = GetTimeView(plot.right - plot.left, lo, hi);
    // The right edge is exclusive, so the last column, right - 1, stands for hi. With left 0,
    // right 101 and a view of 0 to 10, x = 50 gives 5.
    double t = lo + (client.x - plot.left) * (hi - lo) / ((plot.right - 1) - plot.left);
    t = std::clamp(t, std::min(lo, hi), std::max(lo, hi)); // NaN from a one-pixel plot stays NaN
    const double origin = mode == 0 ? lo : hi;
    // Rounds to the nearest whole column counted from the origin, which is hi unless the mode is
    // 0. With 0.5 seconds per column, 1.3 from origin 0 gives 1.5, and 8.8 from origin 10 gives 9.
    const double snapped = origin + std::floor((t - origin) / secondsPerColumn + 0.5) * secondsPerColumn;

    GraphUtility::PixelToValue map;
    map.Set(plot.bottom - 1, plot.top, freqLo, freqHi, freqKind == 0);
    const double f = map.Map(client.y, true);
    std::wstring freqText;
    // An unusable note format falls through to the plain one, so the frequency line is not lost
    // with it.
    if (freqKind == 0 && freqUnit == 1 && IsTipFormatUsable(freqNoteTipFormat, TipArgs::ValueAndName)) {
        GenericUtility::CMusicalNote note;
        GenericUtility::FrequencyToNote(note, f, 2);
        freqText = FormatTip(freqNoteTipFormat, TipArgs::ValueAndName, f, 0, note.GetName());
    } else {
        freqText = FormatTip(freqTipFormat, TipArgs::Value, f);
    }
    return FormatTip(timeTipFormat, TipArgs::Value, snapped) + L"\r\n" + freqText;
}

std::wstring CSonographCtrl::GetDataTipTextAt(POINT screenPoint)
{
    ScreenToClient(&screenPoint);
    return TipTextAt(screenPoint);
}

bool CSonographCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // A hook that returns true has set the pointer shape, and the base must not replace it.
    if (setCursorHook && setCursorHook(wnd, hitTest, message))
        return true;
    return CGraphWindow::OnSetCursor(wnd, hitTest, message);
}

} // namespace Control
