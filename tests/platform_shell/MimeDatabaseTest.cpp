// The MIME types of an extension, with aliases, in database order.
#include "platform/shell/MimeDatabase.h"

#include "tests/platform_shell/TempDesktop.h"

#include <gtest/gtest.h>

using namespace platform::shell;
using shell_testing::TempDesktop;
using shell_testing::WriteText;

namespace {

using Types = std::vector<std::string>;

TEST(MimeDatabase, TypesOfAnExtensionWithTheirAliases)
{
    TempDesktop desktop;
    EXPECT_EQ(MimeTypesForExtension(".wav"), (Types{"audio/x-wav", "audio/vnd.wave", "audio/wav"}));
    EXPECT_EQ(MimeTypesForExtension(".mp3"), (Types{"audio/mpeg", "audio/mp3", "audio/x-mp3"}));
    EXPECT_EQ(MimeTypesForExtension(".WAV"), MimeTypesForExtension(".wav"));
    EXPECT_EQ(MimeTypesForExtension(".xyz"), Types{});
}

TEST(MimeDatabase, WeightsPrecedenceCaseAndNoGlobs)
{
    TempDesktop desktop;
    const std::string user = desktop.root + "/user/mime", system = desktop.root + "/system/mime";
    WriteText(user + "/globs2", "60:audio/x-own:*.wav\n50:audio/only-upper:*.WAV:cs\n50:audio/old:__NOGLOBS__\n");
    WriteText(system + "/globs2", "50:audio/old:*.wav\n50:audio/x-wav:*.wav\n80:audio/heavy:*.wav\n");
    WriteText(system + "/aliases", "audio/wav audio/x-wav\naudio/x-own-alias audio/x-own\n");
    // The alias first named stands for its canonical type and that one's aliases.
    WriteText(user + "/aliases", "audio/heavy audio/x-heavy\n");
    EXPECT_EQ(MimeTypesForExtension(".wav", {user, system}),
              (Types{"audio/heavy", "audio/x-heavy", "audio/x-own", "audio/x-own-alias", "audio/x-wav", "audio/wav"}));
    EXPECT_EQ(MimeTypesForExtension(".WAV", {user, system}).front(), "audio/heavy");
    EXPECT_EQ(MimeTypesForExtension(".WAV", {user, system})[2], "audio/x-own");
    // The older form without weights.
    WriteText(desktop.root + "/old/mime/globs", "audio/x-wav:*.wav\n");
    EXPECT_EQ(MimeTypesForExtension(".wav", {desktop.root + "/old/mime"}), Types{"audio/x-wav"});
}

} // namespace
