/*
 * Keeps the controls, the settings and the derived texts of a test signal in step. Each handler
 * follows the same path: read all the controls into values, bring spins, name or sizes up to date,
 * then write everything back so that clamped numbers show. The sample rate is the shared limit,
 * since half of it bounds both the frequency and the sweep rate. Fields with a wide range go
 * through the kLogFields table, which the exchange, SetSpins and OnVScroll all walk.
 */
#include "Tools/SineWaveDlg.h"

#include "Tools/ToolText.h"

#include "common/GenericUtility/Utf8.h"
#include "platform/core/Numbers.h"
#include "platform/core/Resource.h"
#include "platform/ui/Controls.h"
#include "ui/DialogUtility/ClampedExchange.h"
#include "ui/WindowUtility/Placement.h"
#include "ui/WindowUtility/SpinValues.h"

#include <algorithm>
#include <cmath>

namespace Dialog {

namespace {

enum : UINT {
    kType = 1188,
    kFrequency = 1189,
    kFrequencySpin = 1190,
    kFrequencyText = 1191,
    kSweepRate = 1192,
    kSweepRateSpin = 1193,
    kSweepFactor = 1194,
    kSweepFactorSpin = 1195,
    kSecondUnit = 1196,
    kLength = 1197,
    kLengthSpin = 1198,
    kSizeText = 1199,
    kChannels = 1200,
    kRate = 1201,
    kBits = 1202,
    kName = 1203,
    kPosition = 1204,
    kPositionSpin = 1205,
    kDataRateText = 1025,
    kWidth = 1324,
    kWidthSpin = 1325,
    kSecondLabel = 1326,
    kFirstLabel = 1327,
};

// Ties an edit and its spin to one member of the settings and that member's limits. The spin
// counts in logarithmic positions, because a linear step could not suit a range such as 0.0001 to
// 10000. A new row is exchanged and scrolled without further code, but its visibility and its loss
// of focus are handled by id elsewhere.
struct LogField {
    UINT edit, spin;
    double TestSignalSettings::*value;
    double low, high;
};
constexpr LogField kLogFields[] = {
    {kWidth, kWidthSpin, &TestSignalSettings::impulseWidth, 1e-5, 0.1},
    {kSweepFactor, kSweepFactorSpin, &TestSignalSettings::sweepFactor, 1e-4, 1e4},
    {kPosition, kPositionSpin, &TestSignalSettings::impulsePosition, 0.001, 1000},
    {kLength, kLengthSpin, &TestSignalSettings::length, 0.001, 1000},
};

// The result is used unchecked by SetSpins, so every id passed must exist in the dialog template.
CSpinButtonCtrl* Spin(CWnd* dialog, UINT id) { return static_cast<CSpinButtonCtrl*>(dialog->GetDlgItem(id)); }

} // namespace

// Gives the name a value before any window exists, so it can be read even if the dialog is never
// opened.
CSineWaveDlg::CSineWaveDlg(CWnd* parent) : CSineWaveDlgBase(IDD, parent) { name = MakeTestSignalName(values); }

void CSineWaveDlg::DoDataExchange(CDataExchange* dx)
{
    using namespace DialogUtility;
    CSineWaveDlgBase::DoDataExchange(dx);
    int type = static_cast<int>(values.type);
    DDX_CBIndex(dx, kType, type);
    // The index is forced into the ten known types before the cast; -1, which a combo box gives
    // for no selection, becomes 0.
    values.type = static_cast<TestSignalType>(std::clamp(type, 0, 9));
    DDX_CBIndex(dx, kChannels, values.channelsIndex);
    DDX_CBIndex(dx, kRate, values.rateIndex);
    DDX_CBIndex(dx, kBits, values.bitsIndex);
    // The rate limits the frequency and the sweep rate, so it is read first.
    const int half = static_cast<int>(GetSampleRate() / 2);
    // At a rate of 44100 Hz half is 22050, so a typed 30000 becomes 22050, and the sweep rate may
    // run from -22050 to 22050.
    DDX_ClampedUInt(dx, kFrequency, values.frequency, 0, static_cast<unsigned>(half));
    DDX_ClampedInt(dx, kSweepRate, values.sweepRate, -half, half);
    for (const LogField& f : kLogFields)
        DDX_ClampedDouble(dx, f.edit, values.*f.value, f.low, f.high);
    DDX_Text(dx, kName, name);
    // Only after reading, once every field has arrived.
    if (dx->m_bSaveAndValidate)
        values.Clamp();
}

bool CSineWaveDlg::OnInitDialog()
{
    CSineWaveDlgBase::OnInitDialog();
    // The order must follow TestSignalType, because DoDataExchange casts the list index straight
    // to the type.
    static const char* const kTypes[] = {"正弦波",         "チャープ波(線形)", "チャープ波(指数)", "三角波",
                                         "矩形波",         "のこぎり波",       "のこぎり波(逆)",   "インパルス波",
                                         "ホワイトノイズ", "ピンクノイズ"};
    auto* type = static_cast<CComboBox*>(GetDlgItem(kType));
    for (const char* t : kTypes)
        type->AddString(GenericUtility::Utf8ToWide(t));
    auto* channels = static_cast<CComboBox*>(GetDlgItem(kChannels));
    channels->AddString(L"1 (モノラル)");
    channels->AddString(L"2 (ステレオ)");
    auto* rate = static_cast<CComboBox*>(GetDlgItem(kRate));
    // Entry i has to be the rate of index i, since the selection is stored as rateIndex and looked
    // up again by GetSampleRate.
    for (int i = 0; i < kTestSignalRates; ++i)
        rate->AddString(std::to_wstring(TestSignalSampleRate(i)));
    auto* bits = static_cast<CComboBox*>(GetDlgItem(kBits));
    for (const wchar_t* b : {L"8 (PCM)", L"16 (PCM)", L"32 (Float)", L"64 (Float)"})
        bits->AddString(b);
    // Comes first because the spin ranges, the name and the sizes below are all worked out from
    // these values.
    values.Clamp();
    SetSpins();
    ShowFieldsByType();
    // Replaces a name typed in an earlier run of the dialog with the one made from the settings.
    MakeDefaultName();
    ShowSizes();
    // Has to follow the filling of the lists, as it selects their entries by index.
    UpdateData(false);
    WindowUtility::RestoreWindowPlacement(this, windowRect, SW_SHOW);
    return true;
}

// An id without a control is passed over. Fields called without the last argument stay enabled
// even while hidden.
void CSineWaveDlg::Show(UINT id, bool show, bool enable)
{
    CWnd* control = GetDlgItem(id);
    if (!control)
        return;
    control->ShowWindow(show);
    control->EnableWindow(enable);
}

// Fits the two value rows to the type. The first shows the frequency or, for an impulse, the
// width. The second shows exactly one of three fields: the position for an impulse, the factor for
// an exponential chirp, and otherwise the sweep rate, which is greyed unless the chirp is linear.
// The labels and the unit are shared by these fields, so their texts are changed here as well.
void CSineWaveDlg::ShowFieldsByType()
{
    const TestSignalType t = values.type;
    const bool impulse = t == TestSignalType::Impulse;
    const bool noise = t == TestSignalType::WhiteNoise || t == TestSignalType::PinkNoise;
    const bool linear = t == TestSignalType::LinearChirp;
    const bool exponential = t == TestSignalType::ExponentialChirp;
    // The frequency and sweep-rate rows stand (greyed where they do not
    // apply) for every type but the impulse, which has its own two fields.
    Show(kFirstLabel, true, !noise);
    Show(kFrequency, !impulse, !noise);
    Show(kFrequencySpin, !impulse, !noise);
    Show(kFrequencyText, true, !noise);
    Show(kWidth, impulse);
    Show(kWidthSpin, impulse);
    const bool secondEnabled = impulse || linear || exponential;
    Show(kSecondLabel, true, secondEnabled);
    Show(kSecondUnit, true, secondEnabled);
    Show(kSweepRate, !impulse && !exponential, linear);
    Show(kSweepRateSpin, !impulse && !exponential, linear);
    Show(kSweepFactor, exponential);
    Show(kSweepFactorSpin, exponential);
    Show(kPosition, impulse);
    Show(kPositionSpin, impulse);
    SetDlgItemText(kFirstLabel, impulse ? LoadToolText(103, "インパルス幅(&W):") : LoadToolText(102, "周波数(&F):"));
    SetDlgItemText(kSecondLabel,
                   impulse ? LoadToolText(105, "インパルス位置(&P):") : LoadToolText(104, "周波数増加率(&R):"));
    SetDlgItemText(kSecondUnit, impulse ? std::wstring(L"(s)") : exponential ? LoadToolText(106, "(倍/s)") : L"(Hz/s)");
}

// Needed after anything that may alter the rate or a typed value: it renews the limits and moves
// each spin to its value, so the next arrow click starts from the number shown.
void CSineWaveDlg::SetSpins()
{
    const int half = static_cast<int>(GetSampleRate() / 2);
    Spin(this, kFrequencySpin)->SetRange32(0, half);
    Spin(this, kSweepRateSpin)->SetRange32(-half, half);
    for (const LogField& f : kLogFields) {
        CSpinButtonCtrl* spin = Spin(this, f.spin);
        // Limits and position go through the same conversion, so the ends of the spin correspond
        // to low and high.
        spin->SetRange32(WindowUtility::ValueToLogPosition(f.low), WindowUtility::ValueToLogPosition(f.high));
        spin->SetPos32(WindowUtility::ValueToLogPosition(values.*f.value));
    }
    // The buddy spins write their edits: set them after the others so that
    // the shown values are the clamped ones.
    Spin(this, kFrequencySpin)->SetPos32(static_cast<int>(values.frequency));
    Spin(this, kSweepRateSpin)->SetPos32(values.sweepRate);
}

void CSineWaveDlg::ShowSizes()
{
    SetDlgItemText(kDataRateText, TestSignalDataRateText(values));
    SetDlgItemText(kSizeText, TestSignalSizeText(values));
}

void CSineWaveDlg::MakeDefaultName()
{
    name = MakeTestSignalName(values);
    frequencyText = TestSignalFrequencyText(values);
    // The constructor and other callers may work without a window; the text is then only stored.
    if (GetSafeHwnd())
        SetDlgItemText(kFrequencyText, frequencyText);
}

bool CSineWaveDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    const bool selChange = code == CBN_SELCHANGE;
    const bool leftEdit = code == EN_KILLFOCUS;
    if (selChange && (id == kType || id == kChannels || id == kRate || id == kBits)) {
        // Takes over the new selection together with any half-finished edit, so the showing
        // exchange below does not throw typed text away.
        UpdateData(true);
        // The type decides which fields show and what the name is. The format entries leave both
        // alone and affect the limits and sizes instead.
        if (id == kType) {
            ShowFieldsByType();
            MakeDefaultName();
        } else {
            SetSpins(); // the rate changes the frequency's range
            ShowSizes();
        }
        UpdateData(false);
        return true;
    }
    if (leftEdit && (id == kFrequency || id == kWidth || id == kSweepRate || id == kSweepFactor || id == kPosition ||
                     id == kLength)) {
        UpdateData(true);
        SetSpins();
        // True only for the length, which refreshes the sizes and keeps the name.
        OnValueChanged(id == kLength);
        UpdateData(false);
        return true;
    }
    return CSineWaveDlgBase::OnCommand(wParam, lParam);
}

void CSineWaveDlg::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    // Without a control the id is 0, which matches no spin here, and the message goes on to the
    // base class.
    const UINT id = scrollBar ? scrollBar->GetDlgCtrlID() : 0;
    if (id == kFrequencySpin || id == kSweepRateSpin) {
        // These two spins have already written the new number into their edits, so reading the
        // edits is enough.
        UpdateData(true);
        MakeDefaultName();
        UpdateData(false);
        return;
    }
    for (const LogField& f : kLogFields) {
        if (f.spin != id)
            continue;
        // Must come before the spin's value is stored: the edit still holds the old number, and
        // reading it afterwards would undo the step. The other edits are kept by this as well.
        UpdateData(true);
        const double value = WindowUtility::LogPositionToValue(WindowUtility::GetSpinPos32(scrollBar));
        // Positions are whole numbers and need not convert back exactly to a limit, so the value
        // is held between low and high.
        values.*f.value = value <= f.low ? f.low : std::min(value, f.high);
        OnValueChanged(id == kLengthSpin);
        UpdateData(false);
        return;
    }
    CSineWaveDlgBase::OnVScroll(code, pos, scrollBar);
}

void CSineWaveDlg::OnValueChanged(bool length)
{
    // Every value but the length feeds the suggested name, so changing one replaces a name typed
    // by hand.
    if (!length) {
        MakeDefaultName();
        return;
    }
    // The length changes the size and a chirp's end frequency, not the name.
    ShowSizes();
    frequencyText = TestSignalFrequencyText(values);
    SetDlgItemText(kFrequencyText, frequencyText);
}

// Called before the base class ends the dialog, while the window still has a position to read;
// OnInitDialog restores it at the next opening.
void CSineWaveDlg::KeepWindowRect() { WindowUtility::StoreNormalPosition(windowRect, this); }

void CSineWaveDlg::OnOK()
{
    // A failed read keeps the dialog open with the user's input in place.
    if (!UpdateData(true))
        return;
    KeepWindowRect();
    CSineWaveDlgBase::OnOK();
}

void CSineWaveDlg::OnCancel()
{
    KeepWindowRect();
    CSineWaveDlgBase::OnCancel();
}

} // namespace Dialog
