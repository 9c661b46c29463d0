// The analyser's entry point.
#include "Startup/Display.h"
#include "Startup/TonvistaApp.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A copy taken before Qt could edit argv: every argument is the program's.
    const std::vector<std::string> args(argv, argv + argc);
    if (!Startup::OpenDisplay())
        return 1;
    return CTonvistaApp().InitInstance(args);
}
