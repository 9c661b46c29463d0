#include "platform/core/Numbers.h"
#include "platform/core/Profile.h"
#include "tests/support/FileText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using korvex_test::ReadFileText;
using korvex_test::WriteFileText;
using platform::CIniFile;
using platform::CIniText;

namespace {

class TempDir : public korvex_test::TempFolderTest {
protected:
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        dir = Folder();
    }
    fs::path dir;
};

const char* kFixture = "; settings of the analyser\n"
                       "[System]\n"
                       "Version=3.0\n"
                       "; a comment inside\n"
                       "Unknown=kept\n"
                       "Empty=\n"
                       "\n"
                       "[RecentFileList]\n"
                       "File1=/home/u/a.wav\n"
                       "\n"
                       "[Capture]\n"
                       "  FFTLine = 4096  \n";

} // namespace

TEST(IniText, ReadsKeysAsTheProfileCallsDo)
{
    const CIniText t(kFixture);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> want;
    } cases[] = {
        {"System", "Version", "3.0"},
        {"system", "VERSION", "3.0"}, // names ignore case
        {"System", "Empty", ""},      // empty value is "", not missing
        {"System", "Missing", std::nullopt},
        {"Nowhere", "Version", std::nullopt},
        {"Capture", "FFTLine", "4096"},              // blanks around name and value
        {"RecentFileList", "Version", std::nullopt}, // keys belong to their section only
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.Find(c.section, c.key), c.want) << c.section << "/" << c.key;
}

TEST(IniText, CrLfAndByteOrderMarkReadAlike)
{
    const std::string lf = "[A]\nK=v\nL=w\n";
    std::string crlf = "\xEF\xBB\xBF[A]\r\nK=v\r\nL=w\r\n";
    for (const std::string& text : {lf, crlf}) {
        const CIniText t(text);
        EXPECT_EQ(t.Find("A", "K"), "v");
        EXPECT_EQ(t.Find("A", "L"), "w");
    }
    // The style of the file is kept on writing, BOM included.
    CIniText t(crlf);
    t.Apply({"A", "M", "x"});
    EXPECT_EQ(t.ToString(), "\xEF\xBB\xBF[A]\r\nK=v\r\nL=w\r\nM=x\r\n");
}

TEST(IniText, WritesKeepEverythingElseInPlace)
{
    struct Case {
        const char* name;
        platform::IniWrite write;
        const char* want;
    } cases[] = {
        {"update in place",
         {"system", "version", "3.1"},
         "; settings of the analyser\n[System]\nversion=3.1\n; a comment inside\nUnknown=kept\nEmpty=\n\n"
         "[RecentFileList]\nFile1=/home/u/a.wav\n\n[Capture]\n  FFTLine = 4096  \n"},
        {"new key at the end of its section, before the blank line",
         {"System", "New", "1"},
         "; settings of the analyser\n[System]\nVersion=3.0\n; a comment inside\nUnknown=kept\nEmpty=\nNew=1\n\n"
         "[RecentFileList]\nFile1=/home/u/a.wav\n\n[Capture]\n  FFTLine = 4096  \n"},
        {"new key in the last section",
         {"Capture", "OverlapRatio", "0.5"},
         "; settings of the analyser\n[System]\nVersion=3.0\n; a comment inside\nUnknown=kept\nEmpty=\n\n"
         "[RecentFileList]\nFile1=/home/u/a.wav\n\n[Capture]\n  FFTLine = 4096  \nOverlapRatio=0.5\n"},
        {"no value deletes",
         {"System", "Unknown", std::nullopt},
         "; settings of the analyser\n[System]\nVersion=3.0\n; a comment inside\nEmpty=\n\n"
         "[RecentFileList]\nFile1=/home/u/a.wav\n\n[Capture]\n  FFTLine = 4096  \n"},
        {"deleting a missing key changes nothing", {"Nowhere", "X", std::nullopt}, kFixture},
        {"new section at the end",
         {"View", "DialogMode", "Normal"},
         "; settings of the analyser\n[System]\nVersion=3.0\n; a comment inside\nUnknown=kept\nEmpty=\n\n"
         "[RecentFileList]\nFile1=/home/u/a.wav\n\n[Capture]\n  FFTLine = 4096  \n\n[View]\nDialogMode=Normal\n"},
    };
    for (const auto& c : cases) {
        CIniText t(kFixture);
        t.Apply(c.write);
        EXPECT_EQ(t.ToString(), c.want) << c.name;
    }
}

TEST(IniText, DeleteRemovesDuplicatesAndFileWithoutFinalNewline)
{
    CIniText t("[A]\nK=1\nK=2\nL=3");
    EXPECT_EQ(t.Find("A", "K"), "1"); // the first one counts
    t.Apply({"A", "K", std::nullopt});
    EXPECT_EQ(t.Find("A", "K"), std::nullopt);
    t.Apply({"A", "M", "4"});
    EXPECT_EQ(t.ToString(), "[A]\nL=3\nM=4\n");
    CIniText u("[A]\nL=3");
    u.Apply({"A", "L", "5"});
    EXPECT_EQ(u.ToString(), "[A]\nL=5"); // untouched ending stays

    // A new section after a last line without its end: that line is ended
    // first, the new one ends too, and everything reads back.
    const struct {
        const char* text;
        const char* want;
    } sections[] = {
        {"[A]\nL=3", "[A]\nL=3\n\n[B]\nK=v\n"},
        {"[A]\r\nL=3", "[A]\r\nL=3\r\n\r\n[B]\r\nK=v\r\n"},
        {"; only a comment", "; only a comment\n\n[B]\nK=v\n"},
    };
    for (const auto& c : sections) {
        CIniText t(c.text);
        t.Apply({"B", "K", "v"});
        EXPECT_EQ(t.ToString(), c.want) << c.text;
        const CIniText back(t.ToString());
        EXPECT_EQ(back.Find("B", "K"), "v") << c.text;
        EXPECT_EQ(back.Find("A", "L"), CIniText(c.text).Find("A", "L")) << c.text;
        EXPECT_EQ(back.ToString(), c.want) << c.text;
    }
}

TEST(IniText, TextWithoutWritesComesBackByteForByte)
{
    // Each save dropped a carriage return: of a line ending in CR LF in a file
    // whose first line ends in LF alone, and of a last line ending in CR.
    const char* const texts[] = {
        "[A]\nK=v\r\nL=w\n", "[A]\r\nK=v\nL=w\r\n", "[A]\nK=v\r\r\n", "[A]\r\nK=v\r", "\r", "[A]\nK=v",
    };
    for (const char* text : texts) {
        CIniText t(text);
        EXPECT_EQ(t.ToString(), text);
        EXPECT_EQ(CIniText(t.ToString()).ToString(), text);
    }
    CIniText t("[A]\r\nK=v\r");
    EXPECT_EQ(t.Find("A", "K"), "v");
    t.Apply({"A", "L", "w"});
    EXPECT_EQ(t.ToString(), "[A]\r\nK=v\r\nL=w\r\n");
    CIniText open("[A]\r\nK=v");
    open.Apply({"A", "L", "w"});
    EXPECT_EQ(open.ToString(), "[A]\r\nK=v\r\nL=w\r\n");
    CIniText mixed("[A]\nK=v\r\nL=w\n");
    mixed.Apply({"A", "M", "x"});
    EXPECT_EQ(mixed.ToString(), "[A]\nK=v\r\nL=w\nM=x\n");
}

TEST(ProfileNumbers, IntegersAreSigned32BitDecimal)
{
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+9", 9},
        {" 12 ", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483647", -2147483647},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ParseProfileInt(c.text), c.want) << c.text;
}

TEST(ProfileNumbers, DoublesRoundTripWithFifteenDigits)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},     {1e-8, "1e-08"},  {46.4399092870522, "46.4399092870522"},
        {10000, "10000"}, {-0.45, "-0.45"}, {1.0 / 3.0, "0.333333333333333"},
        {1e21, "1e+21"},  {0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FormatDoubleC(c.value), c.text);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", c.value); // same as printf in the C locale
        EXPECT_EQ(platform::FormatDoubleC(c.value), buf);
    }
    struct Parse {
        const char* text;
        double want;
    } parses[] = {
        {"0.5", 0.5}, {" -2.5e3", -2500}, {"+1", 1},     {"3.5abc", 3.5}, {"abc", 0},
        {"", 0},      {"0,5", 0},         {"1e-400", 0}, {"--1", 0},
    };
    for (const auto& p : parses)
        EXPECT_EQ(platform::ParseDoubleC(p.text), p.want) << p.text;
    EXPECT_TRUE(std::isinf(platform::ParseDoubleC("1e400")));
    EXPECT_TRUE(std::isnan(platform::ParseDoubleC("nan")));
}

// A user's locale with a decimal comma must not change what is written or
// read. The locale is compiled into a private folder when it is not installed.
TEST(ProfileNumbers, DecimalCommaLocaleDoesNotLeakIn)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
    const char* got = nullptr;
    for (const char* n : names)
        if ((got = std::setlocale(LC_ALL, n)))
            break;
    korvex_test::TempFolder localeDir("korvex_locale");
    if (!got && !localeDir.Path().empty() && ::access("/usr/bin/localedef", X_OK) == 0) {
        const std::string cmd = "/usr/bin/localedef -i de_DE -f UTF-8 " +
                                korvex_test::ShellQuote(localeDir.File("de_DE.UTF-8")) + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            ::setenv("LOCPATH", localeDir.Path().c_str(), 1);
            got = std::setlocale(LC_ALL, "de_DE.UTF-8");
        }
    }
    if (!got)
        GTEST_SKIP() << "no locale with a decimal comma is installed and none could be compiled";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5"); // the locale really is active
    EXPECT_EQ(platform::FormatDoubleC(46.4399092870522), "46.4399092870522");
    EXPECT_EQ(platform::ParseDoubleC("0.25"), 0.25);
    EXPECT_EQ(platform::ParseDoubleC("0,25"), 0.0);
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
}

TEST_F(TempDir, SaveRereadsTheFileAndReplacesItAtomically)
{
    const fs::path p = dir / "Korvex.ini";
    WriteFileText(p, kFixture);
    ::chmod(p.c_str(), 0640);
    CIniFile ini(p.string());
    EXPECT_EQ(ini.GetInt("Capture", "FFTLine", 1), 4096);
    EXPECT_EQ(ini.GetInt("Capture", "Missing", -5), -5);
    EXPECT_EQ(ini.GetString("System", "Missing", "def"), "def");
    EXPECT_EQ(ini.GetString("System", "Empty", "def"), "");

    ini.WriteInt("Capture", "FFTLine", 8192);
    ini.WriteString("System", "Unknown", std::nullopt);
    EXPECT_EQ(ini.GetInt("Capture", "FFTLine", 1), 8192); // reads see the writes

    // Meanwhile the recent-file list is changed by someone else: the save
    // must not bring back the old list.
    std::string changed = ReadFileText(p);
    changed.replace(changed.find("a.wav"), 5, "b.wav");
    WriteFileText(p, changed);

    ASSERT_TRUE(ini.Save());
    const std::string text = ReadFileText(p);
    EXPECT_NE(text.find("File1=/home/u/b.wav"), std::string::npos);
    EXPECT_NE(text.find("FFTLine=8192"), std::string::npos);
    EXPECT_EQ(text.find("Unknown"), std::string::npos);
    EXPECT_NE(text.find("; a comment inside"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the mode survives the replacement
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1); // no temporary left
}

TEST_F(TempDir, SaveCreatesMissingFileAndReportsFailure)
{
    const fs::path p = dir / "new.ini";
    CIniFile ini(p.string());
    EXPECT_EQ(ini.GetString("A", "K", "d"), "d");
    ini.WriteString("A", "K", "v");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadFileText(p), "[A]\nK=v\n");
    EXPECT_FALSE(ini.HasPendingWrites());

    // Deletions alone (a recent-file list cleared before any save) leave a
    // missing file missing.
    const fs::path none = dir / "none.ini";
    CIniFile deletions(none.string());
    deletions.DeleteKey("Recent File List", "File1");
    EXPECT_TRUE(deletions.Save());
    EXPECT_FALSE(deletions.HasPendingWrites());
    EXPECT_FALSE(fs::exists(none));

    // A folder that cannot be written (here: one that does not exist yet,
    // which also holds for root) fails the save and keeps the writes.
    const fs::path sub = dir / "sub";
    CIniFile ro((sub / "x.ini").string());
    ro.WriteString("A", "K", "w");
    EXPECT_FALSE(ro.Save());
    EXPECT_TRUE(ro.HasPendingWrites());
    fs::create_directory(sub);
    EXPECT_TRUE(ro.Save());
    EXPECT_EQ(ReadFileText(sub / "x.ini"), "[A]\nK=w\n");
}

TEST_F(TempDir, SaveLeavesAnUnreadableFileAlone)
{
    // The file exists but this process may not read it: a save rebuilt from
    // nothing would keep only the new key and lose every other setting.
    const fs::path p = dir / "locked.ini";
    WriteFileText(p, kFixture);
    ASSERT_EQ(::chmod(p.c_str(), 0200), 0);
    // Root reads any file: the check runs in a child without those rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0) {
            if (::chown(p.c_str(), 65534, 65534) != 0 || ::chmod(dir.c_str(), 0777) != 0 || ::setgid(65534) != 0 ||
                ::setuid(65534) != 0)
                ::_exit(10);
        }
        if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
            std::fclose(f);
            ::_exit(11); // still readable: nothing to check here
        }
        CIniFile ini(p.string());
        ini.WriteString("Capture", "FFTLine", "8192");
        ::_exit(ini.Save() ? 1 : (ini.HasPendingWrites() ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 10)
        GTEST_SKIP() << "no way to make the file unreadable here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save claimed success, 2: the writes were dropped";
    ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
    EXPECT_EQ(ReadFileText(p), kFixture);
}

// In the profile's place a FIFO (no writer ever comes), a device that never
// ends, a folder, or a file far larger than settings are: each reads as
// empty at once, and a save leaves it as it is.
TEST_F(TempDir, WhatIsNoSettingsFileIsNeitherWaitedOnNorReplaced)
{
    const fs::path fifo = dir / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir / "folder.ini";
    fs::create_directory(folder);
    const fs::path huge = dir / "huge.ini";
    std::string hugeText = "[System]\nVersion=3.0\n";
    hugeText.resize(platform::kMaxSettingsFileBytes + 1, ';');
    WriteFileText(huge, hugeText);
    struct Case {
        std::string path;
        platform::ReadFileResult read;
    };
    const Case cases[] = {
        {fifo.string(), platform::ReadFileResult::NotRegular},
        {"/dev/zero", platform::ReadFileResult::NotRegular},
        {folder.string(), platform::ReadFileResult::NotRegular},
        {huge.string(), platform::ReadFileResult::TooLarge},
    };
    for (const Case& c : cases) {
        CIniFile ini(c.path);
        EXPECT_EQ(ini.GetReadResult(), c.read) << c.path;
        EXPECT_EQ(ini.Find("System", "Version"), std::nullopt) << c.path;
        ini.WriteString("System", "Version", "9.9");
        EXPECT_FALSE(ini.Save()) << c.path;
        EXPECT_TRUE(ini.HasPendingWrites()) << c.path;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
    EXPECT_TRUE(ReadFileText(huge) == hugeText) << "the large file was replaced";
}

TEST_F(TempDir, LineBreaksInValuesCannotInjectKeys)
{
    const fs::path p = dir / "a.ini";
    WriteFileText(p, "[System]\nFileDialogLastVisited=/old/\n");
    CIniFile ini(p.string());
    EXPECT_FALSE(ini.WriteString("System", "FileDialogLastVisited", "/x\nEnableHiddenProfile=Yes"));
    EXPECT_FALSE(ini.WriteString("System", "FileDialogLastVisited", "/x\r/"));
    EXPECT_TRUE(ini.WriteString("System", "Other", "ok"));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadFileText(p), "[System]\nFileDialogLastVisited=/old/\nOther=ok\n");
}

TEST_F(TempDir, SaveFollowsSymbolicLink)
{
    const fs::path real = dir / "real.ini";
    const fs::path link = dir / "link.ini";
    WriteFileText(real, "[A]\nK=1\n");
    fs::create_symlink(real, link);
    CIniFile ini(link.string());
    ini.WriteString("A", "K", "2");
    ASSERT_TRUE(ini.Save());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileText(real), "[A]\nK=2\n");
}

// A write to a read-only file fails and leaves it as it was, also when the
// folder would allow replacing it and also for the super-user (the rule looks
// at the file's write bits, not only at this process's rights).
TEST_F(TempDir, SaveRefusesAReadOnlyFile)
{
    struct Case {
        mode_t mode;
        bool throughLink;
        bool saved;
    } cases[] = {
        {0444, false, false}, {0555, false, false}, {0400, true, false}, {0644, false, true}, {0600, true, true},
    };
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + (c.throughLink ? " via link" : "");
        const fs::path real = dir / ("real" + std::to_string(c.mode) + ".ini");
        fs::path p = real;
        WriteFileText(real, kFixture);
        if (c.throughLink) {
            p = dir / ("link" + std::to_string(c.mode) + ".ini");
            fs::create_symlink(real, p);
        }
        ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
        CIniFile ini(p.string());
        ini.WriteString("Capture", "FFTLine", "8192");
        EXPECT_EQ(ini.Save(), c.saved) << what;
        EXPECT_EQ(ini.HasPendingWrites(), !c.saved) << what;
        ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
        const std::string text = ReadFileText(real);
        EXPECT_EQ(text == kFixture, !c.saved) << what;
        EXPECT_EQ(text.find("FFTLine=8192") != std::string::npos, c.saved) << what;
        if (c.throughLink) {
            EXPECT_TRUE(fs::is_symlink(p)) << what;
        }
    }
    // Nothing but the files and links of the cases is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 7);
}

// What one save writes the next run reads: a save that would grow the file
// past the reader's bound is refused and leaves the file as it was; one that
// lands on the bound itself is made and read back.
TEST_F(TempDir, ASaveNeverWritesMoreThanTheReaderTakes)
{
    constexpr std::size_t kBound = platform::kMaxSettingsFileBytes;
    const std::string head = "[Record]\nMaxTime=1234\n";
    const std::string added = "K=v\n"; // what the write below adds to the section
    struct Case {
        const char* what;
        std::size_t size;
        bool saved;
    } cases[] = {
        {"the save lands on the bound", kBound - added.size(), true},
        {"the save would pass it by a byte", kBound - added.size() + 1, false},
        {"a file one byte under the bound", kBound - 1, false},
        {"a file at the bound", kBound, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path p = dir / "large.ini";
        // A comment fills the section to the size.
        const std::string text = head + ";" + std::string(c.size - head.size() - 2, 'x') + "\n";
        ASSERT_EQ(text.size(), c.size);
        WriteFileText(p, text);
        CIniFile ini(p.string());
        ASSERT_EQ(ini.GetReadResult(), platform::ReadFileResult::Read);
        ini.WriteString("Record", "K", "v");
        platform::IniSaveFailure failure = platform::IniSaveFailure::NotWritten;
        EXPECT_EQ(ini.Save(&failure), c.saved);
        const CIniFile next(p.string());
        EXPECT_EQ(next.GetReadResult(), platform::ReadFileResult::Read) << "the next run reads what was saved";
        EXPECT_EQ(next.Find("Record", "MaxTime"), "1234");
        if (c.saved) {
            EXPECT_EQ(fs::file_size(p), kBound);
            EXPECT_EQ(next.Find("Record", "K"), "v");
        } else {
            EXPECT_EQ(failure, platform::IniSaveFailure::TooLarge);
            EXPECT_TRUE(ini.HasPendingWrites());
            EXPECT_TRUE(ReadFileText(p) == text) << "the file changed";
        }
    }
}
