// Renders the Morlap tool dialogs into PNG files for a person to look at.
// Usage: render_morlap_tools <output folder>
#include "Tools/MorlapDlg.h"
#include "Tools/SineWaveDlg.h"
#include "common/DSP/WaveFormat.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowCapture.h"
#include "res/AnalyserResources.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <string>

namespace {

// Opens each dialog with sample values, saves a picture of it and closes it again without a user.
// main prepares the application, the output folder, the resources and an owner window, in that
// order, before it builds the dialogs. Render then installs a driver that does its work while
// DoModal is blocking. The folder and the failure count are shared between the two, and the count
// decides the exit code.
QString folder;
int failures = 0;

// Shows the dialog modally and saves a picture of it once it stands.
void Render(CDialog& dialog, const char* file, std::function<void(CDialog&)> prepare = {})
{
    // Installed before DoModal, which does not return until the driver has ended the dialog.
    platform::ui::SetDialogDriver([&](CDialog& d) {
        // Calling an empty std::function would throw, so the default is skipped.
        if (prepare)
            prepare(d);
        // Pending events are handled first, so that the picture shows the dialog after its drawing
        // and not before.
        platform::ui::PumpEvents();
        const QImage image = platform::ui::GrabWindowImage(&d, false);
        const QString path = folder + "/" + file;
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            // A failed picture is counted and the program goes on, so the remaining ones are still
            // written.
            ++failures;
        }
        d.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    // The driver refers to locals of this call, so it must not stay installed after the return.
    platform::ui::SetDialogDriver({});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_morlap_tools <output folder>\n");
        return 2;
    }
    platform::ui::EnsureApplication();
    folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The resources are a local of main and outlive the dialogs built below, which matters because
    // SetResources receives just a pointer.
    platform::ui::ResourceFile resources;
    std::string error;
    if (!Resources::LoadAnalyserResources(resources, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    platform::ui::SetResources(&resources);
    CWnd owner;
    owner.Create(nullptr, RECT{0, 0, 100, 100});

    Dialog::CMorlapDlg processing(&owner, true, true);
    processing.AddRow(0, L"<録音データ 1>", DSP::MakeWaveFormat(2, 44100, 16), 441000);
    processing.AddRow(2, L"<加工データ 1>", DSP::MakeWaveFormat(1, 48000, 32), 96000);
    processing.AddRow(1, L"voice.wav", DSP::MakeWaveFormat(1, 8000, 8), 24000);
    processing.currentDataIndex = 1;
    processing.showSamples = true;
    processing.values.filterOn = processing.values.equalizerOn = processing.values.pitchOn = true;
    processing.values.filterType = Dialog::MorlapFilterType::BandPass;
    processing.values.lowerCutoff = 300;
    processing.values.upperCutoff = 3400;
    processing.values.bands = {-60, -30, 0, 20, 40, 40, 20, 0, -30, -100};
    Render(processing, "wave_processing.png");
    Render(processing.GetDetailDlg(), "wave_processing_detail.png");

    Dialog::CSineWaveDlg signal(&owner);
    Render(signal, "test_signal_sine.png");
    // The same dialog object serves all signal pictures, so the channel choice and the factor set
    // here stay set for the impulse and the noise.
    signal.values.type = Dialog::TestSignalType::ExponentialChirp;
    signal.values.sweepFactor = 2;
    signal.values.channelsIndex = 1;
    Render(signal, "test_signal_chirp.png");
    signal.values.type = Dialog::TestSignalType::Impulse;
    Render(signal, "test_signal_impulse.png");
    signal.values.type = Dialog::TestSignalType::PinkNoise;
    Render(signal, "test_signal_pink_noise.png");

    owner.DestroyWindow();
    // One or more missing pictures give exit code 1, as do missing resources; a missing argument
    // gives 2.
    if (failures)
        return 1;
    std::printf("written to %s\n", folder.toLocal8Bit().constData());
    return 0;
}
