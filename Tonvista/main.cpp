// The analyser's entry point.
#include "Startup/Display.h"
#include "Startup/TonvistaApp.h"
#include "common/GenericUtility/WorkDirectory.h"

#include <string>
#include <vector>

namespace {

// Both are made before main runs, in this order. The program object catches
// the signals that end the program from its making on, so that a signal at
// any time, start-up included, ends the process through its normal end.
CTonvistaApp theApp;

// Removed when the process ends: the tools write their files there (the
// equaliser curve, imports, dragged-out tabs). The first instance also
// removes the folders that crashed runs left.
[[maybe_unused]] const GenericUtility::CWorkDirectory& workDirectory = GenericUtility::CWorkDirectory::Instance();

} // namespace

int main(int argc, char** argv)
{
    // A copy taken before Qt could edit argv: every argument is the program's.
    const std::vector<std::string> args(argv, argv + argc);
    if (!Startup::OpenDisplay())
        return 1;
    return theApp.InitInstance(args);
}
