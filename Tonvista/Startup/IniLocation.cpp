#include "Startup/IniLocation.h"

#include "Startup/CommandLine.h"

#include "common/GenericUtility/AppUtility.h"
#include "platform/core/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Startup {

std::string ResolveIniPath(const std::string* iniArgument, const std::string& modulePath)
{
    if (iniArgument)
        return AbsoluteName(*iniArgument);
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
    // Non-blocking, so that a FIFO in the file's place cannot hang the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? IniState::Missing : IniState::Unreadable;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? IniState::Readable : IniState::Unreadable;
}

} // namespace Startup
