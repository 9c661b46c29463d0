// Desktop entries Belvane reads back from the user's folders, which anyone
// may have edited: the keys, their values unescaped, the lists and the Exec
// line expanded as the desktop would.
#include "FuzzInput.h"

#include "platform/shell/DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::shell;
    const std::string_view text = fuzz::Text(data, size);
    const std::vector<std::string> files = {"/tmp/a b.wav", "/tmp/\"q\".wav"};
    for (const auto& [key, value] : ReadEntryKeys(text)) {
        UnescapeValue(value);
        SplitList(value);
        if (key == "Exec")
            ExpandExecValue(value, files);
    }
    // The whole input as one text to store: written, it reads back the same,
    // and as an Exec argument it expands to itself.
    if (const std::optional<std::string> escaped = EscapeValue(text)) {
        if (UnescapeValue(*escaped) != text)
            std::abort();
        if (const std::optional<std::string> exec = EscapeValue(QuoteExecArgument(text))) {
            const auto args = ExpandExecValue(*exec, files);
            if (!args || args->size() != 1 || (*args)[0] != text)
                std::abort();
        }
    }
    return 0;
}
