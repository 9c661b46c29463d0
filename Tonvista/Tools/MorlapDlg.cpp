/*
 * Collects what a WAV processing run needs: the ticked recordings with their cells, the filter,
 * channel, speed, pitch and equalizer settings, and an output name. The caller adds rows before
 * the dialog opens; the first exchange towards the controls then sorts them and builds the list.
 * DoDataExchange carries the settings between controls and values in both directions, and the
 * Enable functions grey out controls according to values, so they need a fresh exchange before
 * them. OnOK combines values, ticked rows and the detail dialog's options into plan, which is
 * empty after Cancel. Placement, column widths and the detail dialog are kept for the next
 * opening.
 */
#include "Tools/MorlapDlg.h"

#include "Tools/ToolText.h"

#include "common/DSP/DiracLibrary.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Numbers.h"
#include "platform/core/Resource.h"
#include "platform/ui/Controls.h"
#include "ui/DialogUtility/ClampedExchange.h"
#include "ui/WindowUtility/ListViewUtility.h"
#include "ui/WindowUtility/Monitors.h"
#include "ui/WindowUtility/Placement.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace Dialog {

namespace {

enum : UINT {
    kList = 1087,
    kOutputName = 1088,
    kFilterType = 1091,
    kOrder = 1092,
    kOrderSpin = 1093,
    kUpper = 1094,
    kUpperSpin = 1095,
    kLower = 1096,
    kLowerSpin = 1097,
    kSwap = 1098,
    kLeftOnly = 1099,
    kSpeedN = 1100,
    kSpeedNSpin = 1101,
    kSpeedM = 1102,
    kSpeedMSpin = 1103,
    kDetail = 1104,
    kReverse = 1252,
    kChannelOn = 1268,
    kSpeedOn = 1269,
    kFilterOn = 1273,
    kEqualizerOn = 1279,
    kSmoothing = 1282,
    kSmoothingSpin = 1283,
    kPlus20 = 1307,
    kMinus20 = 1308,
    kZero = 1309,
    kPitchOn = 1310,
    kPitchP = 1314,
    kPitchPSpin = 1315,
    kPitchQ = 1316,
    kPitchQSpin = 1317,
    kFlat = 1318,
    kUse = 1319,
    kQuality = 1320,
    kDefaults = 1034,
};

// Both arrays are indexed by band: entry j of each belongs to values.bands[j], so they must keep
// the same order.
constexpr std::array<UINT, kEqualizerBands> kSliders{1287, 1289, 1290, 1291, 1292, 1293, 1294, 1295, 1296, 1297};
constexpr std::array<UINT, kEqualizerBands> kBandLabels{1288, 1298, 1299, 1300, 1301, 1302, 1303, 1304, 1305, 1306};

void FillCombo(CWnd* dialog, UINT id, const std::vector<std::wstring>& items)
{
    auto* combo = static_cast<CComboBox*>(dialog->GetDlgItem(id));
    combo->ResetContent();
    for (const std::wstring& item : items)
        combo->AddString(item);
}

void DdxSwitch(CDataExchange* dx, UINT id, bool& value)
{
    int v = value ? 1 : 0;
    DDX_Check(dx, static_cast<int>(id), v);
    value = v != 0;
}

} // namespace

bool IsDiracAvailable(bool enableSetting)
{
    // The first call decides for the rest of the process, and the setting passed by later calls is
    // not looked at. If that first setting is false the library is not even probed.
    static std::once_flag once;
    static bool available = false;
    std::call_once(once, [enableSetting] { available = enableSetting && DSP::IsDiracLibraryAvailable(); });
    return available;
}

CMorlapDlg::CMorlapDlg(CWnd* parent, bool timeStretch, bool enableFftw)
    : CMorlapDlgBase(IDD, parent), timeStretch(timeStretch), enableFftw(enableFftw)
{
    // No rows exist yet, so the output name made here gets number 1; OnInitDialog makes it again
    // once the rows are known.
    SetDefaults();
}

CMorlapDlg::~CMorlapDlg() = default;

void CMorlapDlg::AddRow(std::uint64_t dataIndex, const std::wstring& name, const WAVEFORMATEX& format,
                        std::uint64_t length)
{
    // Scale and cuts keep the defaults of MorlapRow: factor 1 and nothing cut. Rows have to be
    // added before the dialog opens, as the list is filled only once per opening.
    MorlapRow row;
    row.dataIndex = dataIndex;
    row.name = name;
    row.format = format;
    row.length = length;
    rows.push_back(row);
}

void CMorlapDlg::SetDefaults()
{
    values.SetDefaults(timeStretch);
    SetDefaultOutputName();
}

CMorlapDetailDlg& CMorlapDlg::GetDetailDlg()
{
    // Made on first use and then kept, so its rules last from one opening to the next. OnOK also
    // comes through here, and then uses the default rules if the detail button was never pressed.
    if (!detail)
        detail = std::make_shared<CMorlapDetailDlg>(this, enableFftw);
    return *detail;
}

void CMorlapDlg::SetDefaultOutputName()
{
    // Picks one more than the highest number among rows already named after the pattern; gaps are
    // not filled. With rows numbered 1 and 4 the new name gets 5, and with no such row it gets 1.
    std::string format;
    // The resource text serves as a printf format for one int, so a text that does not match is
    // replaced by the built-in one.
    if (!platform::LoadString(190, format) || !platform::ui::FormatMatches(format, "d"))
        format = "<加工データ %d>";
    const std::size_t at = format.find("%d");
    const std::string prefix = format.substr(0, at);
    long long next = 1;
    for (const MorlapRow& row : rows) {
        const std::string name = GenericUtility::WideToUtf8(row.name);
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char* digits = name.c_str() + prefix.size();
        char* end = nullptr;
        // The number is read up to its first non-digit, and what follows it is not compared. No
        // digits leave end at the start and the row is skipped. The bound keeps k + 1 within an
        // int: 2147483646 still gives 2147483647.
        const long long k = std::strtoll(digits, &end, 10);
        if (end != digits && k < INT32_MAX)
            next = std::max(next, k + 1);
    }
    outputName = GenericUtility::Utf8ToWide(platform::FormatC(format.c_str(), static_cast<int>(next)));
}

void CMorlapDlg::MakeList()
{
    list = std::make_unique<CListCtrlMorlap>(&rows, showSamples);
    list->SubclassDlgItem(kList, this);
    // Sorting must come before Fill, which stores each row's index in its item; sorting afterwards
    // would make the items point at other rows. Rows with the same data index keep the order they
    // were added in.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MorlapRow& a, const MorlapRow& b) { return a.dataIndex < b.dataIndex; });
    list->Fill();
    // At opening, only rows of the current recording are ticked.
    for (int i = 0; i < list->GetItemCount(); ++i)
        list->SetCheck(i, rows[static_cast<std::size_t>(list->GetItemData(i))].dataIndex == currentDataIndex);
}

void CMorlapDlg::DoDataExchange(CDataExchange* dx)
{
    using namespace DialogUtility;
    CMorlapDlgBase::DoDataExchange(dx);
    // The list and sliders are attached in the first exchange towards the controls, when the child
    // windows exist; later exchanges find list set and keep them. OnInitDialog drops them so that
    // a new opening attaches to the new windows.
    if (!list && !dx->m_bSaveAndValidate) {
        MakeList();
        sliders.clear();
        for (const UINT id : kSliders) {
            auto slider = std::make_shared<CSliderCtrlEqualizer>();
            slider->SubclassDlgItem(id, this);
            sliders.push_back(slider);
        }
    }
    // The cutoffs are coupled before they are shown, and once more after they are read at the end,
    // so that neither direction passes on a pair that has not been through CoupleCutoffs.
    if (!dx->m_bSaveAndValidate)
        values.CoupleCutoffs(lastEdited);
    DDX_Text(dx, kOutputName, outputName);
    DdxSwitch(dx, kFilterOn, values.filterOn);
    DdxSwitch(dx, kChannelOn, values.channelOn);
    DdxSwitch(dx, kSpeedOn, values.speedOn);
    DdxSwitch(dx, kPitchOn, values.pitchOn);
    DdxSwitch(dx, kEqualizerOn, values.equalizerOn);
    int type = static_cast<int>(values.filterType);
    DDX_CBIndex(dx, kFilterType, type);
    // A combo without a selection gives -1, which the clamp turns into 0, the first type.
    values.filterType = static_cast<MorlapFilterType>(std::clamp(type, 0, 4));
    DDX_ClampedUInt(dx, kOrder, values.filterOrder, 1, 10000);
    // The two cutoff ranges are shifted by one, so that there is room for a lower value under each
    // permitted upper one: even the least upper cutoff, 1, leaves 0 for the lower.
    DDX_ClampedUInt(dx, kUpper, values.upperCutoff, 1, 96000);
    DDX_ClampedUInt(dx, kLower, values.lowerCutoff, 0, 95999);
    DdxSwitch(dx, kSwap, values.swapChannels);
    DdxSwitch(dx, kLeftOnly, values.leftOnly);
    DDX_ClampedUInt(dx, kSpeedN, values.speedNumerator, 1, 100);
    DDX_ClampedUInt(dx, kSpeedM, values.speedDenominator, 1, 100);
    DdxSwitch(dx, kReverse, values.reverse);
    DDX_ClampedUInt(dx, kPitchP, values.pitchNumerator, 1, 100);
    DDX_ClampedUInt(dx, kPitchQ, values.pitchDenominator, 1, 100);
    DDX_CBIndex(dx, kUse, values.use);
    DDX_CBIndex(dx, kQuality, values.quality);
    DdxSwitch(dx, kFlat, values.flatPerBand);
    DDX_ClampedUInt(dx, kSmoothing, values.smoothing, 0, 100);
    for (int j = 0; j < kEqualizerBands; ++j)
        DDX_Slider(dx, static_cast<int>(kSliders[j]), values.bands[j]);
    if (dx->m_bSaveAndValidate) {
        // The fields were limited one by one above; this covers the values as a whole before the
        // cutoffs are coupled.
        values.Clamp();
        values.CoupleCutoffs(lastEdited);
    }
}

void CMorlapDlg::FillTimeStretchCombos()
{
    // The stored choice is an index, and its meaning depends on timeStretch: 汎用 is index 3 in the
    // first set, which starts with 自動, and index 2 in the second. That is why the defaults and the
    // plan are also given the flag.
    if (timeStretch) {
        FillCombo(this, kUse,
                  {LoadToolText(180, "自動"), LoadToolText(181, "単声用(強)"), LoadToolText(182, "単声用(弱)"),
                   LoadToolText(183, "汎用"), LoadToolText(184, "多声用(弱)"), LoadToolText(185, "多声用(強)")});
        FillCombo(
            this, kQuality,
            {LoadToolText(186, "低"), LoadToolText(187, "中"), LoadToolText(188, "高"), LoadToolText(189, "最高")});
    } else {
        FillCombo(this, kUse, {L"単声用(強)", L"単声用(弱)", L"汎用", L"多声用(弱)", L"多声用(強)"});
        FillCombo(this, kQuality, {L"最低", L"低", L"中", L"高", L"最高"});
    }
}

bool CMorlapDlg::OnInitDialog()
{
    // Objects from an earlier opening belong to windows that are gone, and an old plan must not
    // pass for the result of this one.
    list.reset();
    sliders.clear();
    plan = {};
    // The combos need their items before the base initialisation, whose exchange selects by index.
    FillCombo(this, kFilterType,
              {L"ローパスフィルタ", L"ハイパスフィルタ", L"バンドパスフィルタ", L"バンドリジェクトフィルタ",
               L"平均化フィルタ"});
    FillTimeStretchCombos();
    CMorlapDlgBase::OnInitDialog();
    // These limits repeat the clamps in DoDataExchange; a change in one place needs the same
    // change in the other, or a spin could reach a value that the exchange then alters.
    const struct {
        UINT spin;
        int low, high;
    } spins[] = {{kOrderSpin, 1, 10000}, {kLowerSpin, 0, 95999}, {kUpperSpin, 1, 96000}, {kSpeedNSpin, 1, 100},
                 {kSpeedMSpin, 1, 100},  {kPitchPSpin, 1, 100},  {kPitchQSpin, 1, 100},  {kSmoothingSpin, 0, 100}};
    for (const auto& s : spins)
        static_cast<CSpinButtonCtrl*>(GetDlgItem(s.spin))->SetRange32(s.low, s.high);
    // The number depends on the rows present now, so a name from an earlier opening is replaced.
    // The exchange that follows puts the new one on screen.
    SetDefaultOutputName();
    UpdateData(false);
    EnableOk();
    EnableGroups();
    // KeepPlacement stores the rectangle at closing, so an empty one means that the dialog has not
    // been closed before. It is tested before the placement is restored.
    const bool firstOpening = IsRectEmpty(windowRect);
    WindowUtility::RestoreWindowPlacement(this, windowRect, SW_SHOW);
    // The kept widths must be in place before WidenToTheColumns adds them up.
    WindowUtility::SetColumnWidths(columnWidths, list.get());
    WidenToTheColumns(firstOpening);
    return true;
}

// The columns are never narrower than their titles, which together are wider
// than the list at the template's size: at the first opening the window
// widens until they end inside the rows. At a later opening the kept columns
// get back what the rows lost since the window closed (the vertical bar that
// more rows bring), so the last one is not cut. The layout stretches the
// list with the window, which stays inside the work area: it moves left when
// the right has no room, and on a screen too narrow the list scrolls.
void CMorlapDlg::WidenToTheColumns(bool firstOpening)
{
    int columns = 0;
    for (int c = 0; c < list->GetHeaderCtrl()->GetItemCount(); ++c)
        columns += list->GetColumnWidth(c);
    const int rowsWidth = list->GetRowsWidth();
    // With columns of 700 in total and rows 640 wide, a first opening widens the window by 60.
    int widen = columns - rowsWidth;
    // Later the growth is limited to what the margin gained: if it was 4 at closing and is 21 now,
    // at most 17 is added, so columns that were deliberately left wider than the rows do not
    // stretch the window at each opening. A negative kept margin means that none was stored.
    if (!firstOpening && keptRowsMargin >= 0)
        widen = std::min(widen, RowsMargin() - keptRowsMargin);
    if (widen <= 0)
        return;
    RECT r{};
    GetWindowRect(&r);
    r.right += widen;
    WindowUtility::KeepRectInsideWorkArea(r);
    MoveWindow(r);
}

void CMorlapDlg::SetupLayout(DialogUtility::CDialogSizeHelper* helper)
{
    RECT window{};
    GetWindowRect(&window);
    // The size at this moment becomes the least size; the dialog can only be made larger.
    const SIZE minSize{window.right - window.left, window.bottom - window.top};
    helper->SetSizeLimits(&minSize, nullptr);
    using DialogUtility::Factor;
    const Factor none{0, 0, 0, 0};
    struct Rule {
        std::vector<UINT> ids;
        Factor size, position;
    };
    std::vector<UINT> sliderIds(kSliders.begin(), kSliders.end());
    std::vector<UINT> labelIds(kBandLabels.begin(), kBandLabels.end());
    // The first pair of numbers is the vertical share, the second the horizontal one. If the
    // window grows 100 in height, the list takes 70, the controls below it move down 70, the
    // sliders also grow by 30 and the band labels under them move the full 100. The zero mark
    // moves 85, which keeps it at the sliders' middle. Shares in one vertical line have to add up
    // to 1, or controls would overlap or drift apart.
    const Rule rules[] = {
        {{1276, kList}, {1, 0.7, 1, 1.0}, none},
        {{kOutputName}, {0, 0, 1, 1.0}, {1, 0.7, 0, 0}},
        {{1278, kFilterOn, kChannelOn, kSpeedOn, kPitchOn, kEqualizerOn}, none, {1, 0.7, 0, 0}},
        {{1259, 1271}, {0, 0, 1, 0.5}, {1, 0.7, 0, 0}},
        {{1260, kFilterType, 1261, kOrder, kOrderSpin, 1270, 1262, kUpper, kUpperSpin, 1274, 1263, kLower, kLowerSpin,
          1275, kSwap, kLeftOnly},
         none,
         {1, 0.7, 0, 0}},
        {{1272, 1313}, {0, 0, 1, 0.5}, {1, 0.7, 1, 0.5}},
        {{kSpeedN, kSpeedNSpin, 1264, kSpeedM, kSpeedMSpin, kReverse, kPitchP, kPitchPSpin, 1265, kPitchQ, kPitchQSpin,
          1321, 1322, kUse, kQuality},
         none,
         {1, 0.7, 1, 0.5}},
        {{1280}, {1, 0.3, 1, 1.0}, {1, 0.7, 0, 0}},
        {{kFlat, 1281, kSmoothing, kSmoothingSpin, 1284, kPlus20}, none, {1, 0.7, 0, 0}},
        {{kZero}, none, {1, 0.85, 0, 0}},
        {{kMinus20}, none, {1, 1.0, 0, 0}},
        {sliderIds, {1, 0.3, 0, 0}, {1, 0.7, 0, 0}},
        {labelIds, none, {1, 1.0, 0, 0}},
        {{kDetail, kDefaults, IDOK, IDCANCEL}, none, {1, 1.0, 1, 1.0}},
    };
    for (const Rule& rule : rules)
        for (const UINT id : rule.ids)
            helper->Add(GetDlgItem(id), rule.size, rule.position, 0);
}

void CMorlapDlg::Enable(std::initializer_list<UINT> ids, bool enable)
{
    for (const UINT id : ids)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

void CMorlapDlg::EnableOk()
{
    // OK needs at least one ticked row; without a list it stays disabled.
    bool any = false;
    for (int i = 0; list && i < list->GetItemCount(); ++i)
        any = any || list->GetCheck(i);
    Enable({IDOK}, any);
}

void CMorlapDlg::EnableFilter()
{
    const bool on = values.filterOn;
    Enable({kFilterType, kOrder, kOrderSpin, 1259, 1260, 1261, 1262, 1263, 1270, 1274, 1275}, on);
    const MorlapFilterType t = values.filterType;
    // Low pass uses only the upper cutoff, high pass only the lower one, the two band types both,
    // and the averaging filter neither. With the filter switched off both are disabled whatever
    // the type.
    const bool upper =
        on && (t == MorlapFilterType::LowPass || t == MorlapFilterType::BandPass || t == MorlapFilterType::BandReject);
    const bool lower =
        on && (t == MorlapFilterType::HighPass || t == MorlapFilterType::BandPass || t == MorlapFilterType::BandReject);
    Enable({kUpper, kUpperSpin}, upper);
    Enable({kLower, kLowerSpin}, lower);
}

void CMorlapDlg::EnableGroups()
{
    EnableFilter();
    Enable({1271, kSwap, kLeftOnly}, values.channelOn);
    Enable({1272, kSpeedN, kSpeedNSpin, kSpeedM, kSpeedMSpin, kReverse, 1264}, values.speedOn);
    Enable({1313, kPitchP, kPitchPSpin, kPitchQ, kPitchQSpin, 1265, 1321, 1322, kUse, kQuality}, values.pitchOn);
    Enable({1280, kFlat, 1281, kSmoothing, kSmoothingSpin, 1284, kPlus20, kMinus20, kZero}, values.equalizerOn);
    for (int j = 0; j < kEqualizerBands; ++j)
        Enable({kSliders[j], kBandLabels[j]}, values.equalizerOn);
}

void CMorlapDlg::SetBands(int value)
{
    // The controls are read first, because the exchange back writes all of them and would
    // otherwise overwrite edits not yet taken into values.
    if (!UpdateData(true))
        return;
    values.bands.fill(value);
    UpdateData(false);
}

bool CMorlapDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kFilterOn:
        case kChannelOn:
        case kSpeedOn:
        case kPitchOn:
        case kEqualizerOn:
            // The enabling works from values, so the new state of the switch has to be read before
            // it.
            UpdateData(true);
            EnableGroups();
            return true;
        case kPlus20:
            // The sign is reversed because a vertical slider has its lowest position at the top:
            // the button beside the top end sets -100 and the one beside the bottom end 100.
            SetBands(-100);
            return true;
        case kMinus20:
            SetBands(100);
            return true;
        case kZero:
            SetBands(0);
            return true;
        case kDetail:
            GetDetailDlg().DoModal();
            return true;
        case kDefaults:
            UpdateData(true); // the channel options keep what the controls show
            // This also replaces the output name with the generated one.
            SetDefaults();
            UpdateData(false);
            EnableGroups();
            return true;
        default:
            break;
        }
    }
    if (code == CBN_SELCHANGE && id == kFilterType) {
        UpdateData(true);
        // Only the cutoff fields depend on the type, so the other groups need no update.
        EnableFilter();
        return true;
    }
    if (code == EN_KILLFOCUS && (id == kLower || id == kUpper)) {
        // The marker tells the coupling which cutoff was just typed. The exchange in reads and
        // couples the pair, the one out shows the outcome, and then the marker returns to Upper,
        // its usual value in other exchanges.
        lastEdited = id == kLower ? CutoffEdit::Lower : CutoffEdit::Upper;
        UpdateData(true);
        UpdateData(false);
        lastEdited = CutoffEdit::Upper;
        return true;
    }
    return CMorlapDlgBase::OnCommand(wParam, lParam);
}

void CMorlapDlg::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    const UINT id = scrollBar ? scrollBar->GetDlgCtrlID() : 0;
    if ((id == kLowerSpin || id == kUpperSpin) && values.filterOn &&
        (values.filterType == MorlapFilterType::BandPass || values.filterType == MorlapFilterType::BandReject)) {
        // None marks the exchanges in this handler as not coming from a typed cutoff; the pair is
        // put right below through the spins instead.
        lastEdited = CutoffEdit::None;
        UpdateData(true);
        auto* lowerSpin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kLowerSpin));
        auto* upperSpin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kUpperSpin));
        const int lower = lowerSpin->GetPos32(), upper = upperSpin->GetPos32();
        // The spin being pressed wins and pushes the other one ahead of it. With both at 500, the
        // lower spin sets upper to 501 and the upper spin sets lower to 499. The shifted ranges
        // make sure the pushed value exists.
        if (lower >= upper) {
            if (id == kLowerSpin)
                upperSpin->SetPos32(lower + 1);
            else
                lowerSpin->SetPos32(upper - 1);
            // Moving the other spin changes its field, so the values are read a second time.
            UpdateData(true);
        }
        lastEdited = CutoffEdit::Upper;
        return;
    }
    CMorlapDlgBase::OnVScroll(code, pos, scrollBar);
}

bool CMorlapDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == kList && hdr->code == LVN_ITEMCHANGED) {
        // A changed tick can take away the last input or bring the first, so OK is judged again.
        if (WindowUtility::SyncCheckOfSelectedItems(reinterpret_cast<const NMLISTVIEW*>(lParam)))
            EnableOk();
        return true;
    }
    return CMorlapDlgBase::OnNotify(wParam, lParam, result);
}

std::vector<WaveProcessingInput> CMorlapDlg::TickedInputs()
{
    std::vector<WaveProcessingInput> inputs;
    for (int i = 0; list && i < list->GetItemCount(); ++i) {
        if (!list->GetCheck(i))
            continue;
        // The item data leads to the row, but scale and cuts come from the cells, since edits are
        // not written back into rows.
        const MorlapRow& row = rows[static_cast<std::size_t>(list->GetItemData(i))];
        inputs.push_back({row.dataIndex, ReadScaleCell(list->GetItemText(i, CListCtrlMorlap::kScale)),
                          list->FrontFrames(i), list->BackFrames(i)});
    }
    return inputs;
}

void CMorlapDlg::KeepPlacement()
{
    // Needs the live window and list, so both closing paths call it before EndDialog.
    WindowUtility::StoreNormalPosition(windowRect, this);
    WindowUtility::GetColumnWidths(columnWidths, list.get());
    // Not the rows' width itself: a window closed maximised, or whose
    // restore the window system has not carried out yet, has rows as wide as
    // the screen, and the next opening is in the normal state.
    keptRowsMargin = RowsMargin();
}

int CMorlapDlg::RowsMargin()
{
    if (!list)
        return 0;
    RECT r{};
    list->GetWindowRect(&r);
    // This is the part of the control's width that the rows do not get, such as its borders and
    // the vertical scroll bar. A list 800 wide with rows of 779 gives 21.
    return (r.right - r.left) - list->GetRowsWidth();
}

void CMorlapDlg::OnOK()
{
    plan = {};
    // The controls must be read before the plan is built, so that a field still being edited is
    // included.
    UpdateData(true);
    CMorlapDetailDlg& details = GetDetailDlg();
    // The plan is complete before the dialog ends, while the list's ticks and cells can still be
    // read.
    plan = BuildWaveProcessingPlan(values, TickedInputs(), details.GetOptions(), timeStretch, details.rules.keepFloat);
    KeepPlacement();
    EndDialog(IDOK);
}

void CMorlapDlg::OnCancel()
{
    // The empty plan tells the caller that there is nothing to run.
    plan = {};
    KeepPlacement();
    EndDialog(IDCANCEL);
}

} // namespace Dialog
