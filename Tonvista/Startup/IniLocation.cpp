#include "Startup/IniLocation.h"

#include "Startup/CommandLine.h"

#include "common/GenericUtility/AppUtility.h"
#include "platform/core/FileReader.h"
#include "platform/core/FileSystem.h"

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
    // The reader's open never blocks, so a FIFO in the file's place cannot
    // hang the start.
    platform::CFileReader file;
    switch (file.Open(path)) {
    case platform::OpenFileResult::Opened:
        return IniState::Readable;
    case platform::OpenFileResult::Missing:
        return IniState::Missing;
    default:
        return IniState::Unreadable;
    }
}

} // namespace Startup
