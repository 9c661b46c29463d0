// Where the program is, where temporary files go, libraries loaded by name,
// the environment, this process's user and its relatives, and the version
// the system reports. Paths are UTF-8 with "/" separators.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

namespace platform {

// Full path of the running program (/proc/self/exe); empty on failure.
std::string GetModuleFileName();

// $TMPDIR when it names an existing folder, else "/tmp"; always ending in "/".
std::string GetTempPath();

// The value of an environment variable; empty when it is not set.
std::string GetEnvironmentVariable(const char* name);

// The user this process runs as (its real user id): the owner that counts
// for the folders it keeps.
unsigned GetUserId();

// This process's id, as the names of its shared objects and work files carry it.
DWORD GetCurrentProcessId();

// Whether a process of that id exists, also one of another user. Ids beyond
// the system's range never do.
bool IsProcessAlive(DWORD pid);

// The process that started this one, as it was when this object was made.
// It counts as gone once this process has been handed to another parent,
// which the system does the moment the parent ends; its id alone could
// already belong to another process.
class ParentProcess {
public:
    ParentProcess();
    bool IsAlive() const;

private:
    long pid_;
};

// Libraries by name (dlopen with RTLD_NOW | RTLD_LOCAL). Null on failure.
using Module = void*;
Module LoadLibrary(const std::string& name);
void* GetProcAddress(Module module, const char* name);
bool FreeLibrary(Module module);
// Full path of a loaded library as the loader found it; empty on failure.
std::string GetModuleFileName(Module module);
// Why the last LoadLibrary or GetProcAddress of this thread failed, in the
// loader's words (naming the library or the symbol); each failure is told
// once, and empty when there is none to tell.
std::string GetLibraryError();

// The version the system reports to the program's version checks. Linux is
// reported as a current Windows NT version (10.0), so that no branch for an
// old system version runs.
struct OsVersionInfo {
    DWORD majorVersion;
    DWORD minorVersion;
    DWORD buildNumber;
    DWORD platformId; // 2: NT
};
OsVersionInfo GetVersion();

} // namespace platform
