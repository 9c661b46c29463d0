#include "platform/core/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(System, ModulePathIsThisProgram)
{
    const std::string path = platform::GetModuleFileName();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("platform_core_tests"), std::string::npos) << path;
}

TEST(System, TempPathFromEnvironmentOnlyWhenUsable)
{
    const char* saved = std::getenv("TMPDIR");
    const std::string keep = saved ? saved : "";
    struct Case {
        const char* tmpdir; // null: unset
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "/tmp/"},
        {"/", "/"},
        {"/proc/self", "/proc/self/"},
        {"relative/dir", "/tmp/"},
        {"/no/such/folder/here", "/tmp/"},
        {"", "/tmp/"},
    };
    for (const Case& c : cases) {
        if (c.tmpdir)
            ::setenv("TMPDIR", c.tmpdir, 1);
        else
            ::unsetenv("TMPDIR");
        EXPECT_EQ(platform::GetTempPath(), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
    if (saved)
        ::setenv("TMPDIR", keep.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(System, LibrariesByName)
{
    platform::Module m = platform::LoadLibrary("libm.so.6");
    ASSERT_NE(m, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(platform::GetProcAddress(m, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(platform::GetProcAddress(m, "no_such_symbol_here"), nullptr);
    EXPECT_TRUE(platform::FreeLibrary(m));
    EXPECT_EQ(platform::LoadLibrary("libno-such-library.so"), nullptr);
    EXPECT_EQ(platform::LoadLibrary(""), nullptr);
    EXPECT_FALSE(platform::FreeLibrary(nullptr));
}

TEST(System, ReportsACurrentWindowsNtVersion)
{
    const auto v = platform::GetVersion();
    EXPECT_EQ(v.platformId, 2u);
    EXPECT_GE(v.majorVersion, 10u);
}
