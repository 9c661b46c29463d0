#include "Startup/Display.h"

#include "platform/ui/Window.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Startup {

namespace {

constexpr const char* kHowToRun = "Korvex: start it on a desktop, or under a virtual display: xvfb-run -a Korvex "
                                  "(or QT_QPA_PLATFORM=offscreen Korvex for a run that shows nothing)\n";

QtMessageHandler g_previous = nullptr;

// Qt ends the process with a fatal message when no platform can be opened.
void OnStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_previous)
            g_previous(type, context, message);
        return;
    }
    std::fprintf(stderr, "Korvex: cannot open the display: %s\n%s", message.toLocal8Bit().constData(), kHowToRun);
    std::fflush(stderr);
    ::_exit(1);
}

bool Set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

bool OpenDisplay()
{
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "Korvex: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n%s", kHowToRun);
        return false;
    }
    g_previous = qInstallMessageHandler(OnStartupMessage);
    platform::ui::EnsureApplication();
    qInstallMessageHandler(g_previous);
    return true;
}

} // namespace Startup
