// A UFF file through the Dastrel child: one WAV file per converted dataset in
// the work folder, each opened as a new unsaved data item and deleted.
#pragma once

#include "ChildTools/ChildRunner.h"
#include "ChildTools/ImportData.h"

#include <string>
#include <vector>

namespace Utils {

// Dastrel's exit code is 8 bits: 1..254 is one more than the position of the
// last converted dataset, 255 says a later position was converted and the
// files must be looked for, 0 that none was.
constexpr DWORD kDastrelManyFiles = 255;

// "<work folder>$Korvex$<pid>": the base of Dastrel's files.
std::string UffOutputBase(const std::string& workFolder);

// The command: the UFF path goes into the argument vector as it is.
ChildCommand MakeDastrelCommand(const std::string& toolPath, const std::string& uffPath, const std::string& base);

// The positions whose files may exist for an exit code, in order: 0..c-1,
// or for 255 the positions of the files "<base>_<n>.wav" in the folder.
std::vector<unsigned> DastrelOutputPositions(DWORD exitCode, const std::string& base);

// Runs the import under `progress`, which the caller started with 6 steps.
ImportReport ImportUffFile(const std::string& uffPath, const std::string& toolPath, const std::string& workFolder,
                           bool console, IImportData& data, IRunProgress& progress);

} // namespace Utils
