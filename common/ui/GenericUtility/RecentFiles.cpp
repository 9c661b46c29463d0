/*
 * Builds one shared recent-file list on first use and saves it on request, finding the INI file
 * through a callback that must be set before the first access, since later calls do not reload.
 */
#include "common/ui/GenericUtility/RecentFiles.h"

namespace GenericUtility {

namespace {

constexpr int kEntries = 10;

std::function<std::string()>& ProfilePath()
{
    static std::function<std::string()> path;
    return path;
}

std::string CurrentProfile() { return ProfilePath() ? ProfilePath()() : std::string(); }

} // namespace

void SetRecentFileProfile(std::function<std::string()> profilePath) { ProfilePath() = std::move(profilePath); }

CRecentFileList& GetRecentFileList()
{
    static CRecentFileList list = [] {
        CRecentFileList l(ID_FILE_MRU_FILE1, "RecentFileList", "File%d", kEntries, 128);
        if (const std::string path = CurrentProfile(); !path.empty())
            l.ReadList(platform::CIniFile(path));
        return l;
    }();
    return list;
}

std::string GetRecentFileName(UINT commandId)
{
    // Ids 0xE110 to 0xE119 pass; 0xE112, for example, reads entry 2.
    if (commandId < ID_FILE_MRU_FILE1 || commandId >= ID_FILE_MRU_FILE1 + kEntries)
        return {};
    return GetRecentFileList()[static_cast<int>(commandId - ID_FILE_MRU_FILE1)];
}

bool WriteRecentFileList()
{
    const std::string path = CurrentProfile();
    if (path.empty())
        return false;
    platform::CIniFile ini(path);
    // If nothing has used the list yet, this call loads it first, so stored entries are not
    // overwritten by an empty list.
    GetRecentFileList().WriteList(ini);
    return ini.Save();
}

} // namespace GenericUtility
