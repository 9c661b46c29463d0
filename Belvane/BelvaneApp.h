// Belvane's application object: reads its resources and runs the
// integration dialog; the program ends when the dialog closes.
#pragma once

#include <string>
#include <vector>

class CBelvaneApp {
public:
    // The process's exit code.
    int InitInstance(const std::vector<std::string>& args);
};

namespace Belvane {

// Reads the compiled-in resources into the program's resource set (once);
// false with the reason.
bool LoadBelvaneResources(std::string* error = nullptr);

} // namespace Belvane
