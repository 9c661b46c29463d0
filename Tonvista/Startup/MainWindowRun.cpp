#include "Startup/MainWindowRun.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "Startup/CloseOnSignal.h"
#include "Startup/ForwardReceiver.h"
#include "Startup/IniLocation.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/System.h"
#include "platform/ui/MessageBox.h"
#include "res/AnalyserResources.h"
#include "ui/Dialog/WindowSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace Startup {

namespace {

// The templates, menus and strings every window of the program reads. They
// are compiled in, so a failure is a fault of the build: said, and the
// windows that need them do not open.
void InstallResources()
{
    static platform::ui::ResourceFile resources;
    std::string error;
    if (Resources::LoadAnalyserResources(resources, &error))
        platform::ui::SetResources(&resources);
    else
        std::fprintf(stderr, "Korvex: resources: %s\n", error.c_str());
}

// Windows ask the current settings at each use, so a change applies at once.
void BindWindowSettings()
{
    Dialog::BindWindowSettings({
        [] { return CSystemProfile::GetCurrent().System.IsClientAreaSimulatesCaption(); },
        [] { return CSystemProfile::GetCurrent().System.IsToolHelpEnabled(); },
    });
}

// For scripts and tests that drive the real program: with KORVEX_REPORT_TABS
// set, each data tab's title is written to standard output as it appears.
void ReportTabsWhenAsked(Dialog::CTonvistaDlg& dlg)
{
    if (platform::GetEnvironmentVariable("KORVEX_REPORT_TABS").empty())
        return;
    dlg.GetTabPart().onAdded = [](int index, const std::wstring& title) {
        std::printf("tab %d %s\n", index, GenericUtility::WideToUtf8(title).c_str());
        std::fflush(stdout);
    };
}

// With KORVEX_REPORT_BOXES naming a file, each message box's caption and
// text are added to it, a line a box, as it opens: the window system shows
// only the caption, and a script must be able to name a box it did not expect.
void ReportBoxesWhenAsked()
{
    const std::string path = platform::GetEnvironmentVariable("KORVEX_REPORT_BOXES");
    if (path.empty())
        return;
    platform::ui::SetMessageBoxReporter([path](const platform::ui::MessageBoxRequest& box) {
        std::string text = GenericUtility::WideToUtf8(box.text);
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (std::FILE* f = std::fopen(path.c_str(), "a")) {
            std::fprintf(f, "%s: %s\n", GenericUtility::WideToUtf8(box.caption).c_str(), text.c_str());
            std::fclose(f);
        }
    });
}

// The main window with the start-up notice in a box over it. The box is
// posted as the window is made, so it opens once the window shows and its
// loop runs: over the window, owned by it.
class MainWindowWithNotice final : public Dialog::CTonvistaDlg {
public:
    explicit MainWindowWithNotice(std::wstring notice) : notice(std::move(notice)) {}

protected:
    static constexpr UINT kShowNotice = WM_APP + 1;

    bool OnInitDialog() override
    {
        const bool result = CTonvistaDlg::OnInitDialog();
        if (!notice.empty())
            PostMessage(kShowNotice);
        return result;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != kShowNotice)
            return CTonvistaDlg::WindowProc(msg, wParam, lParam);
        const std::wstring text = std::exchange(notice, {});
        if (!text.empty())
            MessageBox(this, text, L"Korvex", MB_OK | MB_ICONWARNING);
        return 0;
    }

private:
    std::wstring notice;
};

} // namespace

void RunMainWindow(const std::string& startupFileList, platform::LocalChannelServer* server,
                   CloseOnSignal& closeOnSignal, const SettingsNotice& notice)
{
    ReportBoxesWhenAsked();
    InstallResources();
    BindWindowSettings();
    MainWindowWithNotice dlg(GenericUtility::Utf8ToWide(SettingsNoticeText(notice)));
    dlg.startupFileList = startupFileList;
    ReportTabsWhenAsked(dlg);
    std::optional<ForwardReceiver> receiver;
    if (server)
        receiver.emplace(*server, [&dlg](std::uint32_t tag, std::span<const std::uint8_t> data) {
            return dlg.OnCopyData(tag, data);
        });
    closeOnSignal.Watch(dlg);
    dlg.DoModal();
}

void ShowClosingNotice(const std::string& text)
{
    MessageBox(nullptr, GenericUtility::Utf8ToWide(text), L"Korvex", MB_OK | MB_ICONWARNING);
}

} // namespace Startup
