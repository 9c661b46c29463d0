// The analyser's work folder as the program makes it for itself, seen from
// outside: $TMPDIR/$Korvex$<process id in upper-case hexadecimal>.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app_test {

inline std::string WorkFolderName(pid_t pid)
{
    char name[32];
    std::snprintf(name, sizeof name, "$Korvex$%X", static_cast<unsigned>(pid));
    return name;
}

// A real folder of this user, private to it.
inline bool IsPrivateFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0777) == 0700;
}

inline bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// TMPDIR for the programs this process starts, set back when it goes (the
// test's own temporary folders are made under TMPDIR too).
class TemporaryFolderVariable {
public:
    TemporaryFolderVariable()
    {
        if (const char* v = std::getenv("TMPDIR"))
            saved = v;
    }
    ~TemporaryFolderVariable()
    {
        if (saved)
            ::setenv("TMPDIR", saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TemporaryFolderVariable(const TemporaryFolderVariable&) = delete;
    TemporaryFolderVariable& operator=(const TemporaryFolderVariable&) = delete;

    void Set(const std::string& folder) { ::setenv("TMPDIR", folder.c_str(), 1); }

private:
    std::optional<std::string> saved;
};

} // namespace app_test
