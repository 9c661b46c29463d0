// The analyser's resources: the resource files compiled into the program
// under ":/Tonvista/res/", read at start-up into one ResourceFile.
#pragma once

#include "platform/ui/Resource.h"

#include <string>

namespace Resources {

// Folder of the compiled-in resource files.
constexpr const char* kAnalyserResourceFolder = ":/Tonvista/res";

// Reads every .krc file of the compiled-in folder, in name order, into out;
// false with the first file's error (out may then hold the statements read
// before it).
bool LoadAnalyserResources(platform::ui::ResourceFile& out, std::string* error = nullptr);

} // namespace Resources
