// The program object: its start-up does the work of the whole process, from
// the command line through the settings, the language library and the
// single-instance check to the main window's run and the final save.
#pragma once

#include "Startup/CloseOnSignal.h"

#include <string>
#include <vector>

class CTonvistaApp {
public:
    // The whole run on the given arguments (an untouched copy of the
    // process's own, the program first); returns the exit code. The Qt
    // application must exist.
    int InitInstance(const std::vector<std::string>& args);

private:
    // Caught from the program object's making on, before main, so that a
    // signal during start-up still ends the process through its normal end.
    Startup::CloseOnSignal closeOnSignal;
};
