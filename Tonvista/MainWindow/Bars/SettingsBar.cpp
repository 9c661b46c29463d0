/*
 * Shows five analysis and sonograph settings in the controls of a bar window and turns what the
 * user does there into settings modifications. A combo choice or a spin click posts a delayed
 * action, whose Apply method reads the control, wraps the number in a CSetValue and hands it to
 * the owner; an edit losing the focus, or Enter in it, skips the delay. Changes come back through
 * SetControls, which rewrites the controls whose values differ. The writing counter is raised
 * during such writes, so that the notifications they raise do not start another change. Create has
 * to succeed before the controls show or request anything.
 */
#include "MainWindow/Bars/SettingsBar.h"

#include "MainWindow/Bars/DialogBarEx.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBar.h"
#include "ui/WindowUtility/Placement.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Dialog {

namespace {

// Both ends are powers of two, 2^8 and 2^16, which gives nine combo items with indexes 0 to 8.
// FFTLineToComboIndex and ApplyFFTLine both build on that 8 as an offset, so the three have to
// change together.
constexpr int kMinFFTLine = 256, kMaxFFTLine = 65536;
constexpr int kMaxOverlapPercent = 99;
constexpr int kMinWidthPerData = 1, kMaxWidthPerData = 50;

// A settings change carrying one value, written by Write.
template <void (*Write)(CSystemProfile&, int)>
class CSetValue : public COptionDlg::IModifySystemProfile {
public:
    explicit CSetValue(int value) : value(value) {}
    // Write is a template argument, so each setting gets its own type while the object itself
    // carries just the number.
    void Modify(CSystemProfile& p) override { Write(p, value); }

private:
    int value;
};

// The capture section's copies always follow the analysis values.
void WriteFFTLine(CSystemProfile& p, int lines)
{
    // The setter runs before Normalize in each section, so that Normalize sees the new count.
    // Capture and Analysis are separate copies and each needs both calls.
    p.Capture.SetFFTLine(lines);
    p.Capture.Normalize();
    p.Analysis.SetFFTLine(lines);
    p.Analysis.Normalize();
}

void WriteOverlapRatio(CSystemProfile& p, int percent)
{
    // The bar works in whole percent and the settings in a ratio, so 75 is stored as 0.75.
    // OverlapRatioToPercent is the way back.
    p.Capture.SetOverlapRatio(percent * 0.01);
    p.Capture.Normalize();
    p.Analysis.SetOverlapRatio(percent * 0.01);
    p.Analysis.Normalize();
}

void WriteWidthPerData(CSystemProfile& p, int pixels)
{
    p.Sonograph.WidthPerData = pixels;
    p.Sonograph.Normalize();
}

void WriteWindowFunction(CSystemProfile& p, int function)
{
    p.Analysis.SetWindowFunction(function);
    p.Analysis.Normalize();
}

void WriteStereoOperation(CSystemProfile& p, int operation)
{
    p.Analysis.StereoOperation = operation;
    p.Analysis.Normalize();
}

using CSetFFTLine = CSetValue<&WriteFFTLine>;
using CSetOverlapRatio = CSetValue<&WriteOverlapRatio>;
using CSetWidthPerData = CSetValue<&WriteWidthPerData>;
using CSetWindowFunction = CSetValue<&WriteWindowFunction>;
using CSetStereoOperation = CSetValue<&WriteStereoOperation>;

// Create walks this list to fill the controls for the first time. An action left out here would
// keep its control at the template's state until SetControls sees that value change.
constexpr CSettingsBar::Action kActions[] = {
    CSettingsBar::Action::FFTLine,
    CSettingsBar::Action::OverlapRatio,
    CSettingsBar::Action::SonographWidthPerData,
    CSettingsBar::Action::WindowFunction,
    CSettingsBar::Action::StereoOperation,
};

// Used both to show the width and to compare it in ApplyEditNow. A setting of 80 is shown as 50
// and also compares equal to 50, so leaving the edit untouched does not overwrite the 80.
int WidthPerDataPosition(int width) { return std::clamp(width, kMinWidthPerData, kMaxWidthPerData); }

// Counts a scope of writes to the bar's own controls.
class WritingScope {
public:
    // A count rather than a flag, so that a scope opened inside another does not end the outer one
    // early. The reference needs a counter that outlives the scope.
    explicit WritingScope(int& count) : count(count) { ++count; }
    ~WritingScope() { --count; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    int& count;
};

} // namespace

CSettingsBar::CSettingsBar(ISettingsBarOwner* owner) : owner(owner) {}

CSettingsBar::~CSettingsBar() = default;

// Clamps first, then rounds up to a power of two and takes its exponent less 8. For example 1000
// becomes 1024, which is 2^10, so the index is 2; 100 is raised to 256 and gives index 0.
int CSettingsBar::FFTLineToComboIndex(int lines)
{
    const int clamped = std::clamp(lines, kMinFFTLine, kMaxFFTLine);
    const auto power = std::bit_ceil(static_cast<unsigned>(clamped));
    return std::countr_zero(power) - 8;
}

int CSettingsBar::OverlapRatioToPercent(double ratio)
{
    if (!(ratio > 0)) // NaN as well
        return 0;
    // Answered before the rounding below, so a huge or infinite ratio does not reach the
    // conversion to int.
    if (ratio >= 1)
        return kMaxOverlapPercent;
    // Rounding can still reach 100: 0.996 rounds to 100 and is cut to 99, while 0.256 gives 26.
    return std::min(static_cast<int>(std::lround(ratio * 100)), kMaxOverlapPercent);
}

// Returns false when the bar already exists or its window cannot be made. The member is set only
// after the window was created, so a failed call leaves bar null and Create can be tried again.
bool CSettingsBar::Create(CWnd* parent, const CSystemProfile& settings)
{
    if (bar)
        return false;
    auto window = std::make_shared<CDialogBarEx>();
    if (!window->Create(parent, kTemplate, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_3D, kBarId))
        return false;
    bar = std::move(window);
    // The handler and the actions registered below capture this object's address; copying is
    // deleted in the class, so they keep pointing at the object that holds the controls.
    bar->vScrollHandler = [this](UINT code, UINT pos, CWnd* scrollBar) { OnSpinScroll(code, pos, scrollBar); };
    bar->RunInitialization();

    // These pointers are looked up, not owned. A control missing from the template leaves a null
    // pointer, which is why the code using them checks first.
    fftLine = bar->GetDlgItem(kFFTLineId);
    overlapRatio = bar->GetDlgItem(kOverlapRatioId);
    overlapRatioSpin = static_cast<CSpinButtonCtrl*>(bar->GetDlgItem(kOverlapRatioSpinId));
    widthPerData = bar->GetDlgItem(kWidthPerDataId);
    widthPerDataSpin = static_cast<CSpinButtonCtrl*>(bar->GetDlgItem(kWidthPerDataSpinId));
    windowFunction = bar->GetDlgItem(kWindowFunctionId);
    stereoOperation = bar->GetDlgItem(kStereoOperationId);
    {
        // The ranges are set before ShowValue sets positions, because an up-down control limits a
        // position to its range.
        const WritingScope scope(writing);
        if (overlapRatioSpin)
            overlapRatioSpin->SetRange32(0, kMaxOverlapPercent);
        if (widthPerDataSpin)
            widthPerDataSpin->SetRange32(kMinWidthPerData, kMaxWidthPerData);
    }
    for (Action a : kActions)
        ShowValue(a, settings);

    // Delayed execution is set up after the first values are shown, so filling the controls cannot
    // queue an action.
    bar->InitializeDelayedExecution(kDelayTimerId);
    bar->Register(static_cast<int>(Action::FFTLine), [this] { ApplyFFTLine(); });
    bar->Register(static_cast<int>(Action::OverlapRatio), [this] { ApplyOverlapRatio(); });
    bar->Register(static_cast<int>(Action::SonographWidthPerData), [this] { ApplySonographWidthPerData(); });
    bar->Register(static_cast<int>(Action::WindowFunction), [this] { ApplyWindowFunction(); });
    bar->Register(static_cast<int>(Action::StereoOperation), [this] { ApplyStereoOperation(); });
    return true;
}

// Raises the writing count for the whole call, so notifications sent while a control is being
// written are dropped by OnCommand and OnSpinScroll.
void CSettingsBar::ShowValue(Action action, const CSystemProfile& s)
{
    const WritingScope scope(writing);
    switch (action) {
    case Action::FFTLine:
        if (fftLine)
            fftLine->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(FFTLineToComboIndex(s.Analysis.FFTLine)));
        break;
    case Action::OverlapRatio:
        if (overlapRatioSpin)
            overlapRatioSpin->SetPos32(OverlapRatioToPercent(s.Analysis.OverlapRatio));
        break;
    case Action::SonographWidthPerData:
        if (widthPerDataSpin)
            widthPerDataSpin->SetPos32(WidthPerDataPosition(s.Sonograph.WidthPerData));
        break;
    case Action::WindowFunction:
        // The stored number is used directly as the item index, and ApplyWindowFunction stores the
        // index back. The order of the combo's items must therefore match the setting's numbering;
        // the stereo combo works the same way.
        if (windowFunction)
            windowFunction->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(s.Analysis.WindowFunction));
        break;
    case Action::StereoOperation:
        if (stereoOperation)
            stereoOperation->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(s.Analysis.StereoOperation));
        break;
    }
}

// Writes only the controls whose setting differs, so that a new FFT line count, for example, does
// not overwrite an overlap number the user is still typing.
void CSettingsBar::SetControls(const CSystemProfile& oldSettings, const CSystemProfile& newSettings)
{
    const auto& o = oldSettings;
    const auto& n = newSettings;
    if (o.Analysis.FFTLine != n.Analysis.FFTLine)
        ShowValue(Action::FFTLine, n);
    // Compared by order, so a NaN on either side changes nothing.
    if (o.Analysis.OverlapRatio < n.Analysis.OverlapRatio || o.Analysis.OverlapRatio > n.Analysis.OverlapRatio)
        ShowValue(Action::OverlapRatio, n);
    if (o.Sonograph.WidthPerData != n.Sonograph.WidthPerData)
        ShowValue(Action::SonographWidthPerData, n);
    if (o.Analysis.WindowFunction != n.Analysis.WindowFunction)
        ShowValue(Action::WindowFunction, n);
    if (o.Analysis.StereoOperation != n.Analysis.StereoOperation)
        ShowValue(Action::StereoOperation, n);
}

bool CSettingsBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    const HWND from = reinterpret_cast<HWND>(lParam);
    // Menu and accelerator commands carry no control handle, so the test for a null handle keeps
    // them from being taken for the bar's.
    auto is = [from](CWnd* control) { return control && from && control->GetSafeHwnd() == from; };
    // Only the bar's own controls count: the main window may use these ids too.
    const bool fromBar =
        is(fftLine) || is(overlapRatio) || is(widthPerData) || is(windowFunction) || is(stereoOperation);
    if (!fromBar)
        return false;
    // Taken but not acted on: the bar itself caused this notification, and reporting it as
    // unhandled would let the main window look at it.
    if (writing)
        return true;
    // Combo choices wait for the delay, so stepping through items with the keyboard applies just
    // the last one. Edits are applied as soon as they lose the focus. Other notifications from the
    // same controls return false.
    if (id == kFFTLineId && code == CBN_SELCHANGE)
        RequestApply(Action::FFTLine);
    else if (id == kWindowFunctionId && code == CBN_SELCHANGE)
        RequestApply(Action::WindowFunction);
    else if (id == kStereoOperationId && code == CBN_SELCHANGE)
        RequestApply(Action::StereoOperation);
    else if (id == kOverlapRatioId && code == EN_KILLFOCUS)
        ApplyEditNow(Action::OverlapRatio);
    else if (id == kWidthPerDataId && code == EN_KILLFOCUS)
        ApplyEditNow(Action::SonographWidthPerData);
    else
        return false;
    return true;
}

// Compares window handles rather than pointers, since the focus may be reported through another
// CWnd object for the same window.
bool CSettingsBar::ApplyFocusedEdit()
{
    CWnd* focus = CWnd::GetFocus();
    const HWND h = focus ? focus->GetSafeHwnd() : nullptr;
    if (!h)
        return false;
    if (overlapRatio && overlapRatio->GetSafeHwnd() == h)
        ApplyEditNow(Action::OverlapRatio);
    else if (widthPerData && widthPerData->GetSafeHwnd() == h)
        ApplyEditNow(Action::SonographWidthPerData);
    else
        return false;
    return true;
}

// Compares in the bar's own units, not in the settings' units. With a ratio of 0.256 the spin
// shows 26; if the user leaves the edit unchanged, 26 equals 26 and the ratio is not replaced by
// 0.26.
void CSettingsBar::ApplyEditNow(Action action)
{
    if (!bar)
        return;
    // A later tick would apply the same number again.
    bar->Cancel(static_cast<int>(action));
    const CSystemProfile& s = owner->GetCurrentSettings();
    if (action == Action::OverlapRatio) {
        if (overlapRatioSpin && overlapRatioSpin->GetPos32() != OverlapRatioToPercent(s.Analysis.OverlapRatio))
            ApplyOverlapRatio();
    } else if (widthPerDataSpin && widthPerDataSpin->GetPos32() != WidthPerDataPosition(s.Sonograph.WidthPerData)) {
        ApplySonographWidthPerData();
    }
    // A number out of range, an empty edit or one the settings rounded shows what is in force.
    ShowValue(action, owner->GetCurrentSettings());
}

// Requests made before Create, or while the bar has no delay timer, are dropped.
void CSettingsBar::RequestApply(Action action)
{
    if (bar && bar->GetDelayTimerId() != 0)
        bar->Post(static_cast<int>(action), kDelayMs);
}

void CSettingsBar::OnSpinScroll(UINT, UINT, CWnd* scrollBar)
{
    // A null scroll bar means the message did not come from a control, so there is no spin to
    // match.
    if (!scrollBar || writing)
        return;
    const HWND h = scrollBar->GetSafeHwnd();
    if (overlapRatioSpin && overlapRatioSpin->GetSafeHwnd() == h)
        RequestApply(Action::OverlapRatio);
    else if (widthPerDataSpin && widthPerDataSpin->GetSafeHwnd() == h)
        RequestApply(Action::SonographWidthPerData);
}

// CB_GETCURSEL answers -1 when nothing is selected, and a missing combo gives the same, so callers
// cover both cases with one test below zero.
int CSettingsBar::ComboSelection(CWnd* combo)
{
    return combo ? static_cast<int>(combo->SendMessage(CB_GETCURSEL)) : -1;
}

void CSettingsBar::ApplyFFTLine()
{
    const int selection = ComboSelection(fftLine);
    if (selection < 0)
        return;
    // Index 0 is 256 lines; anything past the last item is the largest count.
    const int lines = 1 << (std::min(selection, 8) + 8);
    // The shift undoes FFTLineToComboIndex: index 3 gives 1 << 11, or 2048 lines. Capping the
    // index at 8 keeps the result within 65536.
    CSetFFTLine change(lines);
    Apply(change);
}

// Reads the spin when the action runs, not when it was requested, so several clicks within the
// delay apply the final position once.
void CSettingsBar::ApplyOverlapRatio()
{
    if (!overlapRatioSpin)
        return;
    CSetOverlapRatio change(overlapRatioSpin->GetPos32());
    Apply(change);
}

void CSettingsBar::ApplySonographWidthPerData()
{
    if (!widthPerDataSpin)
        return;
    CSetWidthPerData change(widthPerDataSpin->GetPos32());
    Apply(change);
}

void CSettingsBar::ApplyWindowFunction()
{
    const int selection = ComboSelection(windowFunction);
    if (selection < 0)
        return;
    CSetWindowFunction change(selection);
    Apply(change);
}

void CSettingsBar::ApplyStereoOperation()
{
    const int selection = ComboSelection(stereoOperation);
    if (selection < 0)
        return;
    CSetStereoOperation change(selection);
    Apply(change);
}

// The change is a local object of the calling Apply method, so the pointer is valid only until
// ApplyModification returns. The restorer is declared first and its destructor runs after that
// call.
void CSettingsBar::Apply(COptionDlg::IModifySystemProfile& change)
{
    // Making the option sheet on first use must not leave it active.
    const WindowUtility::CActiveWindowRestorer restorer;
    owner->ApplyModification(&change);
}

} // namespace Dialog
