/*
 * Checks how the path of the settings file is chosen and how the state of a file there is told. A
 * path from the command line comes first, then a file beside the program if that folder can be
 * written, then a korvex folder under the user's configuration folder. The fixture points
 * XDG_CONFIG_HOME into a temporary folder for each test and puts saved values back afterwards.
 */
#include "Startup/IniLocation.h"

#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>

namespace {

class IniLocation : public korvex_test::TempFolderTest {
protected:
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        // A variable that is not set gets no entry, so TearDown has nothing to write back for it.
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* v = std::getenv(name))
                saved.emplace_back(name, v);
        config = Folder().string() + "/config";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override
    {
        // Removed first: without a saved entry the variable must end up absent, not pointing into
        // this test's folder.
        unsetenv("XDG_CONFIG_HOME");
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::string>> saved;
    std::string config;
};

TEST_F(IniLocation, CommandLineFileIsMadeAbsoluteAgainstTheWorkingFolder)
{
    const std::string absolute = "/somewhere/else/k.ini";
    EXPECT_EQ(Startup::ResolveIniPath(&absolute, "/opt/korvex/Korvex"), absolute);
    char cwd[PATH_MAX];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    const std::string relative = "sub/my.ini";
    EXPECT_EQ(Startup::ResolveIniPath(&relative, "/opt/korvex/Korvex"), std::string(cwd) + "/sub/my.ini");
}

TEST_F(IniLocation, BesideAWritableProgram)
{
    const std::string program = Folder().string() + "/Korvex";
    EXPECT_EQ(Startup::ResolveIniPath(nullptr, program), Folder().string() + "/Korvex.ini");
    // The program's extension is replaced, not added to.
    EXPECT_EQ(Startup::ResolveIniPath(nullptr, Folder().string() + "/Korvex.bin"), Folder().string() + "/Korvex.ini");
}

TEST_F(IniLocation, ConfigFolderWhenTheProgramsFolderIsNotWritable)
{
    // A folder that does not exist cannot be written, whoever runs the test.
    const std::string program = Folder().string() + "/no-such-folder/Korvex";
    EXPECT_EQ(Startup::ResolveIniPath(nullptr, program), config + "/korvex/Korvex.ini");
    struct stat st {};
    // Nothing in the test makes this folder, so ResolveIniPath has created it, with access for its
    // owner only.
    ASSERT_EQ(::stat((config + "/korvex").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A relative XDG_CONFIG_HOME does not count: ~/.config serves.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("HOME", Folder().c_str(), 1);
    EXPECT_EQ(Startup::ResolveIniPath(nullptr, program), Folder().string() + "/.config/korvex/Korvex.ini");
}

TEST_F(IniLocation, StateOfTheFile)
{
    const std::string file = Folder().string() + "/k.ini";
    EXPECT_EQ(Startup::GetIniState(file), Startup::IniState::Missing);
    // The unnamed stream closes at the end of the statement, so the text is in the file before its
    // state is asked.
    std::ofstream(file) << "[System]\n";
    EXPECT_EQ(Startup::GetIniState(file), Startup::IniState::Readable);
    // A folder in the file's place cannot be read as one, even by root.
    const std::string folder = Folder().string() + "/d.ini";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(Startup::GetIniState(folder), Startup::IniState::NotRegular);
    // Root can read a file whatever its mode, so this holds for other users only.
    if (::geteuid() != 0) {
        ::chmod(file.c_str(), 0);
        EXPECT_EQ(Startup::GetIniState(file), Startup::IniState::Unreadable);
    }
}

} // namespace
