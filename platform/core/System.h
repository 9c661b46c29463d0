// Where the program is, where temporary files go, libraries loaded by name
// and the version the system reports. Paths are UTF-8 with "/" separators.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

namespace platform {

// Full path of the running program (/proc/self/exe); empty on failure.
std::string GetModuleFileName();

// $TMPDIR when it names an existing folder, else "/tmp"; always ending in "/".
std::string GetTempPath();

// Libraries by name (dlopen with RTLD_NOW | RTLD_LOCAL). Null on failure.
using Module = void*;
Module LoadLibrary(const std::string& name);
void* GetProcAddress(Module module, const char* name);
bool FreeLibrary(Module module);
// Full path of a loaded library as the loader found it; empty on failure.
std::string GetModuleFileName(Module module);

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
