#include "Tools/AboutDlg.h"

#include "Settings/ProgramVersion.h"
#include "platform/ui/Window.h"

namespace Dialog {

namespace {
constexpr UINT kNameId = 1137, kCopyrightId = 1136;
}

CAboutDlg::CAboutDlg() : CDlgWithToolTipEx(kTemplateId, nullptr) {}

std::wstring CAboutDlg::NameAndVersion()
{
    return platform::ui::FormatCW("Korvex %u.%u", static_cast<unsigned>(kProgramVersionMajor),
                                  static_cast<unsigned>(kProgramVersionMinor));
}

bool CAboutDlg::OnInitDialog()
{
    CDlgWithToolTipEx::OnInitDialog();
    SetDlgItemText(kNameId, NameAndVersion() + L"\n\n音響解析ソフトウェア");
    SetDlgItemText(kCopyrightId, L"Korvex の開発者たち");
    link.SubclassDlgItem(kLinkId, this);
    link.SetWindowText(kWebAddress);
    return true;
}

} // namespace Dialog
