// The process-wide recent-file list behind the File menu, kept in the
// program's INI file under [RecentFileList] as File1..File10.
#pragma once

#include "platform/ui/RecentFileList.h"

#include <functional>
#include <string>

namespace GenericUtility {

// The menu command of the first entry; entry i has this id + i.
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;

// Where the INI file is, asked when the list is read and written (the
// program's settings know it). Without it the list lives in memory only.
void SetRecentFileProfile(std::function<std::string()> profilePath);

// The list, read from the INI file on the first call.
CRecentFileList& GetRecentFileList();
// The entry of a recent-file command; empty outside the ten ids or for an
// empty entry.
std::string GetRecentFileName(UINT commandId);
// Writes the list into the INI file; false when it could not be saved.
bool WriteRecentFileList();

} // namespace GenericUtility
