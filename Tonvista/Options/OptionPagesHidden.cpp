// Pages 11-13: the hidden keys, built only when the hidden profile is on.
#include "Options/OptionDlg.h"
#include "Options/OptionPages.h"

namespace Dialog {

// ---------------------------------------------------------------- page 11

COptionDlgHidden::COptionDlgHidden(COptionDlg* s) : COptionDlgPage(s, 123)
{
    // The order of the entries is part of the data: DDX_CBIndex exchanges the chosen index as
    // sizeCriterion, and that number is saved as SizeCriterion. It must match SizeCriterionValue,
    // so 0 is the desktop, 1 all monitors and 2 the largest monitor.
    AddComboItems(1393, {L"デスクトップのサイズ", L"全モニターを覆うサイズ", L"最大モニターのサイズ"});
    // The box for sampleDisplay governs the sampling parameter's field 1119 together with its spin
    // 1120.
    AddCheckEnables(1118, &sampleDisplay, {1119, 1120});
}

void COptionDlgHidden::InitControls()
{
    // The spin limits repeat those that DoDataExchange sets for the numbers beside them, 8 to 9128
    // for samplingParameter and 1 to 8 for digits. Change both places together, or the arrows and
    // the typed values would obey different ranges.
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1120))->SetRange32(8, 9128);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1123))->SetRange32(1, 8);
}

void COptionDlgHidden::LoadFromProfile(const CSystemProfile& p)
{
    const auto& t = p.TimeGraph;
    const auto& f = p.FrequencyGraph;
    const auto& s = p.Sonograph;
    sampleDisplay = t.SampleDisplay;
    samplingParameter = t.SamplingParameter;
    actualTime = t.DisplayActualTimeInCursor;
    timeMargin = t.AutoRangeMargin;
    // One digits field serves all three graphs and is filled from the time graph alone. If the
    // profile holds 6 there and 4 for the sonograph, the page shows 6, and storing it writes 6 to
    // all three.
    digits = t.AutoRangeSignificantDigits;
    freqMarginLower = f.AutoRangeMarginLower;
    freqMarginUpper = f.AutoRangeMarginUpper;
    freqDiscardLower = f.AutoRangeDiscardLower;
    freqDiscardUpper = f.AutoRangeDiscardUpper;
    sonoMarginLower = s.AutoRangeMarginLower;
    sonoMarginUpper = s.AutoRangeMarginUpper;
    sonoDiscardLower = s.AutoRangeDiscardLower;
    sonoDiscardUpper = s.AutoRangeDiscardUpper;
    // The value becomes a list index, so a number outside the three entries is shown as the first
    // one: 7 turns into 0.
    sizeCriterion = s.SizeCriterion == 1 || s.SizeCriterion == 2 ? s.SizeCriterion : 0;
    heightRatio = s.MaxHeightRatio;
}

// Runs in both directions: UpdateData(true) brings the controls into the fields, UpdateData(false)
// the fields into the controls. StoreToProfile relies on the first to get the current input.
void COptionDlgHidden::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, 1118, sampleDisplay);
    DDX_ClampedUInt(dx, 1119, samplingParameter, 8, 9128);
    DDX_Check(dx, 1121, actualTime);
    DDX_CBIndex(dx, 1393, sizeCriterion);
    DDX_ClampedUInt(dx, 1399, heightRatio, 1, 10);
    DDX_ClampedUInt(dx, 1122, digits, 1, 8);
    DDX_ClampedDouble(dx, 1124, timeMargin, -0.45, 1.0);
    DDX_ClampedDouble(dx, 1125, freqMarginLower, -0.45, 1.0);
    DDX_ClampedDouble(dx, 1126, freqMarginUpper, -0.45, 1.0);
    // A discard has 0.45 as its upper limit, so the lower and upper ones together reach at most
    // 0.9 and stay below the whole. Margins may also be negative, down to -0.45 a side.
    DDX_ClampedDouble(dx, 1127, freqDiscardLower, 0, 0.45);
    DDX_ClampedDouble(dx, 1128, freqDiscardUpper, 0, 0.45);
    DDX_ClampedDouble(dx, 1129, sonoMarginLower, -0.45, 1.0);
    DDX_ClampedDouble(dx, 1130, sonoMarginUpper, -0.45, 1.0);
    DDX_ClampedDouble(dx, 1131, sonoDiscardLower, 0, 0.45);
    DDX_ClampedDouble(dx, 1132, sonoDiscardUpper, 0, 0.45);
}

void COptionDlgHidden::UpdateControls()
{
    // The spins exist only once the page has its window, so a call before that must not reach
    // GetDlgItem.
    if (!IsInitialized())
        return;
    COptionDlgPage::UpdateControls();
    // DoDataExchange covers the numbers in 1119 and 1122 but not their spins, so the spin
    // positions are brought in line with the fields here.
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1120))->SetPos32(samplingParameter);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1123))->SetPos32(digits);
}

void COptionDlgHidden::StoreToProfile(CSystemProfile& p)
{
    // A page that was never opened, or whose input UpdateData rejects, leaves the profile
    // untouched. The test comes before the first assignment, so no section is half written.
    if (!IsInitialized() || !UpdateData(true))
        return;
    auto& t = p.TimeGraph;
    t.SampleDisplay = sampleDisplay != 0;
    t.SamplingParameter = samplingParameter;
    t.AutoRangeMargin = timeMargin;
    t.AutoRangeSignificantDigits = digits;
    t.DisplayActualTimeInCursor = actualTime != 0;
    // Normalize comes after the section's last assignment so that it works on the complete set of
    // new values.
    t.Normalize();
    auto& f = p.FrequencyGraph;
    f.AutoRangeMarginLower = freqMarginLower;
    f.AutoRangeMarginUpper = freqMarginUpper;
    f.AutoRangeDiscardLower = freqDiscardLower;
    f.AutoRangeDiscardUpper = freqDiscardUpper;
    f.AutoRangeSignificantDigits = digits;
    f.Normalize();
    auto& s = p.Sonograph;
    s.AutoRangeMarginLower = sonoMarginLower;
    s.AutoRangeMarginUpper = sonoMarginUpper;
    s.AutoRangeDiscardLower = sonoDiscardLower;
    s.AutoRangeDiscardUpper = sonoDiscardUpper;
    s.AutoRangeSignificantDigits = digits;
    // An index other than 1 or 2, such as the -1 of a list without a selection, is stored as the
    // desktop size.
    s.SizeCriterion = sizeCriterion == 1 || sizeCriterion == 2 ? sizeCriterion : CSystemProfile::SizeDesktop;
    s.MaxHeightRatio = heightRatio;
    s.Normalize();
}

// ---------------------------------------------------------------- page 12

COptionDlgHidden2::COptionDlgHidden2(COptionDlg* s) : COptionDlgPage(s, 127)
{
    // The threshold in 1167 belongs to the over-range warning and follows its box.
    AddCheckEnables(1166, &warnOverRange, {1167});
    // The manual display-update settings count only while the automatic one is off.
    AddCheckEnables(1387, &captureAuto, {1165, 1255}, false);
    // The last argument reverses the rule: checking 1388 disables the boost box 1386 and the ratio
    // 1254, and clearing it enables them.
    AddCheckEnables(1388, &playAuto, {1386, 1254}, false);
}

// The page draws on three sections: Capture, Record and Analysis. The play fields come from
// Analysis, not from Play, which holds just the output device.
void COptionDlgHidden2::LoadFromProfile(const CSystemProfile& p)
{
    warnOverRange = p.Capture.WarnOverRange;
    overRange = p.Capture.OverRangeThreshold;
    openSaved = p.Record.OpenSavedRecordData;
    discardMs = p.Record.DiscardTimeOnStartCapturing;
    captureAuto = p.Capture.AutoDisplaySetting;
    captureBoost = p.Capture.BoostDisplay;
    captureRatio = p.Capture.DisplayUpdateRatio;
    playAuto = p.Analysis.AutoDisplaySetting;
    playBoost = p.Analysis.BoostDisplay;
    playRatio = p.Analysis.DisplayUpdateRatio;
}

void COptionDlgHidden2::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, 1166, warnOverRange);
    DDX_ClampedDouble(dx, 1167, overRange, 0, 1.0);
    DDX_Check(dx, 1246, openSaved);
    DDX_ClampedInt(dx, 1253, discardMs, 0, 100);
    DDX_Check(dx, 1387, captureAuto);
    // The boost and the ratio are exchanged whether or not the automatic setting is on, so the
    // manual values survive while their controls are disabled.
    DDX_Check(dx, 1165, captureBoost);
    DDX_ClampedDouble(dx, 1255, captureRatio, 0, 100.0);
    DDX_Check(dx, 1388, playAuto);
    DDX_Check(dx, 1386, playBoost);
    DDX_ClampedDouble(dx, 1254, playRatio, 0, 100.0);
}

void COptionDlgHidden2::StoreToProfile(CSystemProfile& p)
{
    // UpdateData(true) also refreshes the fields behind the check boxes, so it has to succeed
    // before they are copied.
    if (!IsInitialized() || !UpdateData(true))
        return;
    auto& c = p.Capture;
    c.WarnOverRange = warnOverRange != 0;
    c.OverRangeThreshold = overRange;
    c.AutoDisplaySetting = captureAuto != 0;
    c.BoostDisplay = captureBoost != 0;
    c.DisplayUpdateRatio = captureRatio;
    // Each of the three sections is normalised on its own, after its new values are in. Fields the
    // page does not show, such as FFTLine, are not assigned here.
    c.Normalize();
    p.Record.OpenSavedRecordData = openSaved != 0;
    p.Record.DiscardTimeOnStartCapturing = discardMs;
    p.Record.Normalize();
    auto& a = p.Analysis;
    a.AutoDisplaySetting = playAuto != 0;
    a.BoostDisplay = playBoost != 0;
    a.DisplayUpdateRatio = playRatio;
    a.Normalize();
}

// ---------------------------------------------------------------- page 13

COptionDlgHidden3::COptionDlgHidden3(COptionDlg* s) : COptionDlgPage(s, 140) { AddCheckEnables(1328, &sync, {1329}); }

// Everything on this page belongs to the System section. EnableHiddenProfile is not among the
// fields, so the page cannot switch itself off.
void COptionDlgHidden3::LoadFromProfile(const CSystemProfile& p)
{
    const auto& s = p.System;
    hitMax = s.HitTestMaxSize;
    hitResolution = s.HitTestResolution;
    sync = s.EnableSyncWindows;
    snapping = s.SnappingThreshold;
    clientDrag = s.ClientAreaSimulatesCaption;
    console = s.EnableDebugConsole;
    multiThread = s.EnableMultiThread;
    visualStyle = s.EnableVisualStyle;
    toolHelp = s.EnableToolHelp;
}

void COptionDlgHidden3::DoDataExchange(CDataExchange* dx)
{
    DDX_ClampedDouble(dx, 1116, hitMax, 1, 500.0);
    DDX_ClampedDouble(dx, 1117, hitResolution, 0.05, 10.0);
    DDX_Check(dx, 1328, sync);
    // The snapping distance is exchanged even while sync is off, so the number is still there when
    // sync is turned on again.
    DDX_ClampedInt(dx, 1329, snapping, 0, 50);
    DDX_Check(dx, 1381, clientDrag);
    DDX_Check(dx, 1164, console);
    DDX_Check(dx, 1392, multiThread);
    DDX_Check(dx, 1168, visualStyle);
    DDX_Check(dx, 1245, toolHelp);
}

void COptionDlgHidden3::StoreToProfile(CSystemProfile& p)
{
    // As on the other pages, an unopened page or rejected input ends the store before anything in
    // the profile changes.
    if (!IsInitialized() || !UpdateData(true))
        return;
    auto& s = p.System;
    s.HitTestMaxSize = hitMax;
    s.HitTestResolution = hitResolution;
    // The check fields are integers for DDX_Check, and the comparison turns them into the
    // profile's bool values.
    s.EnableSyncWindows = sync != 0;
    s.SnappingThreshold = snapping;
    s.ClientAreaSimulatesCaption = clientDrag != 0;
    s.EnableDebugConsole = console != 0;
    s.EnableMultiThread = multiThread != 0;
    s.EnableVisualStyle = visualStyle != 0;
    s.EnableToolHelp = toolHelp != 0;
    s.Normalize();
}

} // namespace Dialog
