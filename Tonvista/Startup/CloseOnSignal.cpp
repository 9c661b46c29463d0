#include "Startup/CloseOnSignal.h"

#include "platform/ui/Messages.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/Window.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace Startup {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes a byte: the loop reads it where anything is safe.
int g_pipe[2] = {-1, -1};

void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

CloseOnSignal::CloseOnSignal()
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

CloseOnSignal::~CloseOnSignal()
{
    notifier.reset();
    for (const int s : kSignals)
        ::signal(s, SIG_DFL);
}

void CloseOnSignal::Watch(CWnd& window)
{
    if (g_pipe[0] < 0)
        return;
    notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QSocketNotifier* n = notifier.get();
    QObject::connect(n, &QSocketNotifier::activated, [n, &window] {
        const HWND target = window.GetSafeHwnd();
        if (!target) {
            // Not made yet: the byte stays and is looked at again shortly.
            n->setEnabled(false);
            QTimer::singleShot(20, n, [n] { n->setEnabled(true); });
            return;
        }
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        // A box or dialog open over the window would hold the close until a
        // person answers it: each is cancelled first, innermost first.
        platform::ui::EndModalLoopsAbove(target, [target] {
            if (CWnd* w = CWnd::FromHandle(target))
                w->SendMessage(WM_CLOSE);
        });
    });
}

} // namespace Startup
