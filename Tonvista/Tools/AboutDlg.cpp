/*
 * Fills the About box when it opens and attaches two control classes of its own to items of the
 * template. The icon control paints an image from the installed resources, and the link control
 * passes a click to the callback taken from the dialog.
 */
#include "Tools/AboutDlg.h"

#include "Settings/ProgramVersion.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace Dialog {

namespace {
constexpr UINT kNameId = 1137, kCopyrightId = 1136, kProgramIconId = 101;
}

void CIconCtrl::OnPaint()
{
    CPaintDC paint(this);
    const platform::ui::ResourceFile* resources = platform::ui::GetResources();
    const std::string* file = resources ? resources->FindIcon(kProgramIconId) : nullptr;
    RECT client;
    GetClientRect(&client);
    const int side = std::min(client.right, client.bottom);
    // Without installed resources, without the icon, or in an empty client area nothing is drawn.
    if (!file || side <= 0)
        return;
    // Centres the largest square that fits: a client area of 100 by 60 gives side 60, left 20 and
    // top 0.
    const int left = (client.right - side) / 2, top = (client.bottom - side) / 2;
    paint.DrawImageFile(*file, RECT{left, top, left + side, top + side});
}

void CActionLinkCtrl::OnLButtonDown(UINT, POINT)
{
    // The base handler is not called, so the click does nothing but run the callback, if one is
    // set.
    if (onClick)
        onClick();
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
    // The base OnInitDialog has to run first, because these calls look up the dialog's controls.
    icon.SubclassDlgItem(kIconId, this);
    link.SubclassDlgItem(kLinkId, this);
    link.SetWindowText(kLinkText);
    // The callback is copied here, so openHelp must be set before the dialog is initialised; a
    // later change would not reach the link.
    link.onClick = openHelp;
    return true;
}

} // namespace Dialog
