// Windows as the X server has them, read from outside as a person sees them:
// a client's rectangle, the frame a window manager draws around it
// (_NET_FRAME_EXTENTS), the size hints the client gives the manager, and
// moves another program asks for.
#pragma once

#include "DesktopFixture.h"
#include "WindowManager.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace desktop_test {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

inline std::string Text(const Box& b)
{
    return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
           std::to_string(b.bottom);
}

inline void PrintTo(const Box& b, std::ostream* out) { *out << Text(b); }

inline korvex_test::ProgramRun RunXdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return korvex_test::RunProgram("/usr/bin/env", all);
}

// The frame extents the manager set on a client window (left, right, top,
// bottom); none without a manager.
inline std::array<int, 4> Extents(const std::string& window)
{
    std::array<int, 4> e{0, 0, 0, 0};
    const std::string text = WindowProperty(window, "_NET_FRAME_EXTENTS");
    const std::size_t at = text.find('=');
    if (at == std::string::npos)
        return e;
    std::string numbers = text.substr(at + 1);
    std::replace(numbers.begin(), numbers.end(), ',', ' ');
    std::istringstream in(numbers);
    for (int& v : e)
        in >> v;
    return e;
}

// The client window's rectangle on the screen.
inline Box ClientOf(const std::string& window)
{
    std::map<std::string, int> v;
    std::istringstream in(korvex_test::RunProgram("/usr/bin/env", {"xwininfo", "-id", window}).out);
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        key.erase(0, key.find_first_not_of(' '));
        std::istringstream value(line.substr(colon + 1));
        int number = 0;
        if (value >> number)
            v[key] = number;
    }
    const int x = v["Absolute upper-left X"], y = v["Absolute upper-left Y"];
    return Box{x, y, x + v["Width"], y + v["Height"]};
}

// The window's rectangle with the frame the manager draws around it.
inline Box FrameOf(const std::string& window)
{
    const Box c = ClientOf(window);
    const std::array<int, 4> e = Extents(window);
    return Box{c.left - e[0], c.top - e[2], c.right + e[1], c.bottom + e[3]};
}

// The minimum and maximum size a client asks of the manager
// (WM_NORMAL_HINTS), as "W by H"; empty where it gives none.
struct SizeHints {
    std::string minimum, maximum;
};
inline SizeHints SizeHintsOf(const std::string& window)
{
    SizeHints hints;
    std::istringstream in(WindowProperty(window, "WM_NORMAL_HINTS"));
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        if (line.find("minimum size") != std::string::npos)
            hints.minimum = line.substr(colon + 2);
        else if (line.find("maximum size") != std::string::npos)
            hints.maximum = line.substr(colon + 2);
    }
    return hints;
}

// Moves the window so that its frame's corner stands at (left, top), as
// another program asks the window manager to; true once it is there.
inline bool MoveFrame(const std::string& window, int left, int top)
{
    // Where the client lands for a requested corner depends on its
    // gravity: a move that lands off by the frame is asked again, corrected.
    const std::array<int, 4> e = Extents(window);
    int x = left + e[0], y = top + e[2];
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Box before = FrameOf(window);
        if (before.left == left && before.top == top)
            return true;
        RunXdotool({"windowmove", "--sync", window, std::to_string(x), std::to_string(y)});
        Box now;
        WaitFor([&] {
            now = FrameOf(window);
            return now.left != before.left || now.top != before.top;
        });
        x -= now.left - left;
        y -= now.top - top;
    }
    const Box b = FrameOf(window);
    return b.left == left && b.top == top;
}

// Waits until the window's frame is the expected one; the last one seen.
inline Box WaitForFrame(const std::string& window, const Box& expected, int guardMs = kGuardMs)
{
    Box seen;
    WaitFor([&] { return (seen = FrameOf(window)) == expected; }, guardMs);
    return seen;
}

// A key's value in a settings file; none when the file lacks the key.
inline std::optional<std::string> SavedValue(const std::string& ini, const std::string& key)
{
    std::ifstream in(ini);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return std::nullopt;
}

} // namespace desktop_test
