// The analyser started the way a written entry says opens the file: the Exec
// line, expanded by the desktop-entry rules with the file, is exactly the
// argument vector the analyser's command line takes as that file.
#include "Startup/CommandLine.h"

#include "platform/shell/DesktopEntry.h"
#include "platform/shell/DesktopIntegration.h"
#include "tests/platform_shell/TempDesktop.h"

#include <gtest/gtest.h>

using namespace platform::shell;
using namespace shell_testing;

namespace {

TEST(Launch, EntryStartsTheAnalyserBesideBelvaneWithTheFile)
{
    TempDesktop desktop;
    const std::string target = TargetBeside(KORVEX_BIN_DIR "/Belvane");
    ASSERT_TRUE(IsFile(target)) << target;
    for (const Item item : {Item::DesktopUser, Item::ProgramsUser, Item::ProgramsAllUsers}) {
        ASSERT_TRUE(CreateShortcut(item, ShortcutPath(item), target));
        const auto exec = ReadEntryKeys(ReadText(ShortcutPath(item))).at("Exec");
        const auto args = ExpandExecValue(exec, {"/abs/a.wav"});
        ASSERT_TRUE(args);
        EXPECT_EQ(*args, (std::vector<std::string>{target, "/f", "/abs/a.wav"}));
        Startup::CommandLine line;
        line.Parse(*args);
        EXPECT_TRUE(line.Forward);
        EXPECT_EQ(line.Files, std::vector<std::string>{"/abs/a.wav"});
    }
    ASSERT_TRUE(CreateVerb(".wav", target));
    const auto args =
        ExpandExecValue(ReadEntryKeys(ReadText(OpenWithEntryPath())).at("Exec"), {"/データ/a b.wav", "/c.wav"});
    ASSERT_TRUE(args);
    Startup::CommandLine line;
    line.Parse(*args);
    EXPECT_EQ((*args)[0], target);
    EXPECT_EQ(line.Files, (std::vector<std::string>{"/データ/a b.wav", "/c.wav"}));
}

} // namespace
