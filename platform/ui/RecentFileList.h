// The recent-file list behind a File menu, kept in an INI profile.
//
// Entries are UTF-8 paths, the most recent first, stored as one key per
// entry under a section ("File1", "File2", ... from an entry format with
// one %d). Paths compare exactly, since Linux file names are case-sensitive.
#pragma once

#include "platform/core/Profile.h"
#include "platform/ui/Menu.h"

#include <string>
#include <vector>

class CRecentFileList {
public:
    CRecentFileList(UINT start, std::string section, std::string entryFormat, int size, int maxDisplayLength);

    int GetSize() const { return static_cast<int>(entries.size()); }
    // The entry's path; empty for an index out of range or an empty entry.
    const std::string& operator[](int index) const;

    // Puts the path first under its full name (absolute against the working
    // folder, "." and ".." taken out), taking that name out of the place it
    // had: "a.wav" and "/dir/sub/../a.wav" are one entry, and the entry opens
    // the file from any folder. The last entry falls off a full list. Empty
    // paths and paths holding a line break (which no profile line and no
    // path list can carry) are refused.
    bool Add(const std::string& path);
    void Remove(int index);

    void ReadList(const platform::CIniFile& profile);
    // Writes every entry; the keys of empty entries are removed.
    void WriteList(platform::CIniFile& profile) const;

    // "&1 /path" ... the text a menu shows for an entry: numbered, '&' in the
    // path doubled so that it is not taken as a mnemonic, shortened in the
    // middle to the display length with the file name kept. Empty for an
    // empty entry.
    std::wstring GetDisplayName(int index) const;
    // Rebuilds the popup with one item per filled entry, ids from the start id.
    void UpdateMenu(CMenu& popup) const;

private:
    std::string Key(int index) const;

    UINT startId;
    std::string section;
    std::string entryFormat;
    int maxDisplayLength;
    std::vector<std::string> entries;
};
