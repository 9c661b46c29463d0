/*
 * Binds the time-stretch library at run time through a handle and five untyped entry points that
 * are either all set or all null. The availability probe and the shared binding each load through
 * their own object, so probing does not fill the shared one.
 */
#include "common/DSP/DiracLibrary.h"

#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/CriticalSection.h"

namespace DSP {

bool CDiracLibrary::Load() { return LoadFrom(GenericUtility::GetModuleDirectory()); }

bool CDiracLibrary::LoadFrom(const std::string& folder)
{
    // Drops any earlier binding first, so even a refused folder leaves the object empty.
    Free();
    // Only an absolute folder: a library must never come from wherever the
    // program happens to be started.
    if (folder.empty() || folder.front() != '/')
        return false;
    std::string path = folder;
    // Both "/opt/app" and "/opt/app/" give "/opt/app/libkorvex_timestretch.so".
    if (path.back() != '/')
        path += '/';
    path += kDiracLibraryFileName;
    module = platform::LoadLibrary(path);
    if (!module)
        return false;
    createInterleaved = platform::GetProcAddress(module, "DiracCreateInterleaved");
    setProperty = platform::GetProcAddress(module, "DiracSetProperty");
    reset = platform::GetProcAddress(module, "DiracReset");
    processInterleaved = platform::GetProcAddress(module, "DiracProcessInterleaved");
    destroy = platform::GetProcAddress(module, "DiracDestroy");
    if (createInterleaved && setProperty && reset && processInterleaved && destroy)
        return true;
    Free();
    return false;
}

void CDiracLibrary::Free()
{
    if (module)
        platform::FreeLibrary(module);
    module = nullptr;
    // These addresses point into the unloaded library, so they must go with the handle.
    createInterleaved = setProperty = reset = processInterleaved = destroy = nullptr;
}

bool IsDiracLibraryAvailable()
{
    // The answer is fixed at the first call; a library file added later goes unnoticed.
    static const bool available = [] {
        CDiracLibrary library;
        return library.Load();
    }();
    return available;
}

CDiracLibrary& GetDiracLibrary()
{
    static platform::CriticalSection lock;
    GenericUtility::CCriticalSectionLock held(lock);
    static CDiracLibrary library;
    static bool tried = false;
    if (!tried) {
        // Set before loading, so a failed attempt is not repeated.
        tried = true;
        library.Load();
    }
    return library;
}

} // namespace DSP
