// Renders the analyser's main window with a take shown in its three panes
// (time graph, spectrum and phase, sonograph with its colour bar) into a PNG
// for a person to look at. Usage: render_graph_window <file.png> [--live]
// With --live the panes show what the capture device gives for two seconds
// instead (KORVEX_VIRTUAL_SOUND chooses the sound; a 1 kHz sine when unset).
#include "GraphFixture.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/WindowCapture.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    const bool live = argc == 3 && std::strcmp(argv[2], "--live") == 0;
    if (argc != 2 && !live) {
        std::fprintf(stderr, "usage: %s <file.png> [--live]\n", argv[0]);
        return 2;
    }
    if (live)
        ::setenv("KORVEX_VIRTUAL_SOUND", "sine:1000:0.5", 0);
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
        if (live) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < end) {
                platform::ui::PumpEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else {
            demo.ShowIn(dlg.GetGraph());
        }
        platform::ui::PumpEvents();
        const QImage image = platform::ui::GrabWindowImage(&dlg, false);
        saved = !image.isNull() && image.save(QString::fromStdString(path));
        std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "FAILED", path.c_str(), image.width(), image.height());
    });
    return saved ? 0 : 1;
}
