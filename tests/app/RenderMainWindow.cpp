// Renders the analyser's whole main window (menu bar, tool bar, panes, status
// bar), as the program opens it on the current settings, into a PNG for a
// person to look at. Usage: render_main_window <file.png> [sound.wav]; a
// sound file given is opened first, as from the command line, so that its
// tab shows.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowCapture.h"
#include "res/AnalyserResources.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <file.png> [sound.wav]\n", argv[0]);
        return 2;
    }
    platform::ui::EnsureApplication();
    static platform::ui::ResourceFile resources;
    std::string error;
    if (!Resources::LoadAnalyserResources(resources, &error)) {
        std::fprintf(stderr, "resources: %s\n", error.c_str());
        return 1;
    }
    platform::ui::SetResources(&resources);

    bool saved = false;
    const std::string path = argv[1];
    platform::ui::SetDialogDriver([&](CDialog& dialog) {
        if (!dynamic_cast<Dialog::CTonvistaDlg*>(&dialog))
            return;
        platform::ui::PumpEvents();
        const QImage image = platform::ui::GrabWindowImage(&dialog, false);
        saved = !image.isNull() && image.save(QString::fromStdString(path));
        std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "FAILED", path.c_str(), image.width(), image.height());
        dialog.EndDialog(IDCANCEL);
    });
    // A window of a size a person works with, as a saved placement gives it.
    CSystemProfile::GetCurrent().View.DialogRect = RECT{40, 40, 1000, 760};
    Dialog::CTonvistaDlg dlg;
    if (argc == 3)
        dlg.startupFileList = std::string(argv[2]) + "\n";
    dlg.DoModal();
    return saved ? 0 : 1;
}
