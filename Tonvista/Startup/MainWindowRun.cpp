#include "Startup/MainWindowRun.h"

#include "MainWindow/TonvistaDlg.h"
#include "Startup/CloseOnSignal.h"
#include "Startup/ForwardReceiver.h"

#include <optional>

namespace Startup {

void RunMainWindow(const std::string& startupFileList, platform::LocalChannelServer* server,
                   CloseOnSignal& closeOnSignal)
{
    Dialog::CTonvistaDlg dlg;
    dlg.startupFileList = startupFileList;
    std::optional<ForwardReceiver> receiver;
    if (server)
        receiver.emplace(*server, [&dlg](std::uint32_t tag, std::span<const std::uint8_t> data) {
            return dlg.OnCopyData(tag, data);
        });
    closeOnSignal.Watch(dlg);
    dlg.DoModal();
}

} // namespace Startup
