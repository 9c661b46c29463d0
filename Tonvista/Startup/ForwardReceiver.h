// The receiving side of single-instance forwarding inside the message loop:
// each sender waiting on the channel is served when the loop comes round and
// answered at once (a file list is accepted, anything else refused); an
// accepted list then goes to the handler (the main window's copy-data
// handler) from the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace platform {
class LocalChannelServer;
}
namespace platform::ui {
class CReadNotifier;
}

namespace Startup {

class ForwardReceiver {
public:
    using Handler = std::function<bool(std::uint32_t tag, std::span<const std::uint8_t> data)>;
    ForwardReceiver(platform::LocalChannelServer& server, Handler handler);
    ~ForwardReceiver();
    ForwardReceiver(const ForwardReceiver&) = delete;
    ForwardReceiver& operator=(const ForwardReceiver&) = delete;

private:
    void ServeOne();

    platform::LocalChannelServer& server;
    Handler handler;
    std::unique_ptr<platform::ui::CReadNotifier> notifier;
};

} // namespace Startup
