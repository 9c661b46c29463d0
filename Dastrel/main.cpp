#include "Dastrel/Dastrel.h"
#include "platform/core/TerminationSignals.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A run ended from outside leaves no half-written output behind.
    platform::EndOnTerminationSignals();
    // Numbers in UFF files are read in the "C" locale: the user's locale is
    // never adopted.
    return Dastrel::Run(std::vector<std::string>(argv + 1, argv + argc));
}
