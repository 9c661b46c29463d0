// What the main window's menu commands start outside the program: the help
// that ships with the program in the desktop's browser and the desktop's
// sound settings or mixer.
// Programs are started from an argument vector, never through a shell, and
// left running on their own.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "platform/ui/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace Dialog {

class MenuCommands : public DlgInternal {
public:
    static constexpr UINT kDeviceSetting = 33405, kPlayVolume = 33406, kRecordVolume = 33407;

    // Starts a program with its arguments, not waiting for it; true when it
    // started. Replaceable, so that tests see what would start.
    using ProgramStarter = std::function<bool(const std::vector<std::string>& argv)>;
    ProgramStarter startProgram = StartDetached;
    static bool StartDetached(const std::vector<std::string>& argv);

    // The programs a system sound-tool command tries, in order: the desktop's
    // own settings first, then the mixers found on most desktops.
    static const std::vector<std::vector<std::string>>& SoundToolCandidates(UINT commandId);
    // True when one of them started; later ones are not tried.
    bool StartFirst(const std::vector<std::vector<std::string>>& candidates) const;

    // A file or web address in the desktop's default program for it.
    bool OpenWithDesktop(const std::string& target) const;

    // The help page shipped beside the program; tests may point elsewhere.
    // No help lives anywhere else: the Help command, the latest help page
    // and the About box's link all open this one.
    std::string helpFile = DefaultHelpFile();
    static std::string DefaultHelpFile();
    // False when the page is not there or could not be handed over.
    bool OpenHelpFile() const;
};

} // namespace Dialog
