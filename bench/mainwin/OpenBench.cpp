// The main window opening a 10-minute 44.1 kHz stereo WAV file into a tab
// (read, recordings list, tab, selection) and closing it again, and one
// repaint of the whole window with that file shown. Goals: < 1 s to open and
// show; < 20 ms to repaint.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowCapture.h"
#include "res/AnalyserResources.h"
#include "tests/support/SineWav.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

Dialog::CTonvistaDlg* g_window = nullptr;
std::string g_file;

void BM_OpenTenMinuteWav(benchmark::State& state)
{
    for (auto _ : state) {
        g_window->OpenPathList(g_file + "\n");
        platform::ui::PumpEvents();
        state.PauseTiming();
        g_window->CloseDataTab(2);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTenMinuteWav)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RepaintWithTheFileShown(benchmark::State& state)
{
    g_window->OpenPathList(g_file + "\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ui::GrabWindowImage(g_window, false));
    g_window->CloseDataTab(2);
}
BENCHMARK(BM_RepaintWithTheFileShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A smoke run (a tiny minimum time) gets a short file; a measurement the full ten minutes.
    bool smoke = false;
    for (int i = 1; i < argc; ++i)
        smoke = smoke || std::string(argv[i]).find("min_time=0.0") != std::string::npos;
    benchmark::Initialize(&argc, argv);
    platform::ui::EnsureApplication();
    static platform::ui::ResourceFile resources;
    std::string error;
    if (!Resources::LoadAnalyserResources(resources, &error)) {
        std::fprintf(stderr, "resources: %s\n", error.c_str());
        return 1;
    }
    platform::ui::SetResources(&resources);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("korvex-bench-" + std::to_string(::getpid()) + ".wav");
    if (!korvex_test::WriteSineWav(file, 2, 44100, smoke ? 44100 : 44100 * 600))
        return 1;
    g_file = file.string();
    // The live view captures from the start: the virtual device keeps the
    // figures independent of whatever sound server the machine has.
    ::setenv("KORVEX_VIRTUAL_SOUND", "sine:1000", 0);
    platform::ui::SetDialogDriver([](CDialog& dialog) {
        auto* window = dynamic_cast<Dialog::CTonvistaDlg*>(&dialog);
        if (!window) {
            // A message the window raises on the way is answered, not measured.
            dialog.EndDialog(IDCANCEL);
            return;
        }
        g_window = window;
        platform::ui::PumpEvents();
        benchmark::RunSpecifiedBenchmarks();
        dialog.EndDialog(IDCANCEL);
    });
    // The live view captures at once: from a device that is always there.
    setenv("KORVEX_VIRTUAL_SOUND", "sine:1000", 0);
    CSystemProfile::GetCurrent().View.DialogRect = RECT{40, 40, 1000, 760};
    Dialog::CTonvistaDlg dlg;
    dlg.DoModal();
    std::filesystem::remove(file);
    benchmark::Shutdown();
    return 0;
}
