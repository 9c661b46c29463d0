// The MIME types the shared-mime-info database gives a file extension, read
// from the mime folders of the XDG data folders (the user's first).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// The types whose glob is "*" + extension (".wav"), the heaviest first, each
// followed by its canonical type and the aliases of that, without
// duplicates. Empty when the database knows none.
std::vector<std::string> MimeTypesForExtension(std::string_view extension);

// The same over mime folders given in order of precedence.
std::vector<std::string> MimeTypesForExtension(std::string_view extension, const std::vector<std::string>& mimeFolders);

} // namespace platform::shell
