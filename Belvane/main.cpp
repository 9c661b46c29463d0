// Belvane's entry point: places the analyser's entry points on the desktop.
#include "Belvane/BelvaneApp.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    // Without a display Qt would abort; say why instead.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((!x11 || !*x11) && (!wayland || !*wayland) && (!platform || !*platform)) {
        std::fprintf(stderr, "Belvane: no display (DISPLAY is not set)\n");
        return 1;
    }
    return CBelvaneApp().InitInstance(args);
}
