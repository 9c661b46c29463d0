/*
 * Checks the loading of a language library whose string table takes the place of the program's own
 * texts. The fixture registers one own text, and what LoadString returns after a load shows which
 * table is in force.
 */
#include "Startup/LanguageLibrary.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kTestId = 900001;

class LanguageLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static storage keeps the entry alive after SetUp returns, whether or not registering
        // copies it.
        static const platform::StringTableEntry own[] = {{kTestId, "Own text"}};
        platform::RegisterStringTable(own);
    }
    // Clears the language table, so that a library loaded by one test does not reach the next.
    void TearDown() override { platform::SetLanguageStringTable({}); }

    static std::string Text()
    {
        std::string s;
        platform::LoadString(kTestId, s);
        return s;
    }
};

TEST_F(LanguageLibrary, PlainNamesOnly)
{
    // The last good name has 32 characters and the second bad one 33, which fixes the limit.
    for (const char* good : {"en", "ja_JP", "x-1", "abcdefghijklmnopqrstuvwxyz012345"})
        EXPECT_TRUE(Startup::IsLanguageName(good)) << good;
    for (const char* bad : {"", "abcdefghijklmnopqrstuvwxyz0123456", "../en", "/tmp/x", "en.so", "e n", "é"})
        EXPECT_FALSE(Startup::IsLanguageName(bad)) << bad;
}

TEST_F(LanguageLibrary, ATableReplacesTheProgramsTexts)
{
    std::string error;
    ASSERT_TRUE(Startup::LoadLanguageLibrary("testlang", KORVEX_LANG_DIR, error)) << error;
    EXPECT_EQ(Text(), "Texte d'essai");
    std::string own;
    EXPECT_TRUE(platform::LoadOwnString(kTestId, own));
    EXPECT_EQ(own, "Own text");
}

TEST_F(LanguageLibrary, EverythingElseKeepsTheProgramsTexts)
{
    struct Case {
        const char* name;
        const char* folder;
        const char* reason; // part of the error text
    } cases[] = {
        {"notable", KORVEX_LANG_DIR, "KorvexStringTable"},
        {"missing", KORVEX_LANG_DIR, "cannot load"},
        {"../lang/Korvex_testlang", KORVEX_LANG_DIR, "not a plain language name"},
        {"testlang", "relative/", "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Startup::LoadLanguageLibrary(c.name, c.folder, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A failed load must not leave a half-changed table behind.
        EXPECT_EQ(Text(), "Own text");
    }
}

} // namespace
