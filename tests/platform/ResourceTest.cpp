/*
 * Checks lookup of embedded resources and message strings, which registrar objects at namespace
 * scope enter before any test runs. A language table can be laid over the program's own strings
 * and taken off again.
 */
#include "platform/core/Resource.h"

#include <gtest/gtest.h>

#include <array>

namespace {
// The lookup hands out this very memory, so the array has to live as long as the program.
constexpr std::array<std::uint8_t, 4> kBytes{'R', 'I', 'F', 'F'};
const platform::ResourceRegistrar kWave("WAVE", "beep.wav", kBytes);
constexpr platform::StringTableEntry kOwn[] = {{13, "開始できません"}, {14, "own %d"}};
const platform::ResourceRegistrar kTable(kOwn);
} // namespace

TEST(Resources, RegisteredAtStartAndFoundIgnoringCase)
{
    auto found = platform::FindResource("wave", "BEEP.WAV");
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found.data(), kBytes.data()) << "resources are not copied";
    EXPECT_TRUE(platform::FindResource("WAV", "beep.wav").empty());
    EXPECT_TRUE(platform::FindResource("WAVE", "other").empty());
}

TEST(Resources, StringTableSwitchesToLanguageAndBack)
{
    std::string s = "unchanged";
    EXPECT_TRUE(platform::LoadString(13, s));
    EXPECT_EQ(s, "開始できません");
    s = "unchanged";
    EXPECT_FALSE(platform::LoadString(999, s));
    EXPECT_EQ(s, "unchanged");

    // Static, so the table is still there for the later LoadString calls.
    static constexpr platform::StringTableEntry language[] = {{13, "cannot start"}};
    platform::SetLanguageStringTable(language);
    EXPECT_TRUE(platform::LoadString(13, s));
    EXPECT_EQ(s, "cannot start");
    EXPECT_FALSE(platform::LoadString(14, s)) << "the language table replaces the own one";
    EXPECT_TRUE(platform::LoadOwnString(14, s));
    EXPECT_EQ(s, "own %d");

    // An empty table brings the own strings back, also for later tests.
    platform::SetLanguageStringTable({});
    EXPECT_TRUE(platform::LoadString(13, s));
    EXPECT_EQ(s, "開始できません");
}
