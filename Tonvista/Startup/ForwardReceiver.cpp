#include "Startup/ForwardReceiver.h"

#include "ChildTools/ForwardedList.h"
#include "platform/core/LocalChannel.h"
#include "platform/ui/ReadNotifier.h"

#include <vector>

namespace Startup {

namespace {

// A sender writes its whole message at once; one that stalls longer holds
// up the window only this long.
constexpr int kReadTimeoutMs = 2000;

} // namespace

ForwardReceiver::ForwardReceiver(platform::LocalChannelServer& server, Handler handler)
    : server(server), handler(std::move(handler)),
      notifier(std::make_unique<platform::ui::CReadNotifier>(server.Descriptor(), [this] { ServeOne(); }))
{
}

ForwardReceiver::~ForwardReceiver() = default;

void ForwardReceiver::ServeOne()
{
    server.ServeOne(kMaxFileListBytes, kReadTimeoutMs, [this](std::uint32_t tag, std::span<const std::uint8_t> data) {
        if (!DecodeFileList(tag, data))
            return false;
        // The sender has its answer before anything opens: a box shown while
        // opening must not make it give up and open the files too.
        notifier->CallLater([handler = handler, tag, bytes = std::vector<std::uint8_t>(data.begin(), data.end())] {
            handler(tag, bytes);
        });
        return true;
    });
}

} // namespace Startup
