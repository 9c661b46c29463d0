#include "Dastrel/Dastrel.h"
#include "platform/core/TerminationSignals.h"

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Memory that cannot be had must fail the read with its message, as in a
// plain build, not end the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main(int argc, char** argv)
{
    // A run ended from outside leaves no half-written output behind.
    platform::EndOnTerminationSignals();
    // Numbers in UFF files are read in the "C" locale: the user's locale is
    // never adopted.
    return Dastrel::Run(std::vector<std::string>(argv + 1, argv + argc));
}
