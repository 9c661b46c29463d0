// The main window made from the program's resources with its child tools
// beside the build, and one driver for every modal dialog: the window runs
// the test's body, any other dialog goes to `drive` (Cancel without one).
// Message boxes are recorded and answered by `answer` (OK without one).
#pragma once

#include "../mainwin/MainWindowFixture.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"
#include "tests/support/MainWindowRun.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace apptools_test {

using Dialog::CTonvistaDlg;

class ToolWindowTest : public mainwin_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            captions.push_back(r.caption);
            return answer ? answer(r) : IDOK;
        });
    }

    void RunWindow(const std::function<void(CTonvistaDlg&)>& body)
    {
        bool ran = false;
        platform::ui::SetDialogDriver([&](CDialog& d) {
            auto* window = dynamic_cast<CTonvistaDlg*>(&d);
            if (!window) {
                ++opened;
                if (drive)
                    drive(d);
                return;
            }
            platform::ui::PumpEvents();
            window->GetChildTools().Initialise(KORVEX_BIN_DIR "/", Folder().string() + "/");
            body(*window);
            ran = true;
            korvex_test::CloseWithoutSaveQuestion(*window);
        });
        {
            CTonvistaDlg window;
            window.DoModal();
        }
        platform::ui::SetDialogDriver({});
        EXPECT_TRUE(ran);
    }

    // A new unsaved recording of mono 16-bit samples, through the window's
    // own way for sounds made in the process.
    static void AddSound(CTonvistaDlg& window, const std::wstring& name, std::uint32_t rate,
                         const std::function<double(double)>& signal, double seconds)
    {
        WaveUtil::CWaveFileEx wave;
        wave.format = DSP::MakeWaveFormat(1, rate, 16);
        wave.channels.resize(1);
        const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
        for (std::size_t i = 0; i < frames; ++i)
            wave.channels[0].push_back(signal(static_cast<double>(i) / rate));
        ASSERT_TRUE(window.GetToolOwner().AddDataFromMemory(wave, name, true));
    }

    static void Click(CWnd& dialog, UINT id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }
    static void Type(CWnd& dialog, UINT id, const std::wstring& text)
    {
        CWnd* edit = dialog.GetDlgItem(id);
        edit->SetWindowText(text);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit->GetSafeHwnd()));
    }

    std::function<void(CDialog&)> drive;
    std::function<int(const platform::ui::MessageBoxRequest&)> answer;
    std::vector<std::wstring> captions;
    int opened = 0;
};

} // namespace apptools_test
