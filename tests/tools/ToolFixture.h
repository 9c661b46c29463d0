// What the tests of the tool windows share: the analyser's resources, a
// settings file of the test's own, message boxes answered and recorded, and
// modal runs driven by the test.
#pragma once

#include "Settings/SystemProfile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "res/AnalyserResources.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace korvex_test {

inline void Click(CWnd& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
inline void LeaveEdit(CWnd& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), 0); }

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ToolFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::EnsureApplication();
        std::string error;
        ASSERT_TRUE(Resources::LoadAnalyserResources(resources, &error)) << error;
        platform::ui::SetResources(&resources);
        resources.RegisterStrings();
        ini = folder.File("Korvex.ini");
        CSystemProfile::SetProfileFileName(ini);
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::ui::SetMessageBoxChooser({});
        platform::ui::SetDialogDriver({});
        CSystemProfile::SetProfileFileName("");
        platform::ui::SetResources(nullptr);
    }
    // Runs the dialog modally; `drive` acts on the open window and ends it.
    template <class D>
    INT_PTR RunModal(D& dialog, std::function<void(D&)> drive)
    {
        platform::ui::SetDialogDriver([&](CDialog& open) {
            if (&open != &dialog)
                return;
            drive(dialog);
        });
        return dialog.DoModal();
    }

    platform::ui::ResourceFile resources;
    korvex_test::TempFolder folder{"kvxtools"};
    std::string ini;
    std::vector<std::wstring> messages;
};

} // namespace korvex_test
