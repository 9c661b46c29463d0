#include "Startup/ForwardReceiver.h"

#include "Startup/ForwardedList.h"
#include "platform/core/LocalChannel.h"

#include <QSocketNotifier>

namespace Startup {

namespace {

// A sender writes its whole message at once; one that stalls longer holds
// up the window only this long.
constexpr int kReadTimeoutMs = 2000;

} // namespace

ForwardReceiver::ForwardReceiver(platform::LocalChannelServer& server, Handler handler)
    : notifier(std::make_unique<QSocketNotifier>(server.Descriptor(), QSocketNotifier::Read))
{
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&server, handler = std::move(handler)] {
        server.ServeOne(kMaxFileListBytes, kReadTimeoutMs, handler);
    });
}

ForwardReceiver::~ForwardReceiver() = default;

} // namespace Startup
