// Renders every tool dialog the main window's commands open, each as the
// command opens it over the real window, into PNGs for a person to look at.
// Usage: render_window_tools <folder>
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowCapture.h"
#include "res/AnalyserResources.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

std::string outFolder;
// Pictures that could not be taken or written; one is enough to make the exit code 1.
int failures = 0;
// Handler for the tool dialog about to open. It is empty until RenderAll sets it for the first
// command, which is why the dialog driver tests it before calling.
std::function<void(CDialog&)> drive;

// Handles pending events first, so the picture shows the window after its outstanding repaints. A
// null image or a failed write is counted and reported, and the run goes on to the next picture.
void Save(CWnd& window, const std::string& name)
{
    platform::ui::PumpEvents();
    const QImage image = platform::ui::GrabWindowImage(&window, false);
    const std::string path = outFolder + "/" + name + ".png";
    const bool ok = !image.isNull() && image.save(QString::fromStdString(path));
    failures += ok ? 0 : 1;
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", path.c_str(), image.width(), image.height());
}

// Adds half a second of a 440 Hz sine, the same in each channel: at 44100 Hz that is 22050
// samples, or 220 whole periods.
void AddTone(Dialog::CTonvistaDlg& window, const std::wstring& name, std::uint32_t rate, int channels)
{
    WaveUtil::CWaveFileEx wave;
    wave.format = DSP::MakeWaveFormat(static_cast<unsigned>(channels), rate, 16);
    wave.channels.resize(static_cast<std::size_t>(channels));
    for (auto& channel : wave.channels)
        for (std::uint32_t i = 0; i < rate / 2; ++i)
            channel.push_back(0.5 * std::sin(6.283185307179586 * 440 * i / rate));
    window.GetToolOwner().AddDataFromMemory(wave, name, true);
}

void RenderAll(Dialog::CTonvistaDlg& window)
{
    // Morlap is looked for in the first folder. File names are appended to it directly, so the
    // closing slash is needed.
    window.GetChildTools().Initialise(KORVEX_BIN_DIR "/", outFolder + "/");
    AddTone(window, L"voice take 1", 44100, 2);
    AddTone(window, L"voice take 2", 44100, 1);
    AddTone(window, L"room 8k", 8000, 1);
    // Tab 0 is live and tab 1 the recording target, so tab 2 is "voice take 1".
    window.GetTabPart().SetCurSel(2, true);

    const struct {
        const char* name;
        void (Dialog::CTonvistaDlg::*open)();
    } commands[] = {
        {"wave_processing", &Dialog::CTonvistaDlg::OnToolMorlap},
        {"test_signal", &Dialog::CTonvistaDlg::OnToolSineWave},
        {"correlation_partner", &Dialog::CTonvistaDlg::OnToolCorrelation},
        {"recording_list", &Dialog::CTonvistaDlg::OnToolDataList},
        {"cut_out", &Dialog::CTonvistaDlg::OnToolPickUp},
        {"settings_image", &Dialog::CTonvistaDlg::OnEditCopySetting},
        {"about", &Dialog::CTonvistaDlg::OnHelpVersion},
    };
    for (const auto& c : commands) {
        drive = [&c](CDialog& d) {
            // The picture is taken before the click, which brings up the detail dialog while this
            // handler is still running.
            Save(d, c.name);
            if (d.GetTemplateId() == 119) // the detail dialog opens from the WAV processing dialog
                d.GetDlgItem(1104)->SendMessage(BM_CLICK);
        };
        (window.*c.open)();
    }
}

} // namespace

// Returns 2 for wrong usage, and 1 when the resources do not load, a picture fails or the main
// window never reached the driver.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    outFolder = argv[1];
    setenv("KORVEX_VIRTUAL_SOUND", "sine:1000", 1);
    platform::ui::EnsureApplication();
    // Static because SetResources below is handed its address, which has to stay valid while
    // windows use it.
    static platform::ui::ResourceFile resources;
    std::string error;
    if (!Resources::LoadAnalyserResources(resources, &error)) {
        std::fprintf(stderr, "resources: %s\n", error.c_str());
        return 1;
    }
    platform::ui::SetResources(&resources);
    // Answers message boxes with Cancel, so a run with nobody at the screen does not wait on one.
    platform::ui::SetMessageBoxChooser([](const platform::ui::MessageBoxRequest&) { return IDCANCEL; });
    bool ran = false;
    // The main window is a dialog too and arrives here first. The tool dialogs opened by RenderAll
    // come back into this same driver while the call for the main window is still running.
    platform::ui::SetDialogDriver([&](CDialog& dialog) {
        auto* window = dynamic_cast<Dialog::CTonvistaDlg*>(&dialog);
        if (!window) {
            // Dialog 120 is saved here under its own name; `drive` would write it over the picture
            // of the WAV processing dialog that opened it.
            if (dialog.GetTemplateId() == 120)
                Save(dialog, "wave_processing_detail");
            else if (drive)
                drive(dialog);
            return;
        }
        platform::ui::PumpEvents();
        RenderAll(*window);
        ran = true;
        dialog.EndDialog(IDCANCEL);
    });
    // A fixed place and a size of 960 x 720, set before the window is made.
    CSystemProfile::GetCurrent().View.DialogRect = RECT{40, 40, 1000, 760};
    {
        Dialog::CTonvistaDlg window;
        window.DoModal();
    }
    return ran && failures == 0 ? 0 : 1;
}
