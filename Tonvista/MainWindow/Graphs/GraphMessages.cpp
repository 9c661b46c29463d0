// What the graph part takes of the window's messages: modifier keys and wheel
// turns before dispatch, and the notifications of its edits and up-downs.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "MainWindow/Graphs/Graph.h"
#include "platform/core/Accel.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Messages.h"
#include "ui/WindowUtility/SpinValues.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace Dialog {

namespace {

constexpr int kFreqModeAmplitudePhase = 1, kFreqModeRealImaginary = 2;
// Compared with both the value scale of the frequency graph and the frequency scale of the
// sonograph.
constexpr int kScaleLinear = 1;
// scaleOverride of the graph control: pixels mapped linearly or logarithmically.
constexpr int kOverrideLinear = 1, kOverrideLogarithmic = 2;

bool IsModifierKey(const MSG* msg)
{
    // The WM_SYSKEY messages are needed as well, since Windows reports Alt through them.
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_SYSKEYDOWN ||
                     msg->message == WM_SYSKEYUP;
    return key && (msg->wParam == VK_SHIFT || msg->wParam == VK_CONTROL || msg->wParam == VK_MENU);
}

bool Contains(CWnd* wnd, POINT screen)
{
    return wnd && wnd->GetSafeHwnd() && PtInRect(WindowUtility::GetWindowRect(wnd), screen);
}

} // namespace

// Returns the type bit of the visible graph under the point, or 0. The second graph of each pair
// is tried first and so wins where the rectangles overlap.
std::uint32_t Graph::DisplayAt(POINT screen) const
{
    for (std::uint32_t type : {kTimeGraph2, kTimeGraph, kFrequencyGraph2, kFrequencyGraph})
        if (IsGraphVisible(type) && Contains(GraphControl(type), screen))
            return type;
    if (IsGraphVisible(kSonograph) && Contains(sonograph.get(), screen))
        return kSonograph;
    return 0;
}

bool Graph::PreTranslateMessage(const MSG* msg)
{
    if (!timeGraph || !msg)
        return false;
    // A modifier can change the mouse operation, so the graph under the pointer refreshes its
    // cursor shape at once. The key is not consumed and goes on to the colour editor.
    if (IsModifierKey(msg)) {
        for (std::uint32_t type : {kTimeGraph, kTimeGraph2, kFrequencyGraph, kFrequencyGraph2})
            if (IsGraphVisible(type) && Contains(GraphControl(type), msg->pt))
                GraphControl(type)->operation.UpdateCursorShape();
    } else if (msg->message == WM_MOUSEWHEEL) {
        if (RouteMouseWheel(msg))
            return true;
    }
    return colorEditor.PreTranslateMessage(msg);
}

// True means the turn is used up; false lets the message go on to the colour editor and then to
// normal dispatch. The graph under the pointer decides, not the focus.
bool Graph::RouteMouseWheel(const MSG* msg)
{
    const std::uint32_t type = DisplayAt(msg->pt);
    if (type == 0)
        return false;
    const UINT keys = GET_KEYSTATE_WPARAM(msg->wParam);
    const short delta = GET_WHEEL_DELTA_WPARAM(msg->wParam);
    const bool ctrl = keys & MK_CONTROL, shift = keys & MK_SHIFT;
    const bool timeType = type == kTimeGraph || type == kTimeGraph2;
    // Both time graphs step the one shared maximum. Without Ctrl they fall through to the cursor
    // step at the end.
    if (timeType && ctrl) {
        StepValueSpin(timeMaxValueSpin, delta, kTimeGraph, true);
        return true;
    }
    if (type == kFrequencyGraph || type == kFrequencyGraph2) {
        const int mode = frequencyGraphSettings.Mode;
        if (!shift && mode == kFreqModeAmplitudePhase && type == kFrequencyGraph2)
            return false;
        // Without Shift, a linear or real/imaginary display uses the wheel only with Ctrl, for the
        // maximum. Shift, or another value scale, leaves the turn to the graph control itself,
        // whose result tells whether it was used.
        if (!shift && (frequencyGraphSettings.ValueScale == kScaleLinear || mode == kFreqModeRealImaginary)) {
            if (!ctrl)
                return false;
            StepValueSpin(frequencyMaxValueSpin, delta, kFrequencyGraph, true);
            return true;
        }
        return GraphControl(type)->SendMessage(WM_MOUSEWHEEL, msg->wParam, msg->lParam) != 0;
    }
    if (type == kSonograph && !shift) {
        // The frequency graph pans (zooms with Ctrl) its span about the
        // frequency under the pointer, in the sonograph's frequency scale.
        const RECT s = WindowUtility::GetWindowRect(sonograph.get());
        const RECT f = WindowUtility::GetWindowRect(frequencyGraph.get());
        // The weights are crossed, so the sonograph's top maps to the right edge of the frequency
        // graph and its bottom to the left. With top 100, bottom 300 and pointer at 150, h is 50
        // and l is 150; edges 0 and 400 then give x = 300.
        const double h = msg->pt.y - s.top, l = s.bottom - msg->pt.y;
        const double x = h + l > 0 ? (h * f.left + l * f.right) / (h + l) : f.left;
        // Rounds halves away from zero, for negative screen coordinates too; the middle height
        // keeps the point inside the graph vertically.
        const POINT at{static_cast<int>(x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5)), (f.top + f.bottom) / 2};
        const int sent = ctrl ? delta : -delta;
        // The override holds only during the SendMessage call, which returns after the turn is
        // handled, and must be put back before leaving.
        const int saved = frequencyGraph->scaleOverride;
        frequencyGraph->scaleOverride =
            sonographSettings.FrequencyScale == kScaleLinear ? kOverrideLinear : kOverrideLogarithmic;
        const LRESULT handled = frequencyGraph->SendMessage(
            WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(keys | MK_SHIFT), sent), MAKELPARAM(at.x, at.y));
        frequencyGraph->scaleOverride = saved;
        return handled != 0;
    }
    // The sonograph gets here only with Shift held. Shift alone steps the cursor, Ctrl+Shift is
    // left unhandled.
    if (type == kSonograph && ctrl)
        return false;
    return StepCursorByWheel(delta);
}

// Returns false while the sum is below a full notch, though the remainder is already stored. A
// turn in the other direction first drops that remainder, so reversing does not have to work it
// off.
bool Graph::StepCursorByWheel(short delta)
{
    // Notches are summed with what earlier turns left over, so a fine wheel
    // steps once per 120 and no queued message is taken from the window.
    if ((wheelRemainder > 0 && delta < 0) || (wheelRemainder < 0 && delta > 0))
        wheelRemainder = 0;
    // A remainder of 80 and a turn of 60 make 140: one step is taken and 20 is kept.
    const int sum = wheelRemainder + delta;
    if (std::abs(sum) < WHEEL_DELTA) {
        wheelRemainder = sum;
        return false;
    }
    // Remainder and step count both round toward zero: -150 leaves -30 and moves the cursor by +1.
    wheelRemainder = sum % WHEEL_DELTA;
    // The window's step: playback stops, the cursor stays inside the shown range.
    dlg->StepCursor(-(sum / WHEEL_DELTA));
    return true;
}

void Graph::StepValueSpin(CSpinButtonCtrl& spin, short delta, std::uint32_t mask, bool maximum)
{
    // As the edit's up-down would: a notch up steps down, to a smaller maximum.
    int lo = 0, hi = 0;
    spin.GetRange32(lo, hi);
    // A turn below a full notch still counts as one step: 240 gives -2, 60 gives -1 and -40 gives
    // +1.
    const int steps = -delta / WHEEL_DELTA != 0 ? -delta / WHEEL_DELTA : (delta > 0 ? -1 : 1);
    // std::clamp needs ordered limits, while an up-down may have its range set upside down.
    const int pos = std::clamp(spin.GetPos32() + steps, std::min(lo, hi), std::max(lo, hi));
    if (pos == spin.GetPos32())
        return;
    spin.SetPos32(pos);
    // The last argument marks a value that comes from the up-down, as in OnSpinScroll; the edits
    // pass false in OnCommand.
    ApplyCodomainRangeEdit(mask, maximum, true);
}

bool Graph::OnCommand(UINT id, UINT code)
{
    // Edits take effect when they lose the focus, not while the user types.
    if (code != EN_KILLFOCUS)
        return false;
    switch (id) {
    case kTimeStartEdit:
    case kTimeEndEdit:
        if (IsTimeSelectable())
            ApplyTimeRangeEdits(false);
        // The notification counts as handled even when no time range can be selected and nothing
        // was applied.
        return true;
    case kFreqMinEdit:
    case kFreqMaxEdit:
        ApplyFrequencyRangeEdits(false);
        return true;
    case kTimeMaxValueEdit:
        ApplyCodomainRangeEdit(kTimeGraph, true, false);
        return true;
    case kFreqMaxValueEdit:
    case kFreqMinValueEdit:
        ApplyCodomainRangeEdit(kFrequencyGraph, id == kFreqMaxValueEdit, false);
        return true;
    case kSonographMaxValueEdit:
    case kSonographMinValueEdit:
        ApplyCodomainRangeEdit(kSonograph, id == kSonographMaxValueEdit, false);
        return true;
    default:
        return false;
    }
}

bool Graph::OnSpinScroll(UINT spinId)
{
    switch (spinId) {
    case kTimeStartSpin:
    case kTimeEndSpin:
        CommitTimeRange();
        return true;
    case kFreqMinSpin:
    case kFreqMaxSpin:
        ApplyFrequencySpins();
        return true;
    // The up-downs of the value edits carry their edit's id plus 1; the resource ids must keep
    // that pairing.
    case kTimeMaxValueEdit + 1:
        ApplyCodomainRangeEdit(kTimeGraph, true, true);
        return true;
    case kFreqMaxValueEdit + 1:
    case kFreqMinValueEdit + 1:
        ApplyCodomainRangeEdit(kFrequencyGraph, spinId == kFreqMaxValueEdit + 1, true);
        return true;
    case kSonographMaxValueEdit + 1:
        // The sonograph of stored data is analysed again: a quick series of
        // turns applies once, after the last.
        dlg->Post(kApplySonographMaxAction, kSonographSpinDelayMs);
        return true;
    case kSonographMinValueEdit + 1:
        dlg->Post(kApplySonographMinAction, kSonographSpinDelayMs);
        return true;
    default:
        return false;
    }
}

// Applies the edit that has the focus without waiting for it to lose it. False means that the
// focus is elsewhere and the caller may treat the event in its own way.
bool Graph::ApplyFocusedEdit()
{
    CWnd* focus = CWnd::GetFocus();
    const HWND h = focus ? focus->GetSafeHwnd() : nullptr;
    // A null handle must stop here: an edit without a window also yields null and would match it
    // below.
    if (!h)
        return false;
    if (h == timeStartEdit.GetSafeHwnd() || h == timeEndEdit.GetSafeHwnd()) {
        if (IsTimeSelectable())
            ApplyTimeRangeEdits(true);
        return true;
    }
    if (h == frequencyMinEdit.GetSafeHwnd() || h == frequencyMaxEdit.GetSafeHwnd()) {
        ApplyFrequencyRangeEdits(true);
        return true;
    }
    // The value edits take the same path as a loss of focus, so the choice of graph and limit
    // stays in OnCommand.
    for (CEdit* edit : {&timeMaxValueEdit, &frequencyMaxValueEdit, &frequencyMinValueEdit, &sonographMaxValueEdit,
                        &sonographMinValueEdit})
        if (h == edit->GetSafeHwnd())
            return OnCommand(edit->GetDlgCtrlID(), EN_KILLFOCUS);
    return false;
}

} // namespace Dialog
