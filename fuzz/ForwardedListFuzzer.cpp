// The file list another instance forwards over the single-instance socket:
// any bytes a local peer sends under the file-list tag.
#include "FuzzInput.h"

#include "Tonvista/ChildTools/ForwardedList.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<std::string> joined =
        Startup::DecodeFileList(Startup::kFileListTag, std::span<const std::uint8_t>(data, size));
    if (!joined)
        return 0;
    // An accepted list is exactly what a sender makes of the same names.
    const std::vector<std::uint8_t> encoded = Startup::EncodeFileList(*joined);
    if (encoded.size() != size || !std::equal(encoded.begin(), encoded.end(), data))
        std::abort();
    for (const std::string& name : Startup::SplitFileList(*joined))
        if (name.empty() || name.find('\n') != std::string::npos)
            std::abort();
    return 0;
}
