#include "platform/core/AtomicFile.h"

#include "tests/support/FileText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using korvex_test::ReadFileText;
using korvex_test::WriteFileText;

namespace {

unsigned ModeOf(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::size_t EntryCount(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

class AtomicFile : public korvex_test::TempFolderTest {};

} // namespace

// What may be replaced, and what the replacement keeps.
TEST_F(AtomicFile, TargetsAndWhatTheyKeep)
{
    enum class Kind { Missing, File, LinkToFile, DanglingLink, Folder, Fifo };
    struct Case {
        const char* what;
        Kind kind;
        mode_t mode; // of the file (or the link's file)
        bool replaced;
    } cases[] = {
        {"new file", Kind::Missing, 0, true},
        {"file keeps its mode", Kind::File, 0640, true},
        {"private file", Kind::File, 0600, true},
        {"read-only file", Kind::File, 0444, false},
        {"read-only, executable", Kind::File, 0555, false},
        {"link to a file", Kind::LinkToFile, 0604, true},
        {"link to a read-only file", Kind::LinkToFile, 0444, false},
        {"dangling link", Kind::DanglingLink, 0, true},
        {"folder", Kind::Folder, 0755, false},
        {"fifo", Kind::Fifo, 0644, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path sub = Folder() / std::to_string(n++);
        fs::create_directory(sub);
        const fs::path path = sub / "target";
        const fs::path file = sub / "file";
        switch (c.kind) {
        case Kind::Missing:
            break;
        case Kind::File:
            WriteFileText(path, "old");
            ::chmod(path.c_str(), c.mode);
            break;
        case Kind::LinkToFile:
            WriteFileText(file, "old");
            ::chmod(file.c_str(), c.mode);
            fs::create_symlink(file, path);
            break;
        case Kind::DanglingLink:
            fs::create_symlink(sub / "nowhere", path);
            break;
        case Kind::Folder:
            fs::create_directory(path);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), c.mode), 0);
            break;
        }
        const std::size_t before = EntryCount(sub);
        EXPECT_EQ(platform::ReplaceFileAtomically(path.string(), "new contents"), c.replaced) << c.what;
        // No temporary file stays behind, whatever happened; a file made is
        // the one missing or the one a dangling link names.
        const bool made = (c.kind == Kind::Missing || c.kind == Kind::DanglingLink) && c.replaced;
        EXPECT_EQ(EntryCount(sub), before + (made ? 1 : 0)) << c.what;
        const fs::path landed =
            c.kind == Kind::LinkToFile ? file : (c.kind == Kind::DanglingLink ? sub / "nowhere" : path);
        if (c.kind == Kind::LinkToFile || c.kind == Kind::DanglingLink) {
            EXPECT_TRUE(fs::is_symlink(path)) << c.what << ": the link stays";
        }
        if (c.kind == Kind::Folder || c.kind == Kind::Fifo) {
            EXPECT_EQ(fs::is_directory(path), c.kind == Kind::Folder) << c.what;
            continue;
        }
        EXPECT_EQ(ReadFileText(landed), c.replaced ? "new contents" : "old") << c.what;
        if (c.kind == Kind::File || c.kind == Kind::LinkToFile) {
            EXPECT_EQ(ModeOf(landed), unsigned(c.mode)) << c.what;
        }
    }
}

// A file the user may read but not write is refused even where a write bit is
// set and the folder would allow the rename. As root the check runs in a
// child that drops to "nobody" before a file of root's with the owner's write
// bit; a plain user meets its own file whose group, not owner, may write.
TEST_F(AtomicFile, AFileThisUserMayNotWriteIsRefused)
{
    const bool root = ::geteuid() == 0;
    const fs::path path = Folder() / "theirs";
    WriteFileText(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), root ? 0644 : 0464), 0);
    ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0); // the folder would allow a rename
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        if (::access(path.c_str(), R_OK) != 0 || ::access(path.c_str(), W_OK) == 0)
            ::_exit(11);
        ::_exit(platform::ReplaceFileAtomically(path.string(), "new") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_LT(WEXITSTATUS(status), 10) << "the child could not take the rights of another user (10) or the file is "
                                          "not readable-but-not-writable for it (11)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a file the user may not write was replaced";
    EXPECT_EQ(ReadFileText(path), "old");
    EXPECT_EQ(EntryCount(Folder()), 1u);
}

// A writable file in a folder that takes no new file: the replacement needs
// a temporary file there, so the file itself is written over, in place (the
// same file, its mode kept, nothing left beside it). A file that is not
// there cannot be made in such a folder, nor is a read-only one written;
// what the check foretells is what the write does. As root the writes run
// in a child that drops to "nobody" (the folder's rights bind it, and the
// file's write bit for all lets it write the file); a plain user meets a
// folder of its own without its write bit.
TEST_F(AtomicFile, AWritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    const bool root = ::geteuid() == 0;
    const fs::path folder = Folder() / "read-only";
    fs::create_directory(folder);
    struct Case {
        const char* what;
        const char* name;
        mode_t mode; // 0: no such file
        std::string contents;
        platform::ReplaceCheck check;
    } cases[] = {
        {"shorter", "short.ini", mode_t(root ? 0666 : 0644), "new", platform::ReplaceCheck::Allowed},
        {"longer", "long.ini", mode_t(root ? 0646 : 0600), std::string(100000, 'n'), platform::ReplaceCheck::Allowed},
        {"empty", "empty.ini", mode_t(root ? 0666 : 0640), "", platform::ReplaceCheck::Allowed},
        {"missing", "missing.ini", 0, "new", platform::ReplaceCheck::NoNewFile},
        {"read-only", "locked.ini", 0444, "new", platform::ReplaceCheck::ReadOnlyFile},
    };
    std::map<std::string, ino_t> inodes;
    for (const Case& c : cases) {
        if (c.mode == 0)
            continue;
        WriteFileText(folder / c.name, "old contents of the file");
        ASSERT_EQ(::chmod((folder / c.name).c_str(), c.mode), 0);
        struct stat st {};
        ASSERT_EQ(::stat((folder / c.name).c_str(), &st), 0);
        inodes[c.name] = st.st_ino;
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder / c.name).string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(10);
            if (::access(folder.c_str(), W_OK) == 0)
                ::_exit(11);
            const bool allowed = platform::CheckReplaceFileContents(path) == c.check;
            const bool written = platform::ReplaceFileContents(path, c.contents);
            ::_exit((allowed ? 0 : 1) | (written ? 2 : 0));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_LT(WEXITSTATUS(status), 10) << "the child could not drop its rights (10) or may write the folder (11)";
        EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the check foretold another answer";
        const bool expected = c.check == platform::ReplaceCheck::Allowed;
        EXPECT_EQ((WEXITSTATUS(status) & 2) != 0, expected) << "what the write answered";
        if (c.mode == 0) {
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        EXPECT_TRUE(ReadFileText(path) == (expected ? c.contents : "old contents of the file"))
            << (expected ? "not written" : "written");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, inodes[c.name]) << "the same file, written in place";
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    EXPECT_EQ(EntryCount(folder), inodes.size()) << "nothing left beside the files";
    // The same files where the folder takes new ones are replaced as always.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(platform::ReplaceFileContents((folder / "short.ini").string(), "replaced"));
    struct stat st {};
    ASSERT_EQ(::stat((folder / "short.ini").c_str(), &st), 0);
    EXPECT_NE(st.st_ino, inodes["short.ini"]) << "a new file renamed over the old one";
    EXPECT_EQ(ReadFileText(folder / "short.ini"), "replaced");
}

// A sticky folder (as /tmp) takes new files from everybody but lets only a
// file's owner rename over it: another user's writable file there is written
// in place, as in a read-only folder, while the user's own file is replaced
// as always. Needs the super-user, to own a file the child (as "nobody")
// may write but not replace.
TEST_F(AtomicFile, AnotherUsersWritableFileInAStickyFolderIsWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to own a file another user writes";
    const fs::path folder = Folder() / "sticky";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
    const fs::path theirs = folder / "theirs.ini";
    WriteFileText(theirs, "old contents of the file");
    ASSERT_EQ(::chmod(theirs.c_str(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(::stat(theirs.c_str(), &before), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        const std::string own = (folder / "own.ini").string();
        const bool allowed = platform::CheckReplaceFileContents(theirs.string()) == platform::ReplaceCheck::Allowed;
        const bool written = platform::ReplaceFileContents(theirs.string(), "new");
        const bool ownWritten =
            platform::ReplaceFileContents(own, "first") && platform::ReplaceFileContents(own, "mine");
        ::_exit((allowed ? 0 : 1) | (written ? 0 : 2) | (ownWritten ? 0 : 4));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_LT(WEXITSTATUS(status), 10) << "the child could not drop its rights";
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the check foretold a refusal";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the file of another user was not written";
    EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "the user's own file was not replaced";
    EXPECT_EQ(ReadFileText(theirs), "new");
    struct stat after {};
    ASSERT_EQ(::stat(theirs.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
    EXPECT_EQ(after.st_uid, 0u) << "still the owner's";
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(ReadFileText(folder / "own.ini"), "mine");
    EXPECT_EQ(EntryCount(folder), 2u) << "nothing left beside the files";
}

// The streaming form: nothing reaches the target before Commit, sizes written
// last land in place, and a write that is not committed leaves no trace.
TEST_F(AtomicFile, StreamingWriteCommitAndDiscard)
{
    const fs::path path = Folder() / "big.bin";
    WriteFileText(path, "old");
    std::string expected = "HDR:????";
    {
        platform::CAtomicFile out;
        ASSERT_TRUE(out.Begin(path.string()));
        EXPECT_TRUE(out.Write("HDR:????", 8));
        // More than one writeback step, in uneven pieces.
        const std::string chunk(3 * 1024 * 1024 + 7, 'x');
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(out.Write(chunk.data(), chunk.size()));
            expected += chunk;
        }
        EXPECT_EQ(out.Size(), expected.size());
        EXPECT_TRUE(out.WriteAt(4, "1234", 4));
        expected.replace(4, 4, "1234");
        EXPECT_FALSE(out.WriteAt(out.Size() - 2, "abcd", 4)) << "beyond what was written";
        EXPECT_EQ(ReadFileText(path), "old") << "the target is untouched until Commit";
        EXPECT_EQ(EntryCount(Folder()), 2u);
        ASSERT_TRUE(out.Commit());
        EXPECT_FALSE(out.IsOpen());
        EXPECT_FALSE(out.Write("y", 1)) << "closed after Commit";
    }
    EXPECT_EQ(ReadFileText(path), expected);
    EXPECT_EQ(EntryCount(Folder()), 1u);

    for (bool explicitDiscard : {true, false}) {
        platform::CAtomicFile out;
        ASSERT_TRUE(out.Begin(path.string()));
        ASSERT_TRUE(out.Write("partial", 7));
        if (explicitDiscard) {
            out.Discard();
            EXPECT_FALSE(out.Commit());
        }
        // else: destroyed unfinished
    }
    EXPECT_EQ(ReadFileText(path), expected);
    EXPECT_EQ(EntryCount(Folder()), 1u);

    // A second Begin drops the first replacement.
    platform::CAtomicFile out;
    ASSERT_TRUE(out.Begin((Folder() / "a").string()));
    ASSERT_TRUE(out.Begin((Folder() / "b").string()));
    ASSERT_TRUE(out.Commit());
    EXPECT_FALSE(fs::exists(Folder() / "a"));
    EXPECT_TRUE(fs::exists(Folder() / "b"));
    EXPECT_EQ(EntryCount(Folder()), 2u);
}

TEST_F(AtomicFile, NoTemporaryFileWhereTheFolderIsMissing)
{
    platform::CAtomicFile out;
    EXPECT_FALSE(out.Begin((Folder() / "no" / "file").string()));
    EXPECT_FALSE(out.Begin(""));
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(platform::ReplaceFileAtomically((Folder() / "no" / "file").string(), "x"));
    EXPECT_EQ(EntryCount(Folder()), 0u);
}
