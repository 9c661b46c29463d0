/*
 * Starts outside programs for menu commands: sound tools from lists of candidates, and files or
 * addresses through xdg-open. Starting goes through startProgram, and without one the commands
 * simply return false. True means that a program was started, not that it did its work.
 */
#include "MainWindow/Bars/MenuCommands.h"

#include "common/GenericUtility/AppUtility.h"
#include "platform/core/Process.h"

#include <filesystem>

namespace Dialog {

bool MenuCommands::StartDetached(const std::vector<std::string>& argv)
{
    // A desktop program writes what it likes; none of it belongs in our terminal.
    const platform::ProcessOptions options{"", platform::ChildStream::Discard, platform::ChildStream::Discard};
    std::unique_ptr<platform::Process> process = platform::Process::Start(argv, options);
    if (!process)
        return false;
    // The Process object is destroyed on return and nothing here waits for the child, so it is let
    // go first.
    process->Detach();
    return true;
}

// Each list is in order of preference: the desktop's own panel leads for the devices, the mixer
// for the volumes. The lists are static, so the returned reference stays valid, also for an
// unknown command.
const std::vector<std::vector<std::string>>& MenuCommands::SoundToolCandidates(UINT commandId)
{
    // The mixer's tabs: 3 output devices, 4 input devices, 5 configuration.
    static const std::vector<std::vector<std::string>> device{
        {"gnome-control-center", "sound"}, {"pavucontrol", "--tab=5"}, {"pavucontrol-qt", "--tab=5"}};
    static const std::vector<std::vector<std::string>> play{
        {"pavucontrol", "--tab=3"}, {"pavucontrol-qt", "--tab=3"}, {"gnome-control-center", "sound"}};
    static const std::vector<std::vector<std::string>> record{
        {"pavucontrol", "--tab=4"}, {"pavucontrol-qt", "--tab=4"}, {"gnome-control-center", "sound"}};
    static const std::vector<std::vector<std::string>> none;
    switch (commandId) {
    case kDeviceSetting:
        return device;
    case kPlayVolume:
        return play;
    case kRecordVolume:
        return record;
    default:
        return none;
    }
}

bool MenuCommands::StartFirst(const std::vector<std::vector<std::string>>& candidates) const
{
    for (const std::vector<std::string>& argv : candidates)
        if (startProgram && startProgram(argv))
            return true;
    return false;
}

bool MenuCommands::OpenWithDesktop(const std::string& target) const
{
    // The target is one argument of its own, so spaces in it do not split it.
    return !target.empty() && startProgram && startProgram({"xdg-open", target});
}

std::string MenuCommands::DefaultHelpFile() { return GenericUtility::GetModuleDirectory() + "help/index.html"; }

bool MenuCommands::OpenHelpFile() const
{
    std::error_code error;
    // With an error_code the check returns false instead of throwing, so a missing or unreadable
    // help file starts nothing.
    return std::filesystem::is_regular_file(helpFile, error) && OpenWithDesktop(helpFile);
}

} // namespace Dialog
