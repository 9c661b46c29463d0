// A desktop in a temporary tree: every folder the desktop-entry code reads
// or writes is redirected into it (home, the XDG folders, the MIME database,
// the system folders), so no test touches a real folder, also as root.
#pragma once

#include "platform/core/FileSystem.h"
#include "platform/shell/ShellFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace shell_testing {

inline void WriteText(const std::string& path, const std::string& text)
{
    const auto slash = path.rfind('/');
    platform::MakeFolders(path.substr(0, slash));
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool IsFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A small MIME database: the types of .wav and .mp3 with their aliases, as
// the shared-mime-info database gives them.
constexpr const char* kGlobs2 = "# fixture\n"
                                "50:audio/mpeg:*.mp3\n"
                                "50:audio/x-wav:*.wav\n"
                                "50:text/plain:*.txt\n";
constexpr const char* kAliases = "audio/mp3 audio/mpeg\n"
                                 "audio/vnd.wave audio/x-wav\n"
                                 "audio/wav audio/x-wav\n"
                                 "audio/x-mp3 audio/mpeg\n";

class TempDesktop {
public:
    TempDesktop()
    {
        char pattern[] = "/tmp/korvex-desktop-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        root = made ? made : "/nonexistent-korvex-desktop";
        Set("HOME", root + "/home");
        Set("XDG_CONFIG_HOME", root + "/home/.config");
        Set("XDG_DATA_HOME", root + "/home/.local/share");
        Set("XDG_DATA_DIRS", root + "/share");
        Set(platform::shell::kSystemRootVariable, root + "/system");
        platform::MakeFolders(root + "/home");
        WriteText(root + "/share/mime/globs2", kGlobs2);
        WriteText(root + "/share/mime/aliases", kAliases);
    }
    ~TempDesktop()
    {
        for (const auto& [name, value] : saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        platform::DeleteDirectoryTree(root);
    }
    TempDesktop(const TempDesktop&) = delete;
    TempDesktop& operator=(const TempDesktop&) = delete;

    void Set(const std::string& name, const std::string& value)
    {
        if (!saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::string root;

private:
    std::map<std::string, std::optional<std::string>> saved;
};

} // namespace shell_testing
