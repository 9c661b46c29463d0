// The analyser's real main window, offscreen, for the long-run and fault
// tests: the program's resources, message boxes answered OK and remembered,
// and a pump that runs the window's events until a condition holds.
#pragma once

#include "MainWindow/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "res/AnalyserResources.h"
#include "tests/support/MainWindowRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace reliability {

class WindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::ui::EnsureApplication();
        // Once per program: each fixture class runs this again.
        static platform::ui::ResourceFile resources;
        static std::string error;
        static const bool loaded = Resources::LoadAnalyserResources(resources, &error);
        ASSERT_TRUE(loaded) << error;
        platform::ui::SetResources(&resources);
    }
    void SetUp() override
    {
        CSystemProfile::GetCurrent() = CSystemProfile();
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::ui::SetMessageBoxChooser({});
        platform::ui::SetDialogDriver({});
        CSystemProfile::GetCurrent() = CSystemProfile();
    }

    void Run(const std::function<void(Dialog::CTonvistaDlg&)>& body) { EXPECT_TRUE(korvex_test::RunMainWindow(body)); }

    // Runs the window's events until done() holds; a guard against hangs,
    // not a time limit on the result.
    static bool PumpUntil(const std::function<bool()>& done, int guardSeconds = 30)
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

    std::vector<std::wstring> messages;
};

} // namespace reliability
