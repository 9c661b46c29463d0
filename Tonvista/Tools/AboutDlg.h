// The About box: the program's name and version and a link to the help that
// ships with the program.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "ui/Control/MyLinkCtrl.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"

#include <functional>
#include <string>

namespace Dialog {

// The program's icon scaled to the control, on the dialog's background.
class CIconCtrl : public CStatic {
protected:
    void OnPaint() override;
};

// A link that does what its owner says when clicked, rather than hand its
// text to the desktop (which takes web addresses only).
class CActionLinkCtrl : public Control::CMyLinkCtrl {
public:
    std::function<void()> onClick;

protected:
    void OnLButtonDown(UINT flags, POINT point) override;
};

class CAboutDlg : public CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, 2>> {
public:
    static constexpr UINT kTemplateId = 113;
    static constexpr UINT kLinkId = 1138, kIconId = 1139;
    static constexpr const wchar_t* kLinkText = L"Korvex ヘルプ";

    // What the link opens: the shipped help, as the Help command opens it.
    std::function<void()> openHelp;

    CAboutDlg();
    // "Korvex <major>.<minor>"
    static std::wstring NameAndVersion();

protected:
    bool OnInitDialog() override;

private:
    CActionLinkCtrl link;
    CIconCtrl icon;
};

} // namespace Dialog
