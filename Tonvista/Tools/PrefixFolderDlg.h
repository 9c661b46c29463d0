// The common part of the dialogs that ask for a file-name prefix and a folder
// to write into (cut-out, sequential recording): the two edits, the "..."
// folder picker, the checks at OK, the layout (width only) and the window
// rectangle kept between runs.
#pragma once

#include "platform/ui/Dialog.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"
#include "ui/Dialog/ResizableDialog.h"

#include <string>

namespace Dialog {

class CPrefixFolderDlg
    : public CResizableDialog<CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, 2>>, 0, 0, CResizeGripper> {
public:
    struct ControlIds {
        UINT prefix, folder, browse;
    };

    CPrefixFolderDlg(UINT templateId, CWnd* parent, ControlIds ids);

    std::wstring prefix;
    std::wstring folder; // with a trailing "/" after every exchange, unless empty
    RECT windowRect{};   // when the dialog last closed; empty at first

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void SetupLayout(DialogUtility::CDialogSizeHelper* helper) override;
    // Reads the dialog's data and shows it again, so that a clamped number
    // or the folder's trailing "/" shows at once.
    void ReadAndShow();

private:
    void Close(int result);

    ControlIds ids;
    SIZE openingSize{};
};

} // namespace Dialog
