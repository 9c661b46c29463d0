/*
 * Fills a resource file object from the analyser's compiled-in resource folder.
 */
#include "res/AnalyserResources.h"

namespace Resources {

bool LoadAnalyserResources(platform::ui::ResourceFile& out, std::string* error)
{
    return out.LoadFolder(kAnalyserResourceFolder, error);
}

} // namespace Resources
