#include "Quillet/Quillet.h"
#include "platform/core/TerminationSignals.h"

int main(int argc, char** argv)
{
    // A run ended from outside leaves no half-written output behind.
    platform::EndOnTerminationSignals();
    return Quillet::Run(std::vector<std::string>(argv + 1, argv + argc));
}
