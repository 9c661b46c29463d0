/*
 * Runs the dialog around three members: options holds the ticks, present the last scan, and
 * preview the text derived from both. Each handler that depends on the ticks first pulls them from
 * the controls, then changes or applies them, rebuilds the preview and pushes everything back.
 * Going back to the current state skips the pull, because the scan overwrites the ticks anyway.
 */
#include "Belvane/BelvaneDlg.h"

#include "Belvane/Preview.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolTip.h"
#include "platform/ui/WindowPlacement.h"

namespace Belvane {

namespace {

// The check box of each item, in item order.
constexpr UINT kItemControls[platform::shell::kItemCount] = {IDC_DESKTOP_USER, IDC_PROGRAMS_USER, IDC_DESKTOP_ALL,
                                                             IDC_PROGRAMS_ALL, IDC_SENDTO,        IDC_OPEN_WITH};

constexpr int kTipAutoPopMs = 32767;
constexpr int kTipMaxWidth = 1000;

bool IsItemControl(UINT id)
{
    for (const UINT control : kItemControls)
        if (control == id)
            return true;
    return false;
}

} // namespace

CBelvaneDlg::CBelvaneDlg(CWnd* parent) : CDlgWithToolTip<CDialog>(IDD_BELVANE, parent)
{
    // The tooltip base asks this callback; here the answer is fixed, with no setting behind it.
    showToolTips = [] { return true; };
}

bool CBelvaneDlg::OnInitDialog()
{
    CDlgWithToolTip<CDialog>::OnInitDialog();
    if (CToolTipCtrl* tips = GetToolTips()) {
        tips->SetDelayTime(TTDT_AUTOPOP, kTipAutoPopMs);
        tips->SetMaxTipWidth(kTipMaxWidth);
    }
    if (const platform::ui::ResourceFile* res = platform::ui::GetResources())
        if (const std::string* icon = res->FindIcon(IDI_BELVANE))
            platform::ui::SetWindowIconFile(this, *icon);

    // Leftovers are dealt with before the first scan, so the state shown first is read after any
    // removal.
    OfferOldItemsRemoval();
    OnCurrentState();
    return true;
}

void CBelvaneDlg::OfferOldItemsRemoval()
{
    const ItemFlags old = ScanOldItems();
    // One flag is enough to ask, and the return after the question keeps it to a single message
    // box however many old items were found.
    for (const int flag : old)
        if (flag) {
            if (::MessageBox(this, L"古い設定が存在します。古い設定を削除しますか？\n(削除しない場合はゴミが残ります)",
                             L"Belvane", MB_YESNO | MB_ICONQUESTION) == IDYES)
                RemoveOldItems();
            return;
        }
}

void CBelvaneDlg::DoDataExchange(CDataExchange* dx)
{
    CDlgWithToolTip<CDialog>::DoDataExchange(dx);
    for (int k = 0; k < platform::shell::kItemCount; ++k)
        DDX_Check(dx, static_cast<int>(kItemControls[k]), options[k]);
    // The preview travels through the same exchange as the ticks, so UpdateData(true) also
    // overwrites the member; handlers therefore rebuild it before UpdateData(false).
    DDX_Text(dx, static_cast<int>(IDC_PREVIEW), preview);
}

bool CBelvaneDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        if (IsItemControl(id)) {
            OnOptionClicked();
            return true;
        }
        switch (id) {
        case IDC_SELECT_ALL:
            SetAllOptions(1);
            return true;
        case IDC_CLEAR_ALL:
            SetAllOptions(0);
            return true;
        case IDC_CURRENT_STATE:
            OnCurrentState();
            return true;
        case IDC_APPLY:
            OnApply();
            return true;
        default:
            break;
        }
    }
    return CDlgWithToolTip<CDialog>::OnCommand(wParam, lParam);
}

void CBelvaneDlg::UpdatePreview()
{
    preview = GenericUtility::Utf8ToWide(PreviewText(options, present, platform::shell::GetTargetProgramPath()));
}

void CBelvaneDlg::OnOptionClicked()
{
    if (!UpdateData(true))
        return;
    UpdatePreview();
    UpdateData(false);
}

void CBelvaneDlg::SetAllOptions(int value)
{
    if (!UpdateData(true))
        return;
    options.fill(value);
    UpdatePreview();
    UpdateData(false);
}

void CBelvaneDlg::OnCurrentState()
{
    ScanItems();
    // With both sets equal the preview reports no change for every item, and ticks not yet applied
    // are dropped.
    options = present;
    UpdatePreview();
    UpdateData(false);
}

void CBelvaneDlg::OnApply()
{
    if (!UpdateData(true))
        return;
    // Judged by the last scan, as the preview showed it.
    ApplyItems(options, present, platform::shell::GetTargetProgramPath());
    // Only present is read again. The ticks stay as chosen, so an item that could not be created
    // still shows as pending in the new preview.
    ScanItems();
    UpdatePreview();
    UpdateData(false);
}

} // namespace Belvane
