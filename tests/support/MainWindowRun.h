// Opens the analyser's main window modally, runs a body inside its message
// loop once the window is up, then closes it as the close box does.
#pragma once

#include "MainWindow/TonvistaDlg.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"

#include <functional>

namespace korvex_test {

// False when the body never ran, i.e. the window did not open.
inline bool RunMainWindow(const std::function<void(Dialog::CTonvistaDlg&)>& body)
{
    bool ran = false;
    platform::ui::SetDialogDriver([&](CDialog& d) {
        auto* dlg = dynamic_cast<Dialog::CTonvistaDlg*>(&d);
        if (!dlg)
            return;
        platform::ui::PumpEvents();
        body(*dlg);
        ran = true;
        // The body's data go without the save question (which would wait
        // for an answer); tests of the question close the window themselves.
        dlg->StopRecording(false);
        for (SoundData::CRecordDataCore& item : dlg->GetRecordings().list)
            item.modified = false;
        dlg->SendMessage(WM_CLOSE);
    });
    {
        Dialog::CTonvistaDlg dlg;
        dlg.DoModal();
    }
    platform::ui::SetDialogDriver({});
    return ran;
}

} // namespace korvex_test
