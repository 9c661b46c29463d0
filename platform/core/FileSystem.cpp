/*
 * Looks at, lists, creates, moves and deletes file system entries by path. Status queries and
 * deletion work on the entry itself rather than on a link's target, while FileExists and the last
 * check of MakeFolders follow links. Failures come back as result values taken from errno, except
 * in tree deletion, which carries on past them.
 */
#include "platform/core/FileSystem.h"

#include "platform/core/System.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// Link can only come out when the caller filled `st` without following links, as lstat does.
FileStatus StatusOf(const struct stat& st)
{
    FileStatus status;
    if (S_ISREG(st.st_mode))
        status.kind = FileKind::File;
    else if (S_ISDIR(st.st_mode))
        status.kind = FileKind::Folder;
    else if (S_ISLNK(st.st_mode))
        status.kind = FileKind::Link;
    else
        status.kind = FileKind::Other;
    status.ownedByUser = st.st_uid == GetUserId();
    return status;
}

bool IsDots(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Works through an open folder descriptor with *at calls, so that a folder
// swapped for a link meanwhile is never followed.
void DeleteContents(int dirFd, int depth)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    // The names are gathered before anything is deleted, since what readdir returns for a folder
    // that changes during the walk is unspecified.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        if (!IsDots(e->d_name))
            names.emplace_back(e->d_name);
    }
    // This descriptor belongs to `dir`, so closedir closes it too.
    const int fd = ::dirfd(dir);
    for (const std::string& n : names) {
        struct stat st {};
        if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Each level keeps a folder open, so the depth is bounded. A folder below the bound takes
        // the other branch, where a plain unlinkat fails on it; it stays, and so do the folders
        // above it.
        if (S_ISDIR(st.st_mode) && depth < 512) {
            // If the folder has become a link since the look above, this open fails, and the
            // removal as a folder fails on the link as well.
            const int child = ::openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                DeleteContents(child, depth + 1);
            ::unlinkat(fd, n.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(fd, n.c_str(), 0);
        }
    }
    ::closedir(dir);
}

} // namespace

FileStatus GetLinkStatus(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        return StatusOf(st);
    FileStatus status;
    // Only ENOENT counts as missing; a refused search right or a file used as a folder on the way
    // gives Unknown.
    status.kind = errno == ENOENT ? FileKind::Missing : FileKind::Unknown;
    return status;
}

bool IsNameTooLong(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENAMETOOLONG;
}

bool IsOwnFolder(const std::string& path)
{
    const FileStatus status = GetLinkStatus(path);
    return status.kind == FileKind::Folder && status.ownedByUser;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::vector<FolderEntry> ListFolder(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* e = ::readdir(dir)) {
        if (IsDots(e->d_name))
            continue;
        // Unknown remains when the entry vanishes between readdir and the look at it.
        FolderEntry entry{e->d_name, {FileKind::Unknown, false}};
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            entry.status = StatusOf(st);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

// access judges by the real user id, not the effective one.
bool MayWrite(const std::string& path) { return !path.empty() && ::access(path.c_str(), W_OK) == 0; }

MakeFolderResult MakeFolder(const std::string& path, unsigned mode)
{
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0)
        return MakeFolderResult::Made;
    // EEXIST also comes for a file or a link of that name, so Exists does not promise a folder.
    return errno == EEXIST ? MakeFolderResult::Exists : MakeFolderResult::Failed;
}

bool MakeFolders(const std::string& path)
{
    // For "/a/b" this makes "/a" at position 2 and "/a/b" at position 4. Starting at 1 keeps the
    // leading "/" from giving an empty name.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        if (MakeFolder(path.substr(0, pos)) == MakeFolderResult::Failed)
            return false;
    }
    // Needed because Exists passes the loop even where a plain file has the name; an empty path
    // also fails here.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void DeleteDirectoryTree(std::string_view path)
{
    std::string p(path);
    // With a trailing "/" lstat would follow a link to its folder, and the link's target would be
    // taken for the tree to delete.
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    if (p.empty())
        return; // never the root
    const FileStatus status = GetLinkStatus(p);
    if (status.kind == FileKind::Missing || status.kind == FileKind::Unknown)
        return;
    if (status.kind != FileKind::Folder) {
        ::unlink(p.c_str());
        return;
    }
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        DeleteContents(fd, 0);
    ::rmdir(p.c_str());
}

namespace {

// $<variable> when absolute, else $HOME/<fallback>; relative values are ignored.
std::string XdgFolder(const char* variable, const char* fallback)
{
    // With the variable set to "cache" and HOME to "/home/u", the fallback ".cache" gives
    // "/home/u/.cache".
    const std::string xdg = GetEnvironmentVariable(variable);
    if (!xdg.empty() && xdg[0] == '/')
        return xdg;
    const std::string home = GetEnvironmentVariable("HOME");
    if (!home.empty() && home[0] == '/')
        return home + "/" + fallback;
    return {};
}

} // namespace

std::string GetCacheFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

std::string GetConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

namespace detail {

MoveFileResult MoveFileByLink(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno == EEXIST ? MoveFileResult::TargetExists : MoveFileResult::Failed;
    // Until this succeeds the file has both names.
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str()); // the source stays the only name
        return MoveFileResult::Failed;
    }
    return MoveFileResult::Moved;
}

} // namespace detail

MoveFileResult MoveFileNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return MoveFileResult::Moved;
    if (errno == EEXIST)
        return MoveFileResult::TargetExists;
    // These errors say that the flag or the call is not supported. Others, such as a target on
    // another file system, would stop a hard link too.
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
        return detail::MoveFileByLink(from, to);
    return MoveFileResult::Failed;
}

} // namespace platform
