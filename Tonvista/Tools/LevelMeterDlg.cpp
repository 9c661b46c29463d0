/*
 * Shows the peaks of captured sound on two meters and asks the owner to stop recording when a
 * meter reports a fall through its threshold. SetLevels feeds both channels through Feed, which
 * updates the bar and the label of the maximum. While frozen is set new levels are dropped, until
 * Reset(true) clears the flag with the maximum. The owner decides about hiding, and calls
 * RefreshStatusBar after changing the scale or threshold.
 */
#include "Tools/LevelMeterDlg.h"

#include "Tools/ToolText.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Window.h"

namespace Dialog {

namespace {
constexpr UINT kLabelL = 1206, kLabelR = 1207, kMeterL = 1208, kMeterR = 1209;
constexpr UINT kLinearText = 99, kLogText = 98;
} // namespace

CLevelMeterDlg::CLevelMeterDlg(CWnd* parent, ILevelMeterDlgOwner* owner)
    : CDlgWithStatusBar(kTemplateId, parent), mainWindow(parent), owner(owner)
{
}

void CLevelMeterDlg::DoDataExchange(CDataExchange* dx)
{
    CDlgWithStatusBar::DoDataExchange(dx);
    DDX_Control(dx, kMeterL, left.meter);
    DDX_Control(dx, kMeterR, right.meter);
    DDX_Control(dx, kLabelL, left.label);
    DDX_Control(dx, kLabelR, right.label);
}

bool CLevelMeterDlg::OnInitDialog()
{
    CDlgWithStatusBar::OnInitDialog();
    left.label.SetWindowText(L"0");
    right.label.SetWindowText(L"0");
    return true;
}

void CLevelMeterDlg::SetupLayout(DialogUtility::CDialogSizeHelper* helper)
{
    RECT window, meter;
    GetWindowRect(&window);
    left.meter.GetWindowRect(&meter);
    // The same width goes into both limits, which fixes it. A window 300 high with a meter 200
    // high can shrink to a height of 100.
    const int width = window.right - window.left;
    // The meters may shrink to nothing; the width stays as opened.
    minSize = SIZE{width, (window.bottom - window.top) - (meter.bottom - meter.top)};
    maxSize = SIZE{width, -1};
    helper->SetSizeLimits(&minSize, &maxSize);
    helper->AddSize(&left.meter, DialogUtility::FactorVertical, 1);
    helper->AddSize(&right.meter, DialogUtility::FactorVertical, 1);
    helper->AddPosition(GetDlgItem(kResetId), DialogUtility::FactorVertical, 1);
    helper->AddPosition(GetDlgItem(IDCANCEL), DialogUtility::FactorVertical, 1);
}

void CLevelMeterDlg::SetupStatusBar(CStatusBar* bar) { bar->SetPaneWidths({65, -1}); }

void CLevelMeterDlg::UpdateStatusBar(CStatusBar* bar)
{
    // Only the left meter is read, so a scale or threshold set on the right one alone does not
    // show in the bar.
    const Control::CLevelMeterCtrl& meter = left.meter;
    std::wstring scale = LoadToolString(kLinearText, L"線形");
    if (!meter.linear) {
        // The text from the resources is used as a printf format for one double, so it is checked
        // against that argument type before use.
        const std::string format = GenericUtility::WideToUtf8(LoadToolString(kLogText, L"対数 %.3g"));
        scale = platform::ui::FormatCW(platform::ui::CheckedFormat(format, "g", "対数 %.3g").c_str(), meter.logFloor);
    }
    bar->SetText(scale, 0);
    bar->SetText(meter.rawThreshold >= 0 ? platform::ui::FormatCW("%.3g", meter.rawThreshold) : L"-", 1);
}

void CLevelMeterDlg::RefreshStatusBar()
{
    if (statusBar)
        UpdateStatusBar(statusBar.get());
}

bool CLevelMeterDlg::Feed(Meter& m, double level)
{
    // The label follows the highest level since the last full reset, not the level just fed.
    const bool fellThrough = m.meter.SetLevel(level);
    if (m.label.GetSafeHwnd())
        m.label.SetWindowText(FormatLevel(m.meter.rawMaximum));
    return fellThrough;
}

void CLevelMeterDlg::SetLevels(double l, double r)
{
    if (frozen)
        return;
    // Both channels are fed before the results are tested: joined directly with ||, a fall on the
    // left would leave the right meter without its level.
    const bool leftFell = Feed(left, l);
    const bool rightFell = Feed(right, r);
    if ((leftFell || rightFell) && owner)
        owner->StopRecording(true);
}

void CLevelMeterDlg::Reset(bool all)
{
    // A partial reset leaves the labels and the frozen flag, so the maximum can still be read.
    for (Meter* m : {&left, &right}) {
        m->meter.ResetLevels(all);
        if (all && m->label.GetSafeHwnd())
            m->label.SetWindowText(L"0");
    }
    if (all)
        frozen = false;
}

void CLevelMeterDlg::Hide()
{
    Reset(false);
    ShowWindow(false);
}

bool CLevelMeterDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kResetId && HIWORD(wParam) == BN_CLICKED) {
        Reset(true);
        return true;
    }
    return CDlgWithStatusBar::OnCommand(wParam, lParam);
}

void CLevelMeterDlg::OnCancel()
{
    // A tool window is hidden, never ended: the owner keeps it.
    if (owner)
        owner->HideLevelMeterDlg();
}

} // namespace Dialog
