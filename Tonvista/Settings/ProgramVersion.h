// The running program's version, compiled in: a Linux executable carries no
// version block to read it from. It is written into [System] Version on every
// save and compared when older settings files are migrated, so it must stay
// at 3.0 or later.
#pragma once

#include "common/GenericUtility/AppUtility.h"

using ProgramVersion = GenericUtility::CFileVersion;

inline constexpr DWORD kProgramVersionMajor = 3;
inline constexpr DWORD kProgramVersionMinor = 0;
static_assert(kProgramVersionMajor >= 3, "older versions would migrate the sonograph settings at every start");
