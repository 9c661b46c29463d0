#include "Dastrel/Dastrel.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Numbers in UFF files are read in the "C" locale: the user's locale is
    // never adopted.
    return Dastrel::Run(std::vector<std::string>(argv + 1, argv + argc));
}
