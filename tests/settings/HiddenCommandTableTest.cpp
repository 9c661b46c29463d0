// A process whose first settings load had the hidden profile on: the command
// table has the ViewDisplayRange row for the whole run.
#include "SettingsFixture.h"

#include "Settings/CommandInfo.h"
#include "platform/core/Profile.h"

using namespace settings_test;

namespace {
const bool g_tableBuilt = [] {
    CSystemProfile::GetCurrent().System.EnableHiddenProfile = true;
    CCommandInfoTable::Get();
    CSystemProfile::GetCurrent().System.EnableHiddenProfile = false;
    return true;
}();
} // namespace

TEST_F(SettingsTest, DisplayRangeCommandIsReadAndWritten)
{
    ASSERT_EQ(CCommandInfoTable::Get().size(), 41u); // later switches change nothing
    LoadCurrent("[ToolBar]\nView=ViewDisplayRange\n[Accelerator]\nViewDisplayRange=Ctrl+D\n");
    EXPECT_EQ(Current().ToolBar.GetCommands(),
              (std::vector<int>{33105, 33106, 33107, 33203, 33301, 33302, 33303, 33304, 57601, 57604}));
    ASSERT_EQ(Current().Accelerators.GetByCommand(33203).size(), 1u);
    ASSERT_TRUE(Current().Save(CSystemProfile::kSections));
    const platform::CIniFile f(ini.string());
    EXPECT_EQ(f.Find("ToolBar", "View"), "ViewDisplayRange");
    EXPECT_EQ(f.Find("Accelerator", "ViewDisplayRange"), "Ctrl+D");
}
