// The running program's version, compiled in: there is no version block in
// a Linux executable to read it from. It is written into [System] Version on
// every save and compared when older settings files are migrated, so it must
// stay at 3.0 or later.
#pragma once

#include "platform/core/WinTypes.h"

struct ProgramVersion {
    DWORD major;
    DWORD minor;
    DWORD build;
    DWORD revision;
};

constexpr ProgramVersion kProgramVersion{3, 0, 0, 0};
static_assert(kProgramVersion.major >= 3, "older versions would migrate the sonograph settings at every start");
