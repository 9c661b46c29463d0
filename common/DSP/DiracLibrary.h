// The probe for the time-stretch library: present only when the library
// file beside the programs exports all five entry points.
#pragma once

#include "platform/core/System.h"

#include <string>

namespace DSP {

// File name of the time-stretch library in the programs' folder.
inline constexpr const char* kDiracLibraryFileName = "libkorvex_timestretch.so";

class CDiracLibrary {
public:
    CDiracLibrary() = default;
    CDiracLibrary(const CDiracLibrary&) = delete;
    CDiracLibrary& operator=(const CDiracLibrary&) = delete;
    ~CDiracLibrary() { Free(); }

    // Loads the library from the program's folder (never the current folder
    // or the search path) and looks up the entry points; when any is
    // missing the library is freed again and the handle stays null.
    bool Load();
    // The same from a given folder ending in "/"; a relative folder is refused.
    bool LoadFrom(const std::string& folder);
    void Free();

    platform::Module module = nullptr;
    void* createInterleaved = nullptr;  // "DiracCreateInterleaved"
    void* setProperty = nullptr;        // "DiracSetProperty"
    void* reset = nullptr;              // "DiracReset"
    void* processInterleaved = nullptr; // "DiracProcessInterleaved"
    void* destroy = nullptr;            // "DiracDestroy"
};

// Loads and frees the library once per process and remembers whether all
// five entry points were there.
bool IsDiracLibraryAvailable();

// The process-wide binding used by the time-stretch command: loaded from the
// program's folder on the first call, under a process-wide lock that every
// call takes, and kept to process exit (its module handle is null when the
// library is absent or incomplete).
CDiracLibrary& GetDiracLibrary();

} // namespace DSP
