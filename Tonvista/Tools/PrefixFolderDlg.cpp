/*
 * Moves prefix and folder between the edits and the object, and lets the dialog end with OK only
 * when both pass the check. OnOK and OnCancel both leave through Close, so the window rectangle is
 * kept either way and OnInitDialog can restore it. Derived dialogs add their own fields by
 * extending DoDataExchange and OnCommand and calling these versions for the rest.
 */
#include "Tools/PrefixFolderDlg.h"

#include "Tools/ToolText.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "ui/Dialog/FileDialogEx.h"
#include "ui/WindowUtility/Placement.h"

namespace Dialog {

CPrefixFolderDlg::CPrefixFolderDlg(UINT templateId, CWnd* parent, ControlIds ids)
    : CResizableDialog(templateId, parent), ids(ids)
{
}

bool CPrefixFolderDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    WindowUtility::RestoreWindowPlacement(this, windowRect, SW_SHOWNORMAL);
    return true;
}

void CPrefixFolderDlg::DoDataExchange(CDataExchange* dx)
{
    CResizableDialog::DoDataExchange(dx);
    DDX_Text(dx, ids.prefix, prefix);
    DDX_Text(dx, ids.folder, folder);
    // Runs after the edits are exchanged, so a slash added while reading reaches the screen only
    // with the next showing exchange.
    AddTrailingSlash(folder);
}

void CPrefixFolderDlg::ReadAndShow()
{
    UpdateData(true);
    UpdateData(false);
}

bool CPrefixFolderDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == ids.browse && code == BN_CLICKED) {
        // Reads the edits first; otherwise the showing exchange below would overwrite a prefix
        // typed just before the click with the old one.
        UpdateData(true);
        std::string chosen = GenericUtility::WideToUtf8(folder);
        if (SelectFolder(chosen, this))
            folder = GenericUtility::Utf8ToWide(chosen);
        UpdateData(false);
        return true;
    }
    if (id == ids.folder && code == EN_KILLFOCUS) {
        ReadAndShow();
        return true;
    }
    return CResizableDialog::OnCommand(wParam, lParam);
}

void CPrefixFolderDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    // Zero means both are accepted; anything else is the string id of the message, and the dialog
    // stays open for a correction.
    if (const UINT message = CheckPrefixAndFolder(prefix, folder)) {
        AfxMessageBox(LoadToolString(message), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Close(IDOK);
}

void CPrefixFolderDlg::OnCancel() { Close(IDCANCEL); }

void CPrefixFolderDlg::Close(int result)
{
    // The rectangle has to be taken while the window still stands, so this comes before EndDialog.
    WindowUtility::StoreNormalPosition(windowRect, this);
    sizeHelper.reset();
    EndDialog(result);
}

void CPrefixFolderDlg::SetupLayout(DialogUtility::CDialogSizeHelper* helper)
{
    RECT r;
    GetWindowRect(&r);
    // The opening height serves as both the lower and the upper limit, which fixes it, while -1
    // leaves the width without an upper limit.
    openingSize = SIZE{r.right - r.left, r.bottom - r.top};
    const SIZE maxSize{-1, openingSize.cy}; // width only
    helper->SetSizeLimits(&openingSize, &maxSize);
    helper->AddSize(GetDlgItem(ids.prefix), DialogUtility::FactorHorizontal, 1);
    helper->AddSize(GetDlgItem(ids.folder), DialogUtility::FactorHorizontal, 1);
    helper->AddPosition(GetDlgItem(ids.browse), DialogUtility::FactorHorizontal, 1);
    helper->AddPosition(GetDlgItem(IDOK), DialogUtility::FactorBoth, 1);
    helper->AddPosition(GetDlgItem(IDCANCEL), DialogUtility::FactorBoth, 1);
}

} // namespace Dialog
