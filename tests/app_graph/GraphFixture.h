// Opening the analyser's main window from its resources in tests, renders and
// benchmarks of its graph part, and a demonstration sound to show in it.
#pragma once

#include "MainWindow/Frame/TonvistaDlg.h"
#include "common/fast_stl/fast_vector.h"
#include "tests/support/MainWindowRun.h"

#include <functional>
#include <vector>

namespace GraphTesting {

// Loads the analyser's resources once; false (with a message on stderr) when they cannot be read.
bool LoadResources();
// Opens the main window, runs body once its loop runs, then closes it as the
// close box does. False when the body never ran.
using korvex_test::RunMainWindow;

// A stored 10-second 44.1 kHz stereo take of a 440 Hz tone with harmonics,
// shown in all five displays as the analysis would show it.
struct DemoData {
    fast_stl::fast_vector<double> wave, spectrum, phase;
    std::vector<fast_stl::fast_vector<double>> columns;
    void ShowIn(Dialog::Graph& graph);
};

} // namespace GraphTesting
