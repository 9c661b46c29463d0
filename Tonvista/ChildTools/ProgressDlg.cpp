/*
 * Shows the progress of a long operation that runs on the same thread as the window. Start opens a
 * run, BeginStep, Progress and EndStep report each step, and Close or the destructor ends it.
 * Progress is the hub: it decides from the clock when to show the window, refresh the texts and
 * pump messages, and its false result tells the operation to stop. Cancel and quit requests merely
 * set flags, which Progress reads before and after pumping. Open windows form a chain through
 * outer, with the innermost in active.
 */
#include "ChildTools/ProgressDlg.h"

#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/KeyboardOwner.h"
#include "platform/ui/WindowPlacement.h"

#include <chrono>
#include <cmath>

namespace Dialog {

namespace {

enum : UINT { kTimesText = 100, kTimeText = 101 };

std::uint64_t SteadyTicks()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::function<void(CProgressDlg&)>& StartHook()
{
    static std::function<void(CProgressDlg&)> hook;
    return hook;
}

// Rounds to the nearest second: 1499 ms gives 1, 1500 ms gives 2.
int Seconds(std::uint64_t ms) { return static_cast<int>((ms + 500) / 1000); }

// The bars take 32-bit values while units are 64-bit; a count of 3000000000 is sent as 2147483647
// instead of wrapping to a negative number.
int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

CProgressDlg::CProgressDlg(CWnd* owner)
    : CDialog(IDD, owner), tickCount(SteadyTicks), pumpMessages(platform::ui::PumpEvents), ownerWnd(owner)
{
}

CProgressDlg::~CProgressDlg() { Close(); }

void CProgressDlg::SetStartHook(std::function<void(CProgressDlg&)> hook) { StartHook() = std::move(hook); }

bool CProgressDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

bool CProgressDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        return true;
    return CDialog::PreTranslateMessage(msg);
}

void CProgressDlg::StartWithTitle(const std::string& caption, std::int64_t count, const char* text)
{
    Start(std::string(GenericUtility::kProductName) + " - " + caption, count);
    if (text)
        SetMessage(text);
}

void CProgressDlg::Start(const std::string& title, std::int64_t count)
{
    Create(IDD, ownerWnd);
    if (GetSafeHwnd()) {
        SetWindowText(GenericUtility::Utf8ToWide(title));
        SetDlgItemText(IDC_MESSAGE, L"");
    }
    // BeginStep increments first, so the first step gets index 0.
    stepIndex = -1;
    stepCount = count;
    // Each step is worth 100 on the total bar, so three steps give a range of 300 and leave room
    // for progress within a step.
    SetBarRange(IDC_TOTAL_BAR, count * 100);
    SetBar(IDC_TOTAL_BAR, 0);
    SetBarRange(IDC_STEP_BAR, 100);
    SetBar(IDC_STEP_BAR, 0);
    if (count == 1)
        CloseUpTotalBar();
    if (GetSafeHwnd() && ownerWnd)
        CenterWindow(this, ownerWnd);
    // Disables the owner only if it is enabled now and remembers having done so. A nested window
    // with the same owner therefore does not enable it again while the outer one is still open.
    if (ownerWnd && ownerWnd->GetSafeHwnd() && ownerWnd->IsWindowEnabled()) {
        ownerWnd->EnableWindow(false);
        parentDisabled = true;
    }
    // A second Start without Close must not link the window to itself as its own outer window.
    if (!open) {
        outer = active;
        active = this;
    }
    open = true;
    cancelled = false;
    // All timers start from one reading, so the show delay and the text and pump periods count
    // from the same moment.
    startTime = stepStartTime = lastPumpTime = lastTextTime = tickCount();
    if (StartHook())
        StartHook()(*this);
}

// One step needs no total bar: the step bar and Cancel move up into its
// place and the window loses that height.
void CProgressDlg::CloseUpTotalBar()
{
    CWnd* total = GetSafeHwnd() ? GetDlgItem(IDC_TOTAL_BAR) : nullptr;
    CWnd* step = total ? GetDlgItem(IDC_STEP_BAR) : nullptr;
    // Each lookup depends on the one before, so nothing is moved unless all three controls exist.
    CWnd* cancel = step ? GetDlgItem(IDCANCEL) : nullptr;
    if (!cancel)
        return;
    RECT totalRect, stepRect;
    total->GetWindowRect(&totalRect);
    step->GetWindowRect(&stepRect);
    // The distance between the tops of the two bars. With tops at 40 and 60 it is 20: both
    // controls move up by 20 and the window becomes 20 shorter.
    const int shift = stepRect.top - totalRect.top;
    total->ShowWindow(false);
    for (CWnd* control : {step, cancel}) {
        RECT r;
        control->GetWindowRect(&r);
        POINT corner{r.left, r.top};
        ScreenToClient(&corner);
        control->MoveWindow(
            {corner.x, corner.y - shift, corner.x + r.right - r.left, corner.y - shift + r.bottom - r.top});
    }
    RECT window;
    GetWindowRect(&window);
    window.bottom -= shift;
    MoveWindow(window);
}

void CProgressDlg::SetStepCount(std::int64_t count)
{
    stepCount = count;
    SetBarRange(IDC_TOTAL_BAR, count * 100);
}

void CProgressDlg::BeginStep(std::int64_t units)
{
    if (!open)
        return;
    ++stepIndex;
    if (stepCount > 1)
        SetBar(IDC_TOTAL_BAR, stepIndex * 100);
    stepUnits = units;
    SetBarRange(IDC_STEP_BAR, units);
    SetBar(IDC_STEP_BAR, 0);
    stepStartTime = tickCount();
}

bool CProgressDlg::Progress(std::int64_t position)
{
    if (!open || cancelled)
        return false;
    const std::uint64_t now = tickCount();
    if (!shown) {
        // Until the delay has passed the call returns early without pumping, so short operations
        // run without showing a window. The comparison is strict: 1000 ms is not enough, 1001 is.
        if (now - startTime > kShowDelayMs) {
            if (GetSafeHwnd())
                ShowWindow(true);
            shown = true;
        }
        if (!shown)
            return !quitRequested;
    }
    // On the call that first shows the window this is already due, unless the texts were refreshed
    // before, so the window does not appear with stale texts.
    if (now - lastTextTime > kTextPeriodMs)
        ShowTexts(now, position);
    if (now - lastPumpTime > kPumpPeriodMs) {
        pumpMessages();
        lastPumpTime = now;
    }
    // Reached when the quit arrived during the pumping above; an earlier one has set cancelled and
    // returned at the top.
    if (quitRequested) {
        // The quit stops the operation as a cancel.
        EndStep();
        return false;
    }
    // Read again because pumping may have run OnCancel.
    return !cancelled;
}

void CProgressDlg::ShowTexts(std::uint64_t now, std::int64_t position)
{
    if (stepCount > 1) {
        // Whole steps done plus the fraction of the current one: index 1 at position 50 of 200 is
        // 1.25, shown as 125. A step of zero units adds no fraction, which avoids a division by
        // zero.
        const double steps = static_cast<double>(stepIndex) +
                             (stepUnits ? static_cast<double>(position) / static_cast<double>(stepUnits) : 0.0);
        SetBar(IDC_TOTAL_BAR, static_cast<std::int64_t>(std::round(steps * 100)));
    }
    SetBar(IDC_STEP_BAR, position);
    const std::string text = stepCount > 1 ? GenericUtility::FormatResourceString(kTimesText, Seconds(now - startTime),
                                                                                  Seconds(now - stepStartTime))
                                           : GenericUtility::FormatResourceString(kTimeText, Seconds(now - startTime));
    if (GetSafeHwnd())
        SetDlgItemText(IDC_ELAPSED, GenericUtility::Utf8ToWide(text));
    lastTextTime = now;
}

void CProgressDlg::EndStep()
{
    if (!open)
        return;
    if (stepCount > 1)
        SetBar(IDC_TOTAL_BAR, (stepIndex + 1) * 100);
    SetBar(IDC_STEP_BAR, stepUnits);
}

void CProgressDlg::SetMessage(const std::string& text)
{
    if (GetSafeHwnd())
        SetDlgItemText(IDC_MESSAGE, GenericUtility::Utf8ToWide(text));
}

void CProgressDlg::OnCancel()
{
    cancelled = true;
    // The window stays until Close; only the operation stops.
}

void CProgressDlg::Close()
{
    if (!open)
        return;
    // Cleared first, so that a repeated Close, such as the destructor's after an explicit one,
    // does nothing.
    open = false;
    if (active == this)
        active = outer;
    outer = nullptr;
    // The owner is enabled before it is activated and before this window is destroyed, since a
    // disabled window cannot take the user's input.
    if (ownerWnd && ownerWnd->GetSafeHwnd() && parentDisabled)
        ownerWnd->EnableWindow(true);
    parentDisabled = false;
    // The desktop would otherwise hand the activation to any window when
    // the active progress window goes.
    if (ownerWnd && ownerWnd->GetSafeHwnd() && GetSafeHwnd() && GetActiveWindow() == this)
        SetActiveWindow(ownerWnd);
    if (GetSafeHwnd())
        DestroyWindow();
}

void CProgressDlg::SetBar(UINT id, std::int64_t position)
{
    if (GetSafeHwnd())
        SendDlgItemMessage(id, PBM_SETPOS, static_cast<WPARAM>(ClampToInt(position)));
}

void CProgressDlg::SetBarRange(UINT id, std::int64_t range)
{
    if (GetSafeHwnd())
        SendDlgItemMessage(id, PBM_SETRANGE32, 0, ClampToInt(range));
}

} // namespace Dialog
