// The About box: the program's name and version and a link to its web page.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "ui/Control/MyLinkCtrl.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"

#include <string>

namespace Dialog {

// The program's icon scaled to the control, on the dialog's background.
class CIconCtrl : public CStatic {
protected:
    void OnPaint() override;
};

class CAboutDlg : public CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, 2>> {
public:
    static constexpr UINT kTemplateId = 113;
    static constexpr UINT kLinkId = 1138, kIconId = 1139;
    static constexpr const wchar_t* kWebAddress = L"https://korvex.example.org/";

    CAboutDlg();
    // "Korvex <major>.<minor>"
    static std::wstring NameAndVersion();

protected:
    bool OnInitDialog() override;

private:
    Control::CMyLinkCtrl link;
    CIconCtrl icon;
};

} // namespace Dialog
