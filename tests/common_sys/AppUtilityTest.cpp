/*
 * Checks the helpers for formatting, resource strings, paths, file names, version data and the
 * wait cursor, mostly by running tables of input and expected output through them. Some tests
 * change state that belongs to the whole process: the locale, the language string table and the
 * wait cursor hooks. Those tests put it back before they end, because later tests in the same
 * program would otherwise see it. The format and resource tests belong together: a translated text
 * reaches the formatter only if its conversions fit the arguments.
 */
#include "GenericUtility/AppUtility.h"

#include "platform/core/Resource.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace GenericUtility;

TEST(Format, NumbersStayInTheCLocaleWhateverTheUserLocale)
{
    // Build a locale with a decimal comma in a private folder.
    korvex_test::TempFolder dir("korvex-loc");
    ASSERT_FALSE(dir.Path().empty());
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 " + korvex_test::ShellQuote(dir.File("de_DE.UTF-8")) + " >/dev/null 2>&1";
    // A missing or failing localedef is not an error here; the result only decides whether the
    // test can run.
    const bool built = std::system(cmd.c_str()) == 0;
    ::setenv("LOCPATH", dir.Path().c_str(), 1);
    const bool switched = built && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    char probe[16];
    // The probe uses the C library directly: "0,5" proves that the decimal comma is really in
    // force. Without that proof the test could pass while checking nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const std::string plain = probe;

    const std::string formatted = Format("%.1f|%g|%d|%s", 0.5, 1234.5, -7, "ä");
    // The locale goes back before the skip and the checks below, since GTEST_SKIP leaves the
    // function at once.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");

    if (!switched || plain != "0,5")
        GTEST_SKIP() << "no locale with a decimal comma can be built here";
    EXPECT_EQ(formatted, "0.5|1234.5|-7|ä");
}

TEST(Format, LongOutputIsComplete)
{
    // A thousand characters plus the number make sure the output is not cut at some smaller buffer
    // size. The %5.2f pads 3.14 to five places, which gives the blank after the bracket.
    const std::string big(1000, 'x');
    const std::string out = Format("<%s>%5.2f", big.c_str(), 3.14159);
    EXPECT_EQ(out, "<" + big + "> 3.14");
    EXPECT_EQ(Format("%s", ""), "");
}

namespace {
constexpr platform::StringTableEntry kOwn[] = {{500, "%d files in %s"}, {501, "plain"}, {502, "%5.1f%%"}};
// Constructed during static initialisation, so the entries are registered before a test asks for
// them.
const platform::ResourceRegistrar kOwnTable(kOwn);
} // namespace

TEST(ResourceStrings, TranslationsMustKeepTheArguments)
{
    EXPECT_EQ(LoadResourceString(501), "plain");
    // An unknown id gives an empty text, and formatting with it gives an empty text as well.
    EXPECT_EQ(LoadResourceString(9999), "");
    EXPECT_EQ(FormatResourceString(500, 3, "/x"), "3 files in /x");
    EXPECT_EQ(FormatResourceString(9999, 1), "");

    struct Case {
        const char* translated;
        const char* expected;
    };
    // A translation is used for formatting only if it has the same conversions in the same order
    // as the program's own text; otherwise the own text is formatted. The arguments are an int and
    // a string, so a wrong conversion would read them as something else.
    const Case cases[] = {
        {"%d Dateien in %s", "3 Dateien in /x"}, // same conversions: used
        {"%s: %d", "3 files in /x"},             // swapped: would read an int as a pointer
        {"%d files%n in %s", "3 files in /x"},   // %n writes memory
        {"%2$s has %1$d", "3 files in /x"},      // positional arguments are not checked
        {"%d files in %s %s", "3 files in /x"},  // one argument too many
        {"%ld files in %s", "3 files in /x"},    // a different size
    };
    for (const Case& c : cases) {
        const platform::StringTableEntry language[] = {{500, c.translated}, {502, "%5.1f %%"}};
        platform::SetLanguageStringTable(language);
        EXPECT_EQ(FormatResourceString(500, 3, "/x"), c.expected) << c.translated;
        // The wording around a conversion may differ: the blank before the percent sign comes from
        // the translation, as the own text would give " 12.3%".
        EXPECT_EQ(FormatResourceString(502, 12.34), " 12.3 %");
        EXPECT_EQ(LoadResourceString(500), c.translated) << "plain loading uses the language as it is";
    }
    // An empty table takes the language away again for the tests that follow.
    platform::SetLanguageStringTable({});
}

TEST(SplitPath, PartsAndJoining)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
    };
    // The directory keeps its closing slash, and the extension starts at the last dot after that
    // slash and includes the dot. So the dot in "u.v" is not an extension, and ".hidden" is all
    // extension with an empty name.
    const Case cases[] = {
        {"/home/u/rec.wav", "/home/u/", "rec", ".wav"},
        {"/home/u.v/rec", "/home/u.v/", "rec", ""},
        {"/a/b.tar.gz", "/a/", "b.tar", ".gz"},
        {"rec.wav", "", "rec", ".wav"},
        {"/a/.hidden", "/a/", "", ".hidden"},
        {"/a/dir/", "/a/dir/", "", ""},
        {"", "", "", ""},
        {"/x/it's \"q\".WAV", "/x/", "it's \"q\"", ".WAV"},
    };
    for (const Case& c : cases) {
        const CSplitPath s(c.path);
        EXPECT_EQ(s.drive, "") << c.path;
        EXPECT_EQ(s.directory, c.directory) << c.path;
        EXPECT_EQ(s.name, c.name) << c.path;
        EXPECT_EQ(s.extension, c.extension) << c.path;
        EXPECT_EQ(s.GetPath(), c.path) << "splitting and joining give the path back";
    }

    EXPECT_EQ(CSplitPath("/d/rec.wav").SetExtension(".csv").GetPath(), "/d/rec.csv");
    // SetExtension adds the dot if the caller leaves it out.
    EXPECT_EQ(CSplitPath("/d/rec.wav").SetExtension("chm").GetPath(), "/d/rec.chm");
    // A null pointer clears a part, which leaves the bare directory.
    EXPECT_EQ(CSplitPath("/d/rec.wav").SetName(nullptr).SetExtension(nullptr).GetPath(), "/d/");
    CSplitPath noSlash("");
    // A directory set by hand without a closing slash gets one when the parts are joined.
    noSlash.directory = "/d";
    noSlash.SetName("n").SetExtension(".e");
    EXPECT_EQ(noSlash.GetPath(), "/d/n.e");
}

TEST(ValidFileName, NineCharactersReplaced)
{
    EXPECT_EQ(MakeValidFileName("a:b/c"), "a_b_c");
    // One underscore for each replaced character, so the length stays the same; blanks, brackets
    // and non-ASCII letters are kept, as the next line shows.
    EXPECT_EQ(MakeValidFileName("\\/:*?\"<>|"), "_________");
    EXPECT_EQ(MakeValidFileName("録音 1 (copy).wav"), "録音 1 (copy).wav");
}

TEST(ValidFileName, ALongNameIsCutBetweenCharactersAndKeepsItsExtension)
{
    const std::string kana = "録"; // three bytes in UTF-8
    std::string japanese;
    // 90 characters of three bytes make 270 bytes, more than a file name may have.
    for (int i = 0; i < 90; ++i)
        japanese += kana;
    struct Case {
        const char* what;
        std::string name;
        std::string extension;
        std::string fitted;
    } cases[] = {
        {"short: as it is", "take 1", ".wav", "take 1.wav"},
        {"exactly 255 bytes: as it is", std::string(251, 'a'), ".wav", std::string(251, 'a') + ".wav"},
        {"one byte over: one byte less", std::string(252, 'a'), ".wav", std::string(251, 'a') + ".wav"},
        // 270 bytes: 251 would end one byte into the 84th character.
        {"three-byte characters: whole ones only", japanese, ".wav", japanese.substr(0, 83 * 3) + ".wav"},
        {"a character ending exactly at the limit stays", "ab" + japanese, ".wav",
         ("ab" + japanese).substr(0, 2 + 83 * 3) + ".wav"},
        {"four-byte characters too", std::string(248, 'a') + "\U0001F3B5", ".wav", std::string(248, 'a') + ".wav"},
    };
    for (const Case& c : cases) {
        const std::string fitted = FitFileName(c.name, c.extension);
        EXPECT_EQ(fitted, c.fitted) << c.what;
        EXPECT_LE(fitted.size(), 255u) << c.what;
    }
}

TEST(ModulePaths, ProgramFolderAndWorkFolder)
{
    const std::string path = GetModulePath();
    const std::string dir = GetModuleDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // Ties the test to the name of its program: renaming the binary breaks this line.
    EXPECT_EQ(path, dir + "common_sys_tests");

    std::string temp;
    const std::string prefix = GetWorkRootPrefix(&temp);
    EXPECT_EQ(prefix, temp + "$Korvex$");
    EXPECT_EQ(temp.back(), '/');
    const std::string work = GetWorkDirectory();
    // The work folder's name ends in the process id in upper-case hexadecimal, which keeps running
    // instances apart.
    const std::string expected = prefix + Format("%X", static_cast<unsigned>(::getpid())) + "/";
    // Only a planted entry under our id changes the name.
    EXPECT_TRUE(work == expected || work.rfind(expected.substr(0, expected.size() - 1) + "-", 0) == 0) << work;
}

TEST(FileVersion, OwnProgramFromItsVersionResource)
{
    static constexpr std::uint8_t kVersion[16] = {2, 0, 0, 0, 7, 0, 0, 0, 0x39, 0x30, 0, 0, 1, 0, 0, 0};
    platform::RegisterResource("VERSION", "1", kVersion);
    // Filled with nines beforehand, so the checks show that all four fields were written.
    CFileVersion v{9, 9, 9, 9};
    ASSERT_TRUE(GetFileVersion(v, GetModulePath()));
    EXPECT_EQ(v.major, 2u);
    EXPECT_EQ(v.minor, 7u);
    EXPECT_EQ(v.build, 12345u);
    EXPECT_EQ(v.revision, 1u);
    CFileVersion other{9, 9, 9, 9};
    EXPECT_FALSE(GetFileVersion(other, "/bin/sh"));
    EXPECT_EQ(other.major, 9u) << "a failure leaves the record as it was";
}

TEST(OSVersion, ClassesFromVersionsOrFiles)
{
    struct Case {
        DWORD platform, major, minor;
        int expected;
    };
    const Case cases[] = {
        {2, 10, 0, 12},
        {2, 11, 0, 12},
        {2, 6, 3, 11},
        {2, 6, 2, 10},
        {2, 6, 1, 9},
        {2, 6, 0, 8},
        {2, 5, 2, 7},
        {2, 5, 1, 6},
        {2, 5, 0, 5},
        {2, 4, 0, 4},
        {2, 3, 51, 0},
        {1, 4, 90, 3},
        {1, 4, 10, 2},
        {1, 4, 0, 1},
        {1, 3, 0, 0},
        // Major and minor are compared separately: 7.0 fails "minor >= 1".
        {2, 7, 0, 8},
    };
    const CFileVersion none{};
    for (const Case& c : cases) {
        // The version record takes major, minor, build and platform, whereas the table rows start
        // with the platform. With false the class comes from this reported version alone, so the
        // empty file versions do not matter.
        const COSVersion v({c.major, c.minor, 0, c.platform}, none, none, none);
        EXPECT_EQ(v.GetWindowsVersion(false), c.expected) << c.platform << " " << c.major << "." << c.minor;
    }

    const CFileVersion ten{10, 0, 19041, 1};
    // The system reports 6.2 while its files are 10.0: the plain question gives class 10, the one
    // that looks at the files gives 12.
    const COSVersion lied({6, 2, 9200, 2}, ten, ten, ten);
    EXPECT_EQ(lied.GetWindowsVersion(false), 10);
    EXPECT_EQ(lied.GetWindowsVersion(true), 12);
    const CFileVersion v63{6, 3, 9600, 0};
    // One file at 6.1 is enough to pull the result down to class 9, although the other two are
    // 6.3.
    const COSVersion mixed({6, 2, 9200, 2}, v63, CFileVersion{6, 1, 0, 0}, v63);
    EXPECT_EQ(mixed.GetWindowsVersion(true), 9) << "every system file must pass";
    // The 6.3 file rules out class 12, and the minor number 0 of the 10.0 files fails the tests
    // for 6.3, 6.2 and 6.1, which leaves the class of 6.0.
    const COSVersion separate({6, 2, 9200, 2}, ten, v63, ten);
    EXPECT_EQ(separate.GetWindowsVersion(true), 8) << "10.0 fails minor >= 3: major and minor compared separately";

    EXPECT_EQ(GetOSVersion().GetWindowsVersion(false), 12);
    EXPECT_EQ(GetOSVersion().GetWindowsVersion(true), 12);
}

namespace {
// Counts open wait cursors; the hooks capture nothing, so the counter has to live outside the
// test.
int g_waitDepth = 0;
} // namespace

TEST(WaitCursor, BalancedThroughTheWindowLayerHooks)
{
    {
        CWaitCursorGuard noHooks(true);
    } // nothing installed: nothing happens
    CWaitCursorGuard::SetHooks([] { ++g_waitDepth; }, [] { --g_waitDepth; });
    {
        CWaitCursorGuard on(true);
        EXPECT_EQ(g_waitDepth, 1);
        // A guard made with false calls neither hook: the depth stays 1 here, and is 0 rather than
        // -1 once both guards are gone.
        CWaitCursorGuard off(false);
        EXPECT_EQ(g_waitDepth, 1);
    }
    EXPECT_EQ(g_waitDepth, 0);
    // Takes the hooks out again, so that later guards do not touch the counter.
    CWaitCursorGuard::SetHooks(nullptr, nullptr);
    EXPECT_FALSE(GetThemeLibrary(true).IsThemeActive());
}
