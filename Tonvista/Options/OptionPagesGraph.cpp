// Pages 4-7: time graph, frequency graph, sonograph, level meter.
#include "Options/OptionDlg.h"
#include "Options/OptionPages.h"
#include "ui/Control/ColorBar.h"
#include "ui/DialogUtility/ClampedExchange.h"

#include <algorithm>

namespace Dialog {

namespace {

// The positions equal the stored scale values: 0 is logarithmic, 1 is linear. Reordering the
// entries would change the meaning of saved settings.
const std::vector<const wchar_t*> kValueScales = {L"対数", L"線形"};
const std::vector<const wchar_t*> kFrequencyScales = {L"対数", L"線形", L"対数(音名)"};

// Used for both loading and storing, so an unknown value such as 7, or -1 from an empty combo
// selection, becomes 0, the logarithmic scale.
int FrequencyScaleIndex(int stored) { return stored == 1 ? 1 : stored == 2 ? 2 : 0; }

void SetSpinRange(CWnd* page, UINT id, int low, int high)
{
    // A page without this control is passed over.
    if (auto* spin = static_cast<CSpinButtonCtrl*>(page->GetDlgItem(id)))
        spin->SetRange32(low, high);
}

} // namespace

// ---------------------------------------------------------------- page 4

COptionDlgTime::COptionDlgTime(COptionDlg* s) : COptionDlgPage(s, 122)
{
    SetLeaveUpdates(true);
    AddComboItems(1113, {L"全体グラフ", L"全体グラフとカーソル部拡大グラフ"});
    // The spin works on a logarithmic range and is tied to the member maximum by address.
    // InitControls gives the control the same limits, and the two must stay equal.
    AddValueSpin({1115, SpinKind::Log, GraphLogRange().low, GraphLogRange().high, &maximum});
}

void COptionDlgTime::InitControls() { SetSpinRange(this, 1115, GraphLogRange().low, GraphLogRange().high); }

void COptionDlgTime::LoadFromProfile(const CSystemProfile& p)
{
    // Values other than 1 fall back to the first entry, so the combo has a valid selection.
    mode = p.TimeGraph.Mode == 1 ? 1 : 0;
    maximum = p.TimeGraph.MaxValue;
}

void COptionDlgTime::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, 1113, mode);
    // Typed values are held between 1e-8 and 10000; the lower end stays above zero, as a
    // logarithmic scale needs.
    DDX_ClampedDouble(dx, 1114, maximum, 1e-8, 10000);
}

void COptionDlgTime::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    p.TimeGraph.Mode = mode == 1 ? 1 : 0;
    p.TimeGraph.MaxValue = maximum;
    p.TimeGraph.Normalize();
}

// ---------------------------------------------------------------- page 5

COptionDlgFreq::COptionDlgFreq(COptionDlg* s) : COptionDlgPage(s, 118)
{
    SetLeaveUpdates(true);
    AddComboItems(1081, {L"振幅", L"振幅と位相", L"実数部と虚数部"});
    AddComboItems(1082, kValueScales);
    AddComboItems(1083, kFrequencyScales);
    const LogRange r = GraphLogRange();
    // The two spins name each other as partners, and their ranges are one step apart. With limits
    // 0 and 10, the minimum could take 0 to 9 and the maximum 1 to 10, which leaves room for the
    // other at either end.
    AddValueSpin({1014, SpinKind::Log, r.low, r.high - 1, &minimum, 1017, true});
    AddValueSpin({1017, SpinKind::Log, r.low + 1, r.high, &maximum, 1014, false});
    // Positions count tenths, so 0 to 100 covers 0.0 to 10.0, the same limits as the exchange of
    // control 1394; position 25 is 2.5.
    AddValueSpin({1395, SpinKind::Tenths, 0, 100, &peak});
}

void COptionDlgFreq::InitControls()
{
    // These limits repeat those given to AddValueSpin in the constructor; change both together.
    const LogRange r = GraphLogRange();
    SetSpinRange(this, 1014, r.low, r.high - 1);
    SetSpinRange(this, 1017, r.low + 1, r.high);
    SetSpinRange(this, 1395, 0, 100);
}

void COptionDlgFreq::LoadFromProfile(const CSystemProfile& p)
{
    const auto& f = p.FrequencyGraph;
    mode = f.Mode == 1 || f.Mode == 2 ? f.Mode : 0;
    valueScale = f.ValueScale == 1 ? 1 : 0;
    frequencyScale = FrequencyScaleIndex(f.FrequencyScale);
    minimum = f.MinValue;
    maximum = f.MaxValue;
    peak = f.PeakLevelAcceleration;
}

void COptionDlgFreq::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, 1081, mode);
    DDX_CBIndex(dx, 1082, valueScale);
    DDX_CBIndex(dx, 1083, frequencyScale);
    DDX_ClampedDouble(dx, 1013, minimum, 1e-8, 10000 - 1e-8);
    // The minimum must be exchanged first, because its new value is the lower limit here. With 5
    // typed as minimum and 3 as maximum, the maximum becomes 5.00000001. The minimum's own upper
    // limit stops 1e-8 short of 10000, so this range is not reversed.
    DDX_ClampedDouble(dx, 1016, maximum, minimum + 1e-8, 10000);
    DDX_ClampedDouble(dx, 1394, peak, 0, 10.0);
}

void COptionDlgFreq::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    auto& f = p.FrequencyGraph;
    // An empty selection reads as -1 and is stored as 0, like other values outside the list.
    f.Mode = mode == 1 || mode == 2 ? mode : 0;
    f.ValueScale = valueScale == 1 ? 1 : 0;
    f.FrequencyScale = FrequencyScaleIndex(frequencyScale);
    f.MinValue = minimum;
    f.MaxValue = maximum;
    f.PeakLevelAcceleration = peak;
    f.Normalize();
}

// ---------------------------------------------------------------- page 6

COptionDlgSonograph::COptionDlgSonograph(COptionDlg* s) : COptionDlgPage(s, 112)
{
    SetLeaveUpdates(true);
    AddComboItems(1041, kValueScales);
    AddComboItems(1042, kFrequencyScales);
    AddComboItems(1043, {L"カラー", L"カラー(コントラスト)", L"グレイスケール", L"グレイスケール(反転)"});
    const LogRange r = GraphLogRange();
    AddValueSpin({1046, SpinKind::Log, r.low, r.high - 1, &minimum, 1048, true});
    AddValueSpin({1048, SpinKind::Log, r.low + 1, r.high, &maximum, 1046, false});
}

COptionDlgSonograph::~COptionDlgSonograph() = default;

void COptionDlgSonograph::InitControls()
{
    const LogRange r = GraphLogRange();
    // This range is fixed, whereas the width and height spins get theirs in UpdateControls,
    // because their limits come from the loaded profile.
    SetSpinRange(this, 1040, 1, 50);
    SetSpinRange(this, 1046, r.low, r.high - 1);
    SetSpinRange(this, 1048, r.low + 1, r.high);
    // The bar exists from here on. Until then the pointer is null, which is why ShownPalette and
    // the palette updates test it.
    colorBar = std::make_shared<Control::CColorBar>();
    colorBar->vertical = false;
    colorBar->SubclassDlgItem(1044, this);
    colorBar->Invalidate(true);
}

void COptionDlgSonograph::LoadFromProfile(const CSystemProfile& p)
{
    const auto& s = p.Sonograph;
    const SIZE limit = s.GetScreenSize();
    // The exchange uses 10 as its lower limit, so the upper one must not fall below it; a screen
    // width of 0 gives 10.
    widthLimit = std::max<int>(10, limit.cx);
    heightLimit = std::max<int>(10, limit.cy);
    width = s.Width;
    height = s.Height;
    autoAdjust = s.AutoAdjustBufferSize;
    widthPerData = s.WidthPerData;
    valueScale = s.ValueScale == 1 ? 1 : 0;
    frequencyScale = FrequencyScaleIndex(s.FrequencyScale);
    // Unknown palettes become 1, the contrast colours, and not 0 as with the other choices.
    display = s.Display == 0 || s.Display == 2 || s.Display == 3 ? s.Display : 1;
    minimum = s.MinValue;
    maximum = s.MaxValue;
}

void COptionDlgSonograph::DoDataExchange(CDataExchange* dx)
{
    DDX_ClampedInt(dx, 1035, width, 10, widthLimit);
    DDX_ClampedInt(dx, 1037, height, 10, heightLimit);
    DDX_Check(dx, 1398, autoAdjust);
    DDX_ClampedInt(dx, 1039, widthPerData, 1, 50);
    DDX_CBIndex(dx, 1041, valueScale);
    DDX_CBIndex(dx, 1042, frequencyScale);
    DDX_CBIndex(dx, 1043, display);
    DDX_ClampedDouble(dx, 1045, minimum, 1e-8, 10000 - 1e-8);
    DDX_ClampedDouble(dx, 1047, maximum, minimum + 1e-8, 10000);
}

// Returns -1 as long as there is no colour bar to ask.
int COptionDlgSonograph::ShownPalette() const { return colorBar ? colorBar->GetPalette() : -1; }

void COptionDlgSonograph::UpdateControls()
{
    if (!IsInitialized())
        return;
    COptionDlgPage::UpdateControls();
    // The range is set before the position, since a spin control forces a position into its
    // current range. With the old range, a larger width would be cut.
    SetSpinRange(this, 1036, 10, widthLimit);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1036))->SetPos32(width);
    SetSpinRange(this, 1038, 10, heightLimit);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1038))->SetPos32(height);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1040))->SetPos32(widthPerData);
    if (colorBar) {
        // The index may be -1 when nothing is selected, so values outside 0 to 3 show palette 1,
        // as on loading and storing.
        colorBar->SetPalette(display >= 0 && display <= 3 ? display : 1);
        colorBar->Invalidate(true);
    }
}

bool COptionDlgSonograph::OnControl(UINT id, UINT code)
{
    if (id != 1043 || code != CBN_SELCHANGE)
        return false;
    // Reads the new choice into display first, then repaints the bar at once as a preview. The
    // change is reported even if the read fails.
    if (UpdateData(true) && colorBar) {
        colorBar->SetPalette(display);
        colorBar->Invalidate(true);
    }
    OnChange();
    return true;
}

void COptionDlgSonograph::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    auto& s = p.Sonograph;
    // Width and height were already held between 10 and the screen limits by the exchange in
    // UpdateData.
    s.Width = width;
    s.Height = height;
    s.AutoAdjustBufferSize = autoAdjust != 0;
    s.WidthPerData = widthPerData;
    s.ValueScale = valueScale == 1 ? 1 : 0;
    s.FrequencyScale = FrequencyScaleIndex(frequencyScale);
    s.Display = display == 0 || display == 2 || display == 3 ? display : 1;
    s.MinValue = minimum;
    s.MaxValue = maximum;
    s.Normalize();
}

// ---------------------------------------------------------------- page 7

namespace {

constexpr wchar_t kInfinity[] = L"\u221E";

// The peak decay: exactly 10 shows as the infinity sign, which reads back as 10.
void DDX_PeakDecay(CDataExchange* dx, int id, double& value)
{
    const auto u = static_cast<UINT>(id);
    if (dx->m_bSaveAndValidate) {
        const std::wstring text = dx->m_pDlgWnd->GetDlgItemText(u);
        // Just the bare sign counts as infinity; other text is read as a number from 0 to 10.
        // Typing 12 therefore gives 10, which is shown as the sign the next time.
        value = text == kInfinity ? 10.0 : DialogUtility::ReadClampedDouble(text, 0, 10.0);
    } else {
        // The exact comparison works because the sign is read back as the literal 10.0. A value of
        // 9.9 is still shown as a number.
        dx->m_pDlgWnd->SetDlgItemText(u, value == 10.0 ? std::wstring(kInfinity)
                                                       : DialogUtility::ShowClampedDouble(value, 0, 10.0));
    }
}

} // namespace

COptionDlgLevelMeter::COptionDlgLevelMeter(COptionDlg* s) : COptionDlgPage(s, 136)
{
    SetLeaveUpdates(true);
    AddComboItems(1335, kValueScales);
    const LogRange r = LevelMeterLogRange();
    AddValueSpin({1337, SpinKind::Log, r.low, r.high, &minimum});
    // Position 100 in tenths is 10.0, so the top of this spin is the value shown as infinity.
    AddValueSpin({1341, SpinKind::Tenths, 0, 100, &peak});
    // Counted in hundredths, 0 to 100 covers 0.00 to 1.00, matching the limits of control 1342.
    AddValueSpin({1343, SpinKind::Hundredths, 0, 100, &stopThreshold});
    // The threshold edit and its spin follow the auto-stop check box, whose state is held in
    // autoStop.
    AddCheckEnables(1344, &autoStop, {1342, 1343});
}

void COptionDlgLevelMeter::InitControls()
{
    const LogRange r = LevelMeterLogRange();
    // Same limits as in the constructor's AddValueSpin calls, for the controls themselves.
    SetSpinRange(this, 1337, r.low, r.high);
    SetSpinRange(this, 1341, 0, 100);
    SetSpinRange(this, 1343, 0, 100);
}

void COptionDlgLevelMeter::LoadFromProfile(const CSystemProfile& p)
{
    const auto& l = p.LevelMeter;
    scale = l.ValueScale == 1 ? 1 : 0;
    minimum = l.MinValue;
    peak = l.PeakLevelAcceleration;
    deactivate = l.DeactivateAfterRecording;
    reset = l.ResetOnRecording;
    autoStop = l.AutoStopRecording;
    stopThreshold = l.StopRecordingThreshold;
}

void COptionDlgLevelMeter::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, 1335, scale);
    // The meter has its own narrower bounds for the minimum, 1e-6 to 0.1, and no editable maximum,
    // so no second value depends on it.
    DDX_ClampedDouble(dx, 1336, minimum, 1e-6, 0.1);
    DDX_PeakDecay(dx, 1340, peak);
    DDX_Check(dx, 1338, deactivate);
    DDX_Check(dx, 1339, reset);
    DDX_Check(dx, 1344, autoStop);
    DDX_ClampedDouble(dx, 1342, stopThreshold, 0, 1.0);
}

void COptionDlgLevelMeter::UpdateControls()
{
    if (!IsInitialized())
        return;
    COptionDlgPage::UpdateControls();
    // The minimum can be edited just with the logarithmic scale. This comes after the base class
    // update, so this page has the last word on both controls.
    EnableControls({1336, 1337}, scale != 1);
}

bool COptionDlgLevelMeter::OnControl(UINT id, UINT code)
{
    if (id != 1335 || code != CBN_SELCHANGE)
        return false;
    // The exchange comes first, so scale already holds the new choice when the minimum's controls
    // are switched. If it fails, they keep their state, but the change is still reported.
    if (UpdateData(true))
        EnableControls({1336, 1337}, scale != 1);
    OnChange();
    return true;
}

void COptionDlgLevelMeter::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    auto& l = p.LevelMeter;
    l.ValueScale = scale == 1 ? 1 : 0;
    // The minimum is stored with the linear scale too, so it is kept for a later return to the
    // logarithmic one.
    l.MinValue = minimum;
    l.PeakLevelAcceleration = peak;
    // The check boxes are exchanged as integers, and the comparison turns them into the profile's
    // true or false.
    l.DeactivateAfterRecording = deactivate != 0;
    l.ResetOnRecording = reset != 0;
    l.AutoStopRecording = autoStop != 0;
    l.StopRecordingThreshold = stopThreshold;
    l.Normalize();
}

} // namespace Dialog
