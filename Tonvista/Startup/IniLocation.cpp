#include "Startup/IniLocation.h"

#include "common/GenericUtility/AppUtility.h"
#include "platform/core/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace Startup {

std::string ResolveIniPath(const std::string* iniArgument, const std::string& modulePath)
{
    if (iniArgument) {
        if (!iniArgument->empty() && (*iniArgument)[0] == '/')
            return *iniArgument;
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return *iniArgument;
        return std::string(cwd) + "/" + *iniArgument;
    }
    GenericUtility::CSplitPath split(modulePath);
    split.SetExtension(".ini");
    const std::string beside = split.GetPath();
    if (platform::MayWrite(split.directory.empty() ? std::string(".") : split.directory))
        return beside;
    const std::string config = platform::GetConfigFolder();
    if (config.empty())
        return beside;
    const std::string folder = config + "/korvex";
    // MakeFolders makes missing parents private too; the folder itself is
    // made 0700 when missing and left as the user set it otherwise.
    platform::MakeFolders(folder);
    return folder + "/Korvex.ini";
}

IniState GetIniState(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return IniState::Readable;
    }
    return errno == ENOENT ? IniState::Missing : IniState::Unreadable;
}

} // namespace Startup
