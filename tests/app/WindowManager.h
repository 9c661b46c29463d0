// A real window manager (openbox) on the fixture's X server, for the
// behaviours that only show where frames, stacking and moves are the window
// manager's: boxes above their owners, windows moved by their title bars,
// rectangles saved and restored across starts.
#pragma once

#include "DesktopFixture.h"

#include <memory>
#include <string>

namespace desktop_test {

// Reads one property of a window (or of the root window: "-root") as xprop prints it.
inline std::string WindowProperty(const std::string& window, const std::string& property)
{
    std::vector<std::string> args{"xprop"};
    if (window == "-root")
        args.push_back("-root");
    else
        args.insert(args.end(), {"-id", window});
    args.push_back(property);
    return korvex_test::RunProgram("/usr/bin/env", args).out;
}

// openbox with its built-in defaults (no user configuration), running until
// the object goes; Running() once it manages the screen.
class WindowManager {
public:
    static bool Available() { return OnPath("openbox") && OnPath("xprop"); }

    WindowManager()
    {
        config_ = std::make_unique<korvex_test::TempFolder>("korvex-openbox");
        // An empty configuration folder: openbox falls back to its defaults
        // and reads nothing of the user's.
        process_ = korvex_test::StartProgram("/usr/bin/env",
                                             {"XDG_CONFIG_HOME=" + config_->File("config"),
                                              "XDG_CONFIG_DIRS=" + config_->File("none"), "openbox", "--sm-disable"});
        // The manager announces itself on the root window once it has the screen.
        WaitFor([&] {
            return WindowProperty("-root", "_NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos ||
                   (process_ && process_->Wait(0) == WAIT_OBJECT_0);
        });
    }
    ~WindowManager()
    {
        if (!process_)
            return;
        process_->Kill(SIGTERM);
        process_->Wait(kGuardMs);
        // The root keeps the announcement of a manager that is gone; the next
        // one must not be taken for running before it has the screen.
        korvex_test::RunProgram("/usr/bin/env", {"xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"});
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const
    {
        return process_ && process_->Wait(0) != WAIT_OBJECT_0 &&
               WindowProperty("-root", "_NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    }

private:
    std::unique_ptr<korvex_test::TempFolder> config_;
    std::unique_ptr<platform::Process> process_;
};

} // namespace desktop_test
