/*
 * Edits the rules for combining recordings of different formats and turns them into option
 * arguments. DoDataExchange moves the rules to and from the controls, and BuildOptions derives the
 * option strings from the rules. The strings are a stored copy, rebuilt in OnOK, so code that
 * changes the rules directly has to call BuildOptions before GetOptions shows the change.
 */
#include "Tools/MorlapDetailDlg.h"

#include "platform/ui/Controls.h"
#include "ui/WindowUtility/Placement.h"

namespace Dialog {

namespace {

enum : UINT { kChannels = 1105, kSamples = 1106, kRate = 1107, kBits = 1108, kNormalize = 1109, kKeepFloat = 1110 };
constexpr UINT kDefaults = 1034;

void Fill(CWnd* dialog, UINT id, std::initializer_list<const wchar_t*> items)
{
    auto* combo = static_cast<CComboBox*>(dialog->GetDlgItem(id));
    // Emptying the combo first keeps the item indices equal to positions in the given list.
    combo->ResetContent();
    for (const wchar_t* item : items)
        combo->AddString(item);
}

} // namespace

CMorlapDetailDlg::CMorlapDetailDlg(CWnd* parent, bool enableFftw)
    : CMorlapDetailDlgBase(IDD, parent), enableFftw(enableFftw)
{
    // Makes GetOptions valid from the start, since the owner reads it even if this dialog was
    // never opened.
    BuildOptions();
}

const std::vector<std::string>& CMorlapDetailDlg::BuildOptions()
{
    options = rules.BuildOptions(enableFftw);
    return options;
}

void CMorlapDetailDlg::DoDataExchange(CDataExchange* dx)
{
    CMorlapDetailDlgBase::DoDataExchange(dx);
    DDX_CBIndex(dx, kChannels, rules.channels);
    DDX_CBIndex(dx, kSamples, rules.samples);
    DDX_CBIndex(dx, kRate, rules.rate);
    DDX_CBIndex(dx, kBits, rules.bits);
    DDX_CBIndex(dx, kNormalize, rules.normalize);
    int keepFloat = rules.keepFloat ? 1 : 0;
    DDX_Check(dx, kKeepFloat, keepFloat);
    rules.keepFloat = keepFloat != 0;
}

bool CMorlapDetailDlg::OnInitDialog()
{
    CMorlapDetailDlgBase::OnInitDialog();
    // The exchange stores the selected index in the rules, so the order of these texts fixes the
    // meaning of the stored numbers. Reordering them would change the rules without any visible
    // error.
    for (const UINT id : {kChannels, kSamples})
        Fill(this, id, {L"多い方に合わせる", L"少ない方に合わせる", L"エラーとする"});
    for (const UINT id : {kRate, kBits})
        Fill(this, id, {L"大きい方に合わせる", L"小さい方に合わせる", L"エラーとする"});
    Fill(this, kNormalize,
         {L"範囲外のデータが存在するときのみ、範囲内に収まるようにスケーリングする",
          L"範囲外のデータを、範囲内に収まるように丸める",
          L"最大のデータが範囲内いっぱいに収まるように、常にスケーリングする"});
    // The selections are set once more here, because a combo without items cannot take an index.
    UpdateData(false);
    WindowUtility::RestoreWindowPlacement(this, windowRect, SW_SHOW);
    return true;
}

bool CMorlapDetailDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kDefaults && HIWORD(wParam) == BN_CLICKED) {
        rules = MorlapDetailRules{};
        UpdateData(false);
        return true;
    }
    return CMorlapDetailDlgBase::OnCommand(wParam, lParam);
}

void CMorlapDetailDlg::OnOK()
{
    // A failed exchange keeps the dialog open with the old options.
    if (!UpdateData(true))
        return;
    // Has to follow the exchange, as it reads the rules just taken from the controls.
    BuildOptions();
    WindowUtility::StoreNormalPosition(windowRect, this);
    CMorlapDetailDlgBase::OnOK();
}

void CMorlapDetailDlg::OnCancel()
{
    WindowUtility::StoreNormalPosition(windowRect, this);
    CMorlapDetailDlgBase::OnCancel();
}

} // namespace Dialog
