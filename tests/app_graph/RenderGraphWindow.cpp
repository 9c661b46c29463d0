// Renders the analyser's main window with a take shown in its three panes
// (time graph, spectrum and phase, sonograph with its colour bar) into a PNG
// for a person to look at. Usage: render_graph_window <file.png>
#include "GraphFixture.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/WindowCapture.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    if (!GraphTesting::LoadResources())
        return 1;
    CSystemProfile& settings = CSystemProfile::GetCurrent();
    settings.View.DialogRect = RECT{40, 40, 1000, 800};
    settings.FrequencyGraph.Mode = 1; // amplitude and phase
    settings.TimeGraph.MaxValue = 1;

    bool saved = false;
    const std::string path = argv[1];
    GraphTesting::DemoData demo;
    GraphTesting::RunMainWindow([&](Dialog::CTonvistaDlg& dlg) {
        demo.ShowIn(dlg.GetGraph());
        platform::ui::PumpEvents();
        const QImage image = platform::ui::GrabWindowImage(&dlg, false);
        saved = !image.isNull() && image.save(QString::fromStdString(path));
        std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "FAILED", path.c_str(), image.width(), image.height());
    });
    return saved ? 0 : 1;
}
