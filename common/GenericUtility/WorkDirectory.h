// The per-process work folder under the temporary folder, and the clean-up of
// folders that dead processes left behind.
//
// A program that uses a work folder builds it before anything else runs and
// keeps it to the end, with one line at namespace scope in its main source:
//     static auto& workDirectory = GenericUtility::CWorkDirectory::Instance();
// The folder is deleted when the process ends normally; after a crash the
// next first instance deletes it.
#pragma once

#include "platform/core/NamedMutex.h"
#include "platform/core/WinTypes.h"

#include <memory>
#include <string>

namespace GenericUtility {

class CWorkDirectoryLock {
public:
    explicit CWorkDirectoryLock(std::string name);
    ~CWorkDirectoryLock();

    const std::string& GetName() const { return m_name; }
    bool IsCreatedNew() const { return m_createdNew; }
    bool IsLocked() const { return m_locked; }
    void Unlock();

private:
    std::string m_name;
    std::unique_ptr<platform::NamedMutex> m_mutex;
    bool m_createdNew = false;
    bool m_locked = false;
};

class CWorkDirectory {
public:
    // The process-wide folder: GetWorkDirectory(), guarded by the mutex
    // "$Korvex$_Mutex_WorkDir".
    static CWorkDirectory& Instance();

    // A work folder at the given path, guarded by the named mutex; when this
    // process creates the mutex (no other instance holds it), folders under
    // tempFolder named rootName + hexadecimal process id that belong to dead
    // processes are deleted first.
    CWorkDirectory(std::string path, const std::string& mutexName, const std::string& tempFolder,
                   const std::string& rootName);
    ~CWorkDirectory();
    CWorkDirectory(const CWorkDirectory&) = delete;
    CWorkDirectory& operator=(const CWorkDirectory&) = delete;

    const std::string& GetPath() const { return m_path; }
    // Whether this instance was the first (and so cleaned up).
    bool IsFirstInstance() const { return m_lock && m_lock->IsCreatedNew(); }

private:
    std::string m_path;
    std::unique_ptr<CWorkDirectoryLock> m_lock;
};

// Makes the work folder again when it has gone while the program runs (a
// cleaner of temporary files may remove it in a long session): the same
// path, private to the user, deleted at the end like the first. True when
// it is there, a real folder of this user.
bool RestoreWorkDirectory(const std::string& folder);

// Deletes the folders tempFolder/rootName<hex pid>[-n] of this user whose
// process is no longer alive (ownPid counts as dead: this process has not
// made its folder yet, so such a folder is a predecessor's). Entries that are
// not real folders (links among them), belong to another user, or do not end
// in a process id are left alone. Returns how many were deleted.
int RemoveLeftoverWorkDirectories(const std::string& tempFolder, const std::string& rootName, DWORD ownPid);

} // namespace GenericUtility
