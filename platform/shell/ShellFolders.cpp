/*
 * Works out folder paths from environment variables, the password entry and user-dirs.dirs,
 * keeping nothing between calls. HomeFolder is the base: DataHome and ConfigHome fall back to
 * folders below it and pass an unknown home on as an empty string. DesktopFolder reads its setting
 * from below ConfigHome before it falls back to the home folder. Only SystemApplicationsFolder
 * checks permissions in the file system, and it creates nothing.
 */
#include "platform/shell/ShellFolders.h"

#include "platform/core/FileReader.h"
#include "platform/core/System.h"

#include <sstream>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::shell {

namespace {

// A lone "/" stays, since stripping it would turn the root into an empty, unknown path; "/srv//"
// gives "/srv".
std::string TrimSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string AbsoluteOr(const char* variable, const std::string& fallback)
{
    const std::string value = GetEnvironmentVariable(variable);
    if (!value.empty() && value[0] == '/')
        return TrimSlashes(value);
    return fallback;
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    ReadWholeFile(path, kMaxSettingsFileBytes, text);
    return text;
}

// Whether this user may make or write the folder: the nearest part of the
// path that exists must be a folder open to writing.
bool MayCreateIn(std::string path)
{
    while (!path.empty()) {
        // Any failure of stat moves one level up: with only /usr/local there,
        // /usr/local/share/applications is judged by /usr/local. A plain file in the way ends the
        // walk with false.
        struct stat st {};
        if (stat(path.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
        // After a first-level folder comes "/", and after "/" the empty string that ends the loop.
        const auto slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            path = slash == 0 && path.size() > 1 ? "/" : "";
        else
            path.resize(slash);
    }
    return false;
}

} // namespace

std::string HomeFolder()
{
    std::string home = GetEnvironmentVariable("HOME");
    if (home.empty() || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "";
    }
    return TrimSlashes(home);
}

std::string DataHome()
{
    const std::string home = HomeFolder();
    return AbsoluteOr("XDG_DATA_HOME", home.empty() ? home : home + "/.local/share");
}

std::string ConfigHome()
{
    const std::string home = HomeFolder();
    return AbsoluteOr("XDG_CONFIG_HOME", home.empty() ? home : home + "/.config");
}

std::vector<std::string> DataDirs()
{
    std::vector<std::string> dirs;
    std::istringstream list(GetEnvironmentVariable("XDG_DATA_DIRS"));
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(TrimSlashes(dir));
    // Also reached when the variable held only relative or empty entries.
    if (dirs.empty())
        dirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}

std::string ParseDesktopDir(const std::string& text, const std::string& home)
{
    std::istringstream lines(text);
    std::string found;
    // The loop runs to the end of the text, so a later usable line replaces an earlier one.
    for (std::string line; std::getline(lines, line);) {
        static const std::string key = "XDG_DESKTOP_DIR=";
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() < 2 || value.front() != '"')
            continue;
        // Text after the last quote is dropped. For "$HOME/Desk" in its quotes, close is 11 and
        // the ten characters between the quotes remain.
        const auto close = value.find_last_of('"');
        if (close == 0)
            continue;
        value = value.substr(1, close - 1);
        // The shell's escapes inside double quotes.
        std::string plain;
        for (std::size_t k = 0; k < value.size(); ++k) {
            if (value[k] == '\\' && k + 1 < value.size())
                ++k;
            plain += value[k];
        }
        // The name must end after $HOME, so "$HOMEPAGE/x" is not taken for it.
        if (plain.compare(0, 5, "$HOME") == 0 && (plain.size() == 5 || plain[5] == '/'))
            found = home + plain.substr(5);
        else if (!plain.empty() && plain[0] == '/')
            found = plain;
    }
    return found.empty() ? found : TrimSlashes(found);
}

std::string DesktopFolder()
{
    const std::string home = HomeFolder();
    const std::string config = ConfigHome();
    const std::string dir = config.empty() ? config : ParseDesktopDir(ReadFile(config + "/user-dirs.dirs"), home);
    return dir.empty() && !home.empty() ? home + "/Desktop" : dir;
}

std::vector<std::string> SystemDataFolders()
{
    const std::string root = TrimSlashes(GetEnvironmentVariable(kSystemRootVariable));
    // A root of "/" becomes empty, or the paths would start with two slashes.
    const std::string prefix = root == "/" ? "" : root;
    return {prefix + "/usr/local/share", prefix + "/usr/share"};
}

std::string SystemApplicationsFolder()
{
    const std::vector<std::string> folders = SystemDataFolders();
    for (const std::string& folder : folders)
        if (MayCreateIn(folder + "/applications"))
            return folder + "/applications";
    return folders.front() + "/applications";
}

} // namespace platform::shell
