// The run of the main window, kept apart from the settings side of start-up.
#pragma once

#include <string>

namespace platform {
class LocalChannelServer;
}

namespace Startup {

class CloseOnSignal;
struct SettingsNotice;

// Runs the main window modally with the start-up list (names each followed
// by "\n"); lists forwarded through the server (when given) reach it while
// it runs, and the signals close it. A run that will not save its settings
// says so in a box over the window once it shows.
void RunMainWindow(const std::string& startupFileList, platform::LocalChannelServer* server,
                   CloseOnSignal& closeOnSignal, const SettingsNotice& notice);

// After the main window has gone: the text in a box of the program's own,
// answered before the run ends (a signal cancels it, once watched).
void ShowClosingNotice(const std::string& text);

} // namespace Startup
