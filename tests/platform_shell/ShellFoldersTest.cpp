// Where the desktop's folders are, all from the environment.
#include "platform/shell/ShellFolders.h"

#include "tests/platform_shell/TempDesktop.h"

#include <gtest/gtest.h>

using namespace platform::shell;
using shell_testing::TempDesktop;
using shell_testing::WriteText;

namespace {

TEST(ShellFolders, DesktopDirFromUserDirs)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/h/Schreibtisch"},
        {"# c\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"/abs/デスクトップ/\"\n", "/abs/デスクトップ"},
        {"XDG_DESKTOP_DIR=\"$HOME/a \\\"b\\\"\"\n", "/h/a \"b\""},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/h"},
        {"XDG_DESKTOP_DIR=\"$HOMEX/d\"\n", ""},
        {"XDG_DESKTOP_DIR=\"relative\"\n", ""},
        {"XDG_DESKTOP_DIR=$HOME/unquoted\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDesktopDir(c.text, "/h"), c.expected) << c.text;
}

TEST(ShellFolders, EveryFolderFollowsTheEnvironment)
{
    TempDesktop desktop;
    const std::string& r = desktop.root;
    EXPECT_EQ(HomeFolder(), r + "/home");
    EXPECT_EQ(DataHome(), r + "/home/.local/share");
    EXPECT_EQ(DesktopFolder(), r + "/home/Desktop");
    WriteText(r + "/home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/机\"\n");
    EXPECT_EQ(DesktopFolder(), r + "/home/机");
    EXPECT_EQ(DataDirs(), std::vector<std::string>{r + "/share"});
    EXPECT_EQ(SystemApplicationsFolder(), r + "/system/usr/local/share/applications");

    // Relative values are ignored, as the base-directory rules say.
    desktop.Set("XDG_DATA_HOME", "relative/share");
    desktop.Set("XDG_CONFIG_HOME", "");
    desktop.Set("XDG_DATA_DIRS", ":relative:");
    EXPECT_EQ(DataHome(), r + "/home/.local/share");
    EXPECT_EQ(ConfigHome(), r + "/home/.config");
    EXPECT_EQ(DataDirs(), (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    // A relative home is no home: the user's entry in the password file counts.
    desktop.Set("HOME", "relative");
    EXPECT_EQ(HomeFolder().substr(0, 1), "/");
}

TEST(ShellFolders, SystemApplicationsFolderIsTheFirstThatCanBeWritten)
{
    TempDesktop desktop;
    const std::string system = desktop.root + "/system";
    // /usr/local cannot hold folders (a file is in the way): /usr/share is next.
    WriteText(system + "/usr/local", "");
    EXPECT_EQ(SystemApplicationsFolder(), system + "/usr/share/applications");
    // Neither can: the usual place is named, and writing there fails.
    platform::DeleteDirectoryTree(system);
    WriteText(system + "/usr", "");
    EXPECT_EQ(SystemApplicationsFolder(), system + "/usr/local/share/applications");
}

} // namespace
