/*
 * Runs callbacks from the Qt event loop: readiness arrives through a QSocketNotifier, and pauses
 * and deferred calls are tied to that same object's lifetime.
 */
#include "platform/ui/ReadNotifier.h"

#include "platform/ui/Window.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

namespace platform::ui {

CReadNotifier::CReadNotifier(int descriptor, std::function<void()> onReadable)
{
    EnsureApplication();
    notifier_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [onReadable = std::move(onReadable)] { onReadable(); });
}

CReadNotifier::~CReadNotifier() = default;

void CReadNotifier::PauseFor(int milliseconds)
{
    QSocketNotifier* n = notifier_.get();
    n->setEnabled(false);
    // With n as the timer's context object, destroying the notifier cancels the pending shot, so
    // the lambda cannot touch a deleted n.
    QTimer::singleShot(milliseconds, n, [n] { n->setEnabled(true); });
}

void CReadNotifier::CallLater(std::function<void()> call)
{
    QMetaObject::invokeMethod(
        notifier_.get(), [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

} // namespace platform::ui
