// Opens the analyser's main window modally, runs a body inside its message
// loop once the window is up, then closes it as the close box does.
#pragma once

#include "MainWindow/Frame/TonvistaDlg.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace korvex_test {

// False when the body never ran, i.e. the window did not open. startupFiles:
// names each followed by "\n", as the command line hands them over;
// otherDialogs, when given, receives every other modal dialog as it opens.
// Closes the window; its data go without the save question (which would
// wait for an answer). Tests of the question close the window themselves.
inline void CloseWithoutSaveQuestion(Dialog::CTonvistaDlg& dlg)
{
    dlg.StopRecording(false);
    for (SoundData::CRecordDataCore& item : dlg.GetRecordings().list)
        item.modified = false;
    dlg.SendMessage(WM_CLOSE);
}

inline bool RunMainWindow(const std::function<void(Dialog::CTonvistaDlg&)>& body, const std::string& startupFiles = {},
                          const std::function<void(CDialog&)>& otherDialogs = {})
{
    bool ran = false;
    platform::ui::SetDialogDriver([&](CDialog& d) {
        auto* dlg = dynamic_cast<Dialog::CTonvistaDlg*>(&d);
        if (!dlg) {
            if (otherDialogs)
                otherDialogs(d);
            return;
        }
        platform::ui::PumpEvents();
        body(*dlg);
        ran = true;
        CloseWithoutSaveQuestion(*dlg);
    });
    {
        Dialog::CTonvistaDlg dlg;
        dlg.startupFileList = startupFiles;
        dlg.DoModal();
    }
    platform::ui::SetDialogDriver({});
    return ran;
}

// Pumps events until done answers true; false after guardSeconds.
inline bool PumpUntil(const std::function<bool()>& done, int guardSeconds = 20)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        platform::ui::PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace korvex_test
