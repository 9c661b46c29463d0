#include "Startup/ForwardReceiver.h"

#include "ChildTools/ForwardedList.h"
#include "platform/core/LocalChannel.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <vector>

namespace Startup {

namespace {

// A sender writes its whole message at once; one that stalls longer holds
// up the window only this long.
constexpr int kReadTimeoutMs = 2000;

} // namespace

ForwardReceiver::ForwardReceiver(platform::LocalChannelServer& server, Handler handler)
    : notifier(std::make_unique<QSocketNotifier>(server.Descriptor(), QSocketNotifier::Read))
{
    QSocketNotifier* n = notifier.get();
    QObject::connect(n, &QSocketNotifier::activated, [&server, n, handler = std::move(handler)] {
        server.ServeOne(kMaxFileListBytes, kReadTimeoutMs, [&](std::uint32_t tag, std::span<const std::uint8_t> data) {
            if (!DecodeFileList(tag, data))
                return false;
            // The sender has its answer before anything opens: a box shown
            // while opening must not make it give up and open the files too.
            QMetaObject::invokeMethod(
                n, [handler, tag, bytes = std::vector<std::uint8_t>(data.begin(), data.end())] { handler(tag, bytes); },
                Qt::QueuedConnection);
            return true;
        });
    });
}

ForwardReceiver::~ForwardReceiver() = default;

} // namespace Startup
