#include "Morlap/FrontEnd.h"
#include "platform/core/TerminationSignals.h"

#if defined(__SANITIZE_ADDRESS__)
// An absurd size on the command line must come back as a failed command.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main(int argc, char** argv)
{
    // A run ended from outside leaves no half-written output behind.
    platform::EndOnTerminationSignals();
    return Morlap::Run(argc, argv);
}
