/*
 * Sets up the frame window from a template built in code and takes file lists from two sources:
 * the startup string and messages forwarded by another instance. Both end in OpenPathList, which
 * prints the names. The option sheet is made once, on the current system profile, and shared by
 * the methods that show or query it.
 */
#include "MainWindow/TonvistaDlg.h"

#include "Options/OptionDlg.h"
#include "Settings/SystemProfile.h"
#include "Startup/ForwardedList.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdio>

namespace Dialog {

namespace {

const platform::ui::DialogTemplate& FrameTemplate()
{
    // Static, because the constructor passes on its address; it is built on the first call.
    static const platform::ui::DialogTemplate t = [] {
        platform::ui::DialogTemplate d;
        d.name = "IDD_TONVISTA_DIALOG";
        d.cx = 400;
        d.cy = 260;
        d.caption = L"Korvex";
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
        return d;
    }();
    return t;
}

} // namespace

CTonvistaDlg::CTonvistaDlg() { UseTemplate(&FrameTemplate()); }

CTonvistaDlg::~CTonvistaDlg() = default;

bool CTonvistaDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetOptionDlg();
    if (!startupFileList.empty()) {
        const std::string list = std::move(startupFileList);
        // A moved-from string has unspecified content, so it is emptied explicitly.
        startupFileList.clear();
        OpenPathList(list);
    }
    return true;
}

bool CTonvistaDlg::OnCopyData(std::uint32_t tag, std::span<const std::uint8_t> data)
{
    const std::optional<std::string> list = Startup::DecodeFileList(tag, data);
    if (!list)
        return false;
    // A valid but empty list counts as taken, yet leaves the window where it is.
    if (list->empty())
        return true;
    if (IsIconic(this)) {
        WINDOWPLACEMENT placement;
        GetWindowPlacement(this, &placement);
        placement.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(this, &placement);
    }
    QWidget* w = GetWidget();
    // The offscreen platform has no stacking order and complains when asked.
    if (w && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        w->raise();
        w->activateWindow();
    }
    OpenPathList(*list);
    return true;
}

void CTonvistaDlg::OpenPathList(const std::string& joined)
{
    // Until the window opens recordings, each file it would open is named.
    for (const std::string& name : Startup::SplitFileList(joined))
        std::printf("open %s\n", name.c_str());
    // Output to a pipe or file is buffered, so the names would otherwise appear late.
    std::fflush(stdout);
}

COptionDlg* CTonvistaDlg::GetOptionDlg()
{
    if (!optionDlg) {
        auto sheet = std::make_shared<COptionDlg>(this, &CSystemProfile::GetCurrent());
        // The member is set after creation has succeeded; a failure leaves it null and the next
        // call tries again.
        if (!sheet->CreateSheet(this))
            return nullptr;
        optionDlg = std::move(sheet);
    }
    return optionDlg.get();
}

void CTonvistaDlg::ShowOptionDlg(bool show)
{
    if (COptionDlg* sheet = GetOptionDlg())
        sheet->ShowWindow(show);
}

bool CTonvistaDlg::IsOptionDlgShown() const { return optionDlg && optionDlg->IsWindowVisible(); }

void CTonvistaDlg::ApplySystemProfile(const CSystemProfile&, const CSystemProfile&)
{
    // The frame has no part yet that shows a setting, so no change reaches
    // anything here.
}

} // namespace Dialog
