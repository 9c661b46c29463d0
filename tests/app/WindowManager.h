// A real window manager (openbox) on the fixture's X server, for the
// behaviours that only show where frames, stacking and moves are the window
// manager's: boxes above their owners, windows moved by their title bars,
// rectangles saved and restored across starts.
#pragma once

#include "DesktopFixture.h"

#include <memory>
#include <string>
#include <vector>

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

// The value of one property as xprop prints it after "= "; empty when the
// window has none.
inline std::string PropertyValue(const std::string& window, const std::string& property)
{
    const std::string out = WindowProperty(window, property);
    const std::size_t at = out.find(" = ");
    if (at == std::string::npos)
        return {};
    const std::size_t end = out.find('\n', at);
    return out.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
}

// The windows a property names (WM_TRANSIENT_FOR, the root's client lists
// bottom first), in xdotool's decimal form.
inline std::vector<std::string> NamedWindows(const std::string& window, const std::string& property)
{
    // "NAME(WINDOW): window id # 0x.., 0x.."
    std::vector<std::string> out;
    const std::string value = WindowProperty(window, property);
    const std::size_t ids = value.find(" # ");
    if (ids == std::string::npos)
        return out;
    for (std::size_t at = value.find("0x", ids); at != std::string::npos; at = value.find("0x", at + 2))
        out.push_back(std::to_string(std::stoul(value.substr(at), nullptr, 16)));
    return out;
}

// openbox with its built-in defaults (no user configuration), running until
// the object goes; Running() once it manages the screen.
class WindowManager {
public:
    static bool Available() { return OnPath("openbox") && OnPath("xprop"); }

    WindowManager()
    {
        config_ = std::make_unique<korvex_test::TempFolder>("korvex-openbox");
        // A manager running before is replaced: this one has the screen once
        // the root names another.
        const std::string before = Announcement();
        // A manager that ended without taking the screen (a busy server that
        // refused it, one before it still letting go) is started again; it
        // takes the screen over from any other.
        const auto taken = [&] { return Running() && Announcement() != before; };
        for (int attempt = 0; attempt < kStartAttempts && !taken(); ++attempt) {
            // An empty configuration folder: openbox falls back to its
            // defaults and reads nothing of the user's.
            process_ = korvex_test::StartProgram("/usr/bin/env", {"XDG_CONFIG_HOME=" + config_->File("config"),
                                                                  "XDG_CONFIG_DIRS=" + config_->File("none"), "openbox",
                                                                  "--sm-disable", "--replace"});
            // The manager announces itself on the root window once it has the screen.
            WaitFor([&] { return taken() || !process_ || process_->Wait(0) == WAIT_OBJECT_0; });
        }
        if (!taken())
            ADD_FAILURE() << "openbox did not take the screen; it wrote: " << (process_ ? process_->Errors() : "");
        announcement_ = Announcement();
    }
    ~WindowManager()
    {
        if (!process_)
            return;
        process_->Kill(SIGTERM);
        process_->Wait(kGuardMs);
        // The root keeps the announcement of a manager that is gone; the next
        // one must not be taken for running before it has the screen. One
        // that replaced this one keeps its own.
        if (Announcement() == announcement_)
            korvex_test::RunProgram("/usr/bin/env", {"xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"});
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const
    {
        return process_ && process_->Wait(0) != WAIT_OBJECT_0 &&
               WindowProperty("-root", "_NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    }

    // Returns once the manager has handled the input and requests the server
    // gave it before (a click it raises or focuses a window on): it handles
    // them in turn, and a request for another number of desktops after them
    // shows on the root window once it is handled.
    bool Settle() const
    {
        const auto desktops = [] { return PropertyValue("-root", "_NET_NUMBER_OF_DESKTOPS"); };
        const std::string next = desktops() == "2" ? "3" : "2";
        korvex_test::RunProgram("/usr/bin/env", {"xdotool", "set_num_desktops", next});
        return WaitFor([&] { return desktops() == next; });
    }

private:
    static std::string Announcement() { return WindowProperty("-root", "_NET_SUPPORTING_WM_CHECK"); }

    std::unique_ptr<korvex_test::TempFolder> config_;
    std::string announcement_;
    std::unique_ptr<platform::Process> process_;
};

} // namespace desktop_test
