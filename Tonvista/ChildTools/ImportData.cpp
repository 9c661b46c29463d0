/*
 * Sorts out paths that are no regular file before an import and builds the message that lists
 * them.
 */
#include "ChildTools/ImportData.h"

#include "common/GenericUtility/AppUtility.h"
#include "platform/core/FileReader.h"

#include <algorithm>

namespace Utils {

namespace {
enum : UINT { kOpenFailed = 25 };
} // namespace

std::string TakeSpecialFiles(std::vector<std::string>& paths)
{
    std::string taken;
    const auto special = [&taken](const std::string& path) {
        // Opened as the readers open it: never blocking, whatever it is.
        platform::CFileReader file;
        // Only NotRegular takes a path out; one that fails to open for another reason, such as a
        // missing file, stays in the list.
        if (file.Open(path) != platform::OpenFileResult::NotRegular)
            return false;
        taken += "\n" + path;
        return true;
    };
    paths.erase(std::remove_if(paths.begin(), paths.end(), special), paths.end());
    return taken;
}

std::string OpenFailedMessage(const std::string& failed)
{
    return GenericUtility::LoadResourceString(kOpenFailed) + "\n" + failed;
}

} // namespace Utils
