#include "Startup/CloseOnSignal.h"

#include "platform/ui/Messages.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/ReadNotifier.h"
#include "platform/ui/Window.h"

namespace Startup {

namespace {

// How soon a signal that came before the window was made is looked at again.
constexpr int kRetryMs = 20;

} // namespace

CloseOnSignal::CloseOnSignal() = default;
CloseOnSignal::~CloseOnSignal() = default;

void CloseOnSignal::Watch(CWnd& window)
{
    if (caught.Descriptor() < 0)
        return;
    notifier =
        std::make_unique<platform::ui::CReadNotifier>(caught.Descriptor(), [this, &window] { OnSignal(window); });
}

void CloseOnSignal::WatchWithoutWindow()
{
    if (caught.Descriptor() < 0)
        return;
    notifier = std::make_unique<platform::ui::CReadNotifier>(caught.Descriptor(), [this] {
        if (caught.Take() == platform::CaughtSignal::End)
            platform::ui::BeginSessionEnd();
        signalled = true;
        platform::ui::EndModalLoopsAbove(nullptr, {});
    });
}

void CloseOnSignal::OnSignal(CWnd& window)
{
    const HWND target = window.GetSafeHwnd();
    if (!target) {
        // Not made yet: the signal stays unread and is looked at again shortly.
        notifier->PauseFor(kRetryMs);
        return;
    }
    const bool sessionEnds = caught.Take() == platform::CaughtSignal::End;
    signalled = true;
    // Nobody answers from now on: a box the way out opens (a take stopped
    // and saved tells what it saved) must not hold the end either.
    if (sessionEnds)
        platform::ui::BeginSessionEnd();
    // A box or dialog open over the window would hold the close until a
    // person answers it: each is cancelled first, innermost first.
    platform::ui::EndModalLoopsAbove(target, [target, sessionEnds] {
        if (CWnd* w = CWnd::FromHandle(target))
            w->SendMessage(sessionEnds ? WM_ENDSESSION : WM_CLOSE, sessionEnds);
    });
}

} // namespace Startup
