/*
 * Checks the file-system layer against real files, links, FIFOs and folders in a temporary folder,
 * plus a few fixed paths such as /proc/self/status, /dev/zero and the root folder. Tests that need
 * several kinds of entry call MakeFixture first; many cases are rows of a table, so a new case is
 * usually one more row. The cache folder test needs no files: it changes two environment variables
 * of the process and puts them back. The move test runs two functions through one set of checks,
 * so both have to keep the same contract.
 */
#include "platform/core/FileSystem.h"
#include "platform/core/FileReader.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileKind;

namespace {

class FileSystem : public korvex_test::TempFolderTest {
protected:
    std::string At(const std::string& name) const { return (Folder() / name).string(); }
    // The listing test expects exactly these five names, so an entry added here must be added to
    // its table too. "link" leads to a folder and "dangling" to a name that is not created, which
    // sets links that lead somewhere apart from links that lead nowhere.
    void MakeFixture() const
    {
        std::ofstream(Folder() / "file") << "x";
        fs::create_directory(Folder() / "folder");
        std::ofstream(Folder() / "folder" / "inner") << "y";
        fs::create_symlink(Folder() / "folder", Folder() / "link");
        fs::create_symlink(Folder() / "nowhere", Folder() / "dangling");
        ::mkfifo(At("fifo").c_str(), 0600);
    }
};

} // namespace

TEST_F(FileSystem, StatusNeverFollowsLinksAndListingMatchesIt)
{
    MakeFixture();
    const std::map<std::string, FileKind> expected = {
        {"file", FileKind::File},     {"folder", FileKind::Folder}, {"link", FileKind::Link},
        {"dangling", FileKind::Link}, {"fifo", FileKind::Other},
    };
    for (const auto& [name, kind] : expected) {
        const platform::FileStatus status = platform::GetLinkStatus(At(name));
        EXPECT_EQ(status.kind, kind) << name;
        EXPECT_TRUE(status.ownedByUser) << name;
        // Only the real folder qualifies; "link" is refused although it leads to a folder of the
        // user's.
        EXPECT_EQ(platform::IsOwnFolder(At(name)), kind == FileKind::Folder) << name;
    }
    EXPECT_EQ(platform::GetLinkStatus(At("missing")).kind, FileKind::Missing);
    EXPECT_EQ(platform::GetLinkStatus("").kind, FileKind::Missing);
    // A regular file in the middle of a path is an error of its own, not absence, so the answer is
    // Unknown where a plain missing name gives Missing.
    EXPECT_EQ(platform::GetLinkStatus(At("file/below")).kind, FileKind::Unknown) << "not a folder on the way";
    EXPECT_EQ(platform::GetLinkStatus("/").ownedByUser, ::getuid() == 0) << "the root folder is root's";

    // Comparing maps makes the order of the listing irrelevant. "inner" is not expected, so the
    // listing must not go down into subfolders.
    std::map<std::string, FileKind> listed;
    for (const platform::FolderEntry& e : platform::ListFolder(Folder().string())) {
        EXPECT_TRUE(e.status.ownedByUser) << e.name;
        listed[e.name] = e.status.kind;
    }
    EXPECT_EQ(listed, expected) << "no \".\" or \"..\", links as links";
    EXPECT_TRUE(platform::ListFolder(At("missing")).empty());
    EXPECT_TRUE(platform::ListFolder(At("file")).empty());
}

// Existence asks where a path leads; the reader takes regular files only,
// and its open must not wait for a writer of the FIFO (none ever comes).
TEST_F(FileSystem, ExistenceFollowsLinksAndTheReaderOpensOnlyRegularFiles)
{
    using platform::OpenFileResult;
    MakeFixture();
    struct Case {
        const char* name;
        bool exists;
        OpenFileResult opened;
    };
    const Case cases[] = {
        {"file", true, OpenFileResult::Opened},        {"folder", true, OpenFileResult::NotRegular},
        {"link", true, OpenFileResult::NotRegular},    {"fifo", true, OpenFileResult::NotRegular},
        {"dangling", false, OpenFileResult::Missing},  {"missing", false, OpenFileResult::Missing},
        {"file/below", false, OpenFileResult::Failed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FileExists(At(c.name)), c.exists) << c.name;
        platform::CFileReader reader;
        EXPECT_EQ(reader.Open(At(c.name)), c.opened) << c.name;
        EXPECT_EQ(reader.IsOpen(), c.opened == OpenFileResult::Opened) << c.name;
    }
}

TEST_F(FileSystem, ReaderReadsAtAnyOffsetUpToTheEnd)
{
    std::ofstream(At("digits")) << "0123456789";
    std::ofstream(At("short")) << "ab";
    platform::CFileReader reader;
    ASSERT_EQ(reader.Open(At("digits")), platform::OpenFileResult::Opened);
    EXPECT_EQ(reader.Size(), 10u);
    struct Case {
        std::uint64_t offset;
        std::size_t size;
        const char* expected;
    };
    // A read that reaches past the end succeeds with fewer bytes: 4 from offset 8 of 10 gives
    // "89", and offsets 10 and 1000 give none.
    const Case cases[] = {{3, 4, "3456"}, {8, 4, "89"}, {10, 4, ""}, {1000, 4, ""}, {0, 0, ""}};
    for (const Case& c : cases) {
        char buffer[8] = {};
        std::size_t got = 99;
        EXPECT_TRUE(reader.ReadAt(c.offset, buffer, c.size, got)) << c.offset;
        EXPECT_EQ(std::string(buffer, got), c.expected) << c.offset;
    }
    // Opening another file closes the first.
    ASSERT_EQ(reader.Open(At("short")), platform::OpenFileResult::Opened);
    EXPECT_EQ(reader.Size(), 2u);
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Size(), 0u);
}

// A whole file is read only when it is a regular one, and never beyond the
// bound: not when the file says it is larger, not when it grows while read,
// not when it claims no size at all as the files of /proc do.
TEST_F(FileSystem, ReadingAWholeFileTakesRegularFilesUpToTheBound)
{
    using platform::ReadFileResult;
    MakeFixture();
    constexpr std::size_t kChunk = 64 * 1024; // the reader's step: a file of two ends on one
    std::ofstream(At("two steps")) << std::string(2 * kChunk, 'a');
    fs::create_symlink(At("file"), At("file link"));
    struct Case {
        std::string path;
        std::size_t bound;
        ReadFileResult result;
        std::size_t size; // of what was read
    };
    // The bound itself is allowed: 131072 bytes pass with a bound of 131072 and are refused with
    // 131071. /proc/self/status reports size 0 yet holds more than 16 bytes, so the bound must be
    // enforced while reading, not just from the reported size.
    const Case cases[] = {
        {At("file"), 1, ReadFileResult::Read, 1},
        {At("file link"), 1, ReadFileResult::Read, 1},
        {At("file"), 0, ReadFileResult::TooLarge, 0},
        {At("two steps"), 2 * kChunk, ReadFileResult::Read, 2 * kChunk},
        {At("two steps"), 2 * kChunk - 1, ReadFileResult::TooLarge, 0},
        {"/proc/self/status", 16, ReadFileResult::TooLarge, 0},
        {At("folder"), 100, ReadFileResult::NotRegular, 0},
        {At("fifo"), 100, ReadFileResult::NotRegular, 0}, // no writer ever comes
        {"/dev/zero", 100, ReadFileResult::NotRegular, 0},
        {At("missing"), 100, ReadFileResult::Missing, 0},
        {At("file/below"), 100, ReadFileResult::Failed, 0},
    };
    for (const Case& c : cases) {
        // Starts filled so that a refused read is seen to leave the string empty rather than with
        // old or partial text.
        std::string text = "left over";
        EXPECT_EQ(platform::ReadWholeFile(c.path, c.bound, text), c.result) << c.path << " " << c.bound;
        EXPECT_EQ(text.size(), c.size) << c.path << " " << c.bound;
    }
    std::string status;
    ASSERT_EQ(platform::ReadWholeFile("/proc/self/status", platform::kMaxSettingsFileBytes, status),
              ReadFileResult::Read);
    EXPECT_EQ(status.rfind("Name:", 0), 0u) << status;
}

TEST_F(FileSystem, MakingFolders)
{
    std::ofstream(Folder() / "file") << "x";
    struct Case {
        std::string path;
        platform::MakeFolderResult one;
        bool withParents;
    } cases[] = {
        {At("a"), platform::MakeFolderResult::Made, true},
        {At("a"), platform::MakeFolderResult::Exists, true},
        {At("file"), platform::MakeFolderResult::Exists, false},
        {At("b/c/d"), platform::MakeFolderResult::Failed, true},
        {At("file/sub"), platform::MakeFolderResult::Failed, false},
    };
    // The order of the two loops matters. MakeFolder goes first and fails on "b/c/d" for want of
    // its parents; MakeFolders then creates them, and also accepts "a", which the first loop made.
    // Swapping the loops would turn the first expected Made into Exists.
    for (const Case& c : cases)
        EXPECT_EQ(platform::MakeFolder(c.path), c.one) << c.path;
    // "file" is refused here although MakeFolder says Exists for it: Exists does not tell a folder
    // from a file, while MakeFolders wants a folder at the end.
    for (const Case& c : cases)
        EXPECT_EQ(platform::MakeFolders(c.path), c.withParents) << c.path;
    EXPECT_TRUE(fs::is_directory(At("b/c/d")));
    struct stat st {};
    ASSERT_EQ(::stat(At("b/c").c_str(), &st), 0);
    // The mask 077 covers group and others: 0700 leaves 0, 0755 would leave 055. An intermediate
    // folder is looked at, since MakeFolders had to create that one on the way.
    EXPECT_EQ(st.st_mode & 077, 0u) << "private to the user";
    EXPECT_TRUE(platform::MayWrite(At("b/c")));
    EXPECT_FALSE(platform::MayWrite(At("missing")));
    EXPECT_FALSE(platform::MayWrite(""));
}

TEST_F(FileSystem, DeleteTreeRemovesLinksNotTheirTargets)
{
    MakeFixture();
    const fs::path outside = Folder() / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "keep") << "k";
    fs::create_directory(Folder() / "tree");
    fs::create_directory(Folder() / "tree" / "deep");
    fs::create_symlink(outside, Folder() / "tree" / "deep" / "escape");
    std::ofstream(Folder() / "tree" / "deep" / "f") << "f";
    platform::DeleteDirectoryTree(At("tree") + "//");
    EXPECT_FALSE(fs::exists(Folder() / "tree"));
    EXPECT_TRUE(fs::exists(outside / "keep"));
    // Here the path given is itself a link: it goes, and the folder behind it keeps its contents.
    platform::DeleteDirectoryTree(At("link"));
    EXPECT_FALSE(fs::is_symlink(Folder() / "link"));
    EXPECT_TRUE(fs::exists(Folder() / "folder" / "inner"));
    platform::DeleteDirectoryTree(At("file"));
    EXPECT_FALSE(fs::exists(Folder() / "file"));
}

TEST(CacheFolder, FollowsTheXdgRules)
{
    // An optional keeps an unset variable apart from an empty one, and the string copy is needed
    // because setenv may invalidate what getenv returned.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"XDG_CACHE_HOME", std::nullopt}, {"HOME", std::nullopt}};
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name))
            s.value = v;
    // A relative or empty XDG_CACHE_HOME counts as unset and HOME takes over; when HOME is
    // relative or unset as well, the answer is an empty string.
    struct Case {
        const char* xdg; // null: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/cache", "/home/u", "/x/cache"},
        {nullptr, "/home/u", "/home/u/.cache"},
        {"relative", "/home/u", "/home/u/.cache"},
        {"", "/home/u", "/home/u/.cache"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        set("XDG_CACHE_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(platform::GetCacheFolder(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    // The checks above are EXPECT, which does not return on failure, so the variables are restored
    // even when a case fails.
    for (const Saved& s : saved)
        set(s.name, s.value ? s.value->c_str() : nullptr);
}

// Both roads must refuse an existing target and leave both files untouched.
TEST_F(FileSystem, MoveWithoutReplaceNeverOverwrites)
{
    using platform::MoveFileResult;
    using Move = MoveFileResult (*)(const std::string&, const std::string&);
    auto read = [](const std::string& path) {
        std::string text;
        std::getline(std::ifstream(path), text);
        return text;
    };
    for (Move move : {Move{&platform::MoveFileNoReplace}, Move{&platform::detail::MoveFileByLink}}) {
        std::ofstream(At("a")) << "old";
        std::ofstream(At("b")) << "taken";
        EXPECT_EQ(move(At("a"), At("b")), MoveFileResult::TargetExists);
        EXPECT_EQ(read(At("a")), "old");
        EXPECT_EQ(read(At("b")), "taken");

        EXPECT_EQ(move(At("a"), At("c")), MoveFileResult::Moved);
        EXPECT_FALSE(fs::exists(At("a")));
        EXPECT_EQ(read(At("c")), "old");
        EXPECT_EQ(move(At("missing"), At("d")), MoveFileResult::Failed);
        // The second pass needs "c" free again; "a" has already gone with the move.
        fs::remove(At("b"));
        fs::remove(At("c"));
    }
}
