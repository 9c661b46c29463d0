// Exec lines and values of desktop entries: what is written for a path must
// come back, through the desktop's own expansion, as exactly that path.
#include "platform/shell/DesktopEntry.h"
#include "platform/shell/DesktopIntegration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::shell;

namespace {

using Args = std::vector<std::string>;

TEST(ExecLine, WrittenTargetExpandsToItselfSlashFAndTheFiles)
{
    // Each path holds characters that the entry format or the Exec quoting treats specially. The
    // folder named "%f", for instance, must come back as text and not be replaced by a file.
    const std::vector<std::string> targets = {
        "/opt/korvex/Korvex",    "/home/a b/Korvex",       "/x/\"quoted\"/Korvex",
        "/x/back\\slash/Korvex", "/x/$HOME`id`/Korvex",    "/x/100%/%f/Korvex",
        "/x/it's/Korvex",        "/データ/音 解析/Korvex", "/x/semi;colon=eq/Korvex",
    };
    for (const std::string& target : targets) {
        const auto keys = ReadEntryKeys(DesktopEntryText(target));
        ASSERT_TRUE(keys.count("Exec")) << target;
        const auto args = ExpandExecValue(keys.at("Exec"), {"/abs/a.wav", "/b c/d.mp3"});
        ASSERT_TRUE(args.has_value()) << target;
        EXPECT_EQ(*args, (Args{target, "/f", "/abs/a.wav", "/b c/d.mp3"})) << keys.at("Exec");
        // Path is the target's folder, without the closing slash: "/opt/korvex/Korvex" gives
        // "/opt/korvex".
        EXPECT_EQ(UnescapeValue(keys.at("Path")), target.substr(0, target.rfind('/')));
    }
}

TEST(ExecLine, FieldCodesAndMalformedLines)
{
    // Two files, so that %f and %u, which take only the first, can be told from %F and %U, which
    // take both.
    const Args files = {"/a.wav", "/b.wav"};
    const struct {
        const char* value;
        // No value means the line is refused as a whole, as for a quote left open. In the row with
        // four backslashes, the value escape leaves two and the quoting then leaves one.
        std::optional<Args> expected;
    } cases[] = {
        {"prog %f", Args{"prog", "/a.wav"}},
        {"prog %u", Args{"prog", "/a.wav"}},
        {"prog %F", Args{"prog", "/a.wav", "/b.wav"}},
        {"prog %U end", Args{"prog", "/a.wav", "/b.wav", "end"}},
        {"prog 100%% %i %c %k", Args{"prog", "100%"}},
        {"\"my prog\"  -x\t%F", Args{"my prog", "-x", "/a.wav", "/b.wav"}},
        {R"("a\\\\b" "c\\"d")", Args{"a\\b", "c\"d"}}, // the value escape, then the quoting
        {"\"open", std::nullopt},
        {R"("ends\\)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandExecValue(c.value, files), c.expected) << c.value;
    // Without files the codes vanish; they do not leave empty arguments behind.
    EXPECT_EQ(ExpandExecValue("prog %f %F", {}), (Args{"prog"}));
}

TEST(EntryValue, TextThatNoEntryCanCarryIsRefused)
{
    EXPECT_EQ(EscapeValue("a\\b\nc\td"), std::optional<std::string>("a\\\\b\\nc\\td"));
    // "\s" becomes a space, while an unknown escape such as "\q" keeps its backslash.
    EXPECT_EQ(UnescapeValue("a\\\\b\\nc\\sd\\q"), "a\\b\nc d\\q");
    // In turn: a byte that UTF-8 never uses, an overlong form of the slash, a control character,
    // and a three-byte character cut after two bytes.
    for (const std::string& bad : {std::string("/x/\xff/Korvex"), std::string("/x/\xc0\xaf"), std::string("/x/\x01"),
                                   std::string("/x/\xe3\x81")})
        EXPECT_FALSE(EscapeValue(bad).has_value()) << bad;
    // A path that cannot stand in an entry gives no entry rather than a broken one.
    EXPECT_EQ(DesktopEntryText("/x/\xff/Korvex"), "");
}

TEST(EntryKeys, OnlyTheDesktopEntryGroupCounts)
{
    // The second group has its own Exec, which must not replace the first. Blanks around the
    // equals sign and the carriage return are dropped from Name.
    const auto keys = ReadEntryKeys("# Name=comment\n[Desktop Entry]\nName = Korvex\r\nExec=a b\n"
                                    "[Desktop Action x]\nExec=other\n");
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.at("Name"), "Korvex");
    EXPECT_EQ(keys.at("Exec"), "a b");
    // An escaped semicolon belongs to its item, and the empty item between two separators is left
    // out.
    EXPECT_EQ(SplitList("audio/x-wav;a\\;b;;audio/wav"), (Args{"audio/x-wav", "a;b", "audio/wav"}));
}

} // namespace
