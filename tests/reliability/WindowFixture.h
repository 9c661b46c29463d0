// The analyser's real main window, offscreen, for the long-run and fault
// tests: the main-window fixture (resources, message boxes answered OK and
// remembered, a folder of its own) with a pump that runs the window's events
// until a condition holds.
#pragma once

#include "tests/mainwin/MainWindowFixture.h"
#include "tests/support/MainWindowRun.h"

#include <cstdint>
#include <functional>
#include <string>

namespace reliability {

class WindowFixture : public mainwin_test::MainWindowFixture {
protected:
    // Runs the window's events until done() holds; a guard against hangs,
    // not a time limit on the result.
    static bool PumpUntil(const std::function<bool()>& done, int guardSeconds = 30)
    {
        return korvex_test::PumpUntil(done, guardSeconds);
    }

    static std::uint64_t TargetBytes(Dialog::CTonvistaDlg& dlg) { return dlg.GetRecordings().GetAt(0)->GetDataSize(); }

    // Once a test has judged its data: the window then closes without the
    // save question, which is not what these tests are about.
    static void ForgetUnsaved(Dialog::CTonvistaDlg& dlg)
    {
        for (std::size_t i = 0; i < dlg.GetRecordings().GetCount(); ++i)
            dlg.GetRecordings().GetAt(i)->modified = false;
    }

    bool Shown(const std::wstring& text) const
    {
        for (const std::wstring& m : messages)
            if (m.find(text) != std::wstring::npos)
                return true;
        return false;
    }
};

} // namespace reliability
