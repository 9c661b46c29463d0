/*
 * Gives the process a work folder of its own that is deleted at the end. The CWorkDirectory
 * constructor takes the named mutex, lets the process that created the mutex remove the folders of
 * dead ones, makes its own folder and only then gives up ownership, so that several start-ups
 * follow one another. The mutex object itself is kept until the destructor has deleted the folder;
 * while it exists, later processes find that they are not the first.
 */
#include "common/GenericUtility/WorkDirectory.h"

#include "common/GenericUtility/AppUtility.h"
#include "platform/core/FileSystem.h"
#include "platform/core/System.h"

#include <cstring>
#include <vector>

namespace GenericUtility {

CWorkDirectoryLock::CWorkDirectoryLock(std::string name) : m_name(std::move(name))
{
    bool existed = false;
    m_mutex = platform::NamedMutex::Create(m_name, true, existed);
    if (!m_mutex)
        return;
    m_createdNew = !existed;
    m_locked = m_mutex->IsOwned();
    // Creation asks for ownership at once; a mutex that another process holds has to be waited
    // for, without a time limit.
    if (!m_locked)
        m_locked = m_mutex->Wait(INFINITE) == WAIT_OBJECT_0;
}

CWorkDirectoryLock::~CWorkDirectoryLock() { Unlock(); }

void CWorkDirectoryLock::Unlock()
{
    if (m_locked && m_mutex)
        m_mutex->Release();
    // Cleared so that the destructor does not release a second time after CWorkDirectory has
    // unlocked early.
    m_locked = false;
}

CWorkDirectory& CWorkDirectory::Instance()
{
    // Built in place on the first call: the class cannot be copied, so the lambda's result must
    // initialise the static directly.
    static CWorkDirectory instance = [] {
        std::string temp;
        GetWorkRootPrefix(&temp);
        return CWorkDirectory(GetWorkDirectory(), Format("$%s$_Mutex_WorkDir", kProductName), temp,
                              Format("$%s$", kProductName));
    }();
    return instance;
}

CWorkDirectory::CWorkDirectory(std::string path, const std::string& mutexName, const std::string& tempFolder,
                               const std::string& rootName)
    : m_path(std::move(path))
{
    m_lock = std::make_unique<CWorkDirectoryLock>(mutexName);
    if (m_lock->IsCreatedNew() && m_lock->IsLocked())
        RemoveLeftoverWorkDirectories(tempFolder, rootName, platform::GetCurrentProcessId());

    std::string folder = m_path;
    // Trailing slashes go but a lone "/" stays: "/tmp/x//" becomes "/tmp/x".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (platform::MakeFolder(folder) == platform::MakeFolderResult::Exists && platform::IsOwnFolder(folder)) {
        // A folder of ours under our process id is a dead predecessor's:
        // start empty.
        DeleteDirectoryTree(folder);
        platform::MakeFolder(folder);
    }
    m_lock->Unlock();
}

CWorkDirectory::~CWorkDirectory()
{
    DeleteDirectoryTree(m_path);
    m_lock.reset();
}

bool RestoreWorkDirectory(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return platform::MakeFolder(folder) != platform::MakeFolderResult::Failed && platform::IsOwnFolder(folder);
}

namespace {

// rootName + 1..8 upper- or lower-case hex digits, optionally "-" + digits.
bool ParseWorkName(const char* name, const std::string& rootName, DWORD& pid)
{
    if (std::strncmp(name, rootName.c_str(), rootName.size()) != 0)
        return false;
    const char* p = name + rootName.size();
    DWORD value = 0;
    int digits = 0;
    for (; *p && *p != '-'; ++p, ++digits) {
        const char c = *p;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        // A ninth digit is refused, so the shift below cannot push bits out of the 32-bit value.
        if (digits == 8)
            return false;
        // Each digit moves the earlier ones up by four bits: "1a2F" gives 1, 26, 418 and then
        // 6703.
        value = value << 4 | static_cast<DWORD>(d);
    }
    if (digits == 0 || value == 0)
        return false;
    if (*p == '-') {
        ++p;
        if (!*p)
            return false;
        for (; *p; ++p)
            if (*p < '0' || *p > '9')
                return false;
    }
    pid = value;
    return true;
}

} // namespace

int RemoveLeftoverWorkDirectories(const std::string& tempFolder, const std::string& rootName, DWORD ownPid)
{
    std::string folder = tempFolder;
    // An empty rootName would match plain hexadecimal names, and an empty tempFolder would turn
    // into "/" below.
    if (folder.empty() || rootName.empty())
        return 0;
    if (folder.back() != '/')
        folder += '/';
    // Names are collected first, so nothing is deleted while the listing is still being walked.
    std::vector<std::string> doomed;
    for (const platform::FolderEntry& e : platform::ListFolder(folder)) {
        DWORD pid = 0;
        if (!ParseWorkName(e.name.c_str(), rootName, pid))
            continue;
        if (e.status.kind != platform::FileKind::Folder || !e.status.ownedByUser)
            continue;
        if (pid != ownPid && platform::IsProcessAlive(pid))
            continue;
        doomed.push_back(e.name);
    }
    for (const std::string& name : doomed)
        DeleteDirectoryTree(folder + name);
    return static_cast<int>(doomed.size());
}

} // namespace GenericUtility
