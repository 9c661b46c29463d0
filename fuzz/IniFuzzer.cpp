// INI text as the settings read it back from disk, and written over again.
// The first line of the input names one write: section, key and value
// separated by '|' (no value: the key is deleted); the rest is the file.
#include "FuzzInput.h"

#include "platform/core/Profile.h"

#include <optional>

namespace {

std::string_view NextField(std::string_view& rest)
{
    const std::size_t bar = rest.find('|');
    const std::string_view field = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    return field;
}

// The names the program writes under: never empty, no blanks around them,
// none of the characters that end a name in the file and no comment mark.
bool IsProgramName(std::string_view name)
{
    return !name.empty() && name.find_first_of("\r\n=[];") == std::string_view::npos && name.front() != ' ' &&
           name.front() != '#' && name.back() != ' ' && name.front() != '\t' && name.back() != '\t';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzz::Text(data, size);
    const std::size_t eol = input.find('\n');
    std::string_view header = input.substr(0, eol);
    const std::string_view body = eol == std::string_view::npos ? std::string_view{} : input.substr(eol + 1);

    platform::IniWrite write;
    write.section = NextField(header);
    write.key = NextField(header);
    // Values with a line break are refused before they reach the text.
    if (!header.empty() && header.find_first_of("\r\n") == std::string_view::npos)
        write.value = std::string(header);

    platform::CIniText text(body);
    if (const auto value = text.Find(write.section, write.key))
        platform::ParseProfileInt(*value);
    text.Apply(write);
    const std::string after = text.ToString();

    // What was written reads back from the text written out.
    platform::CIniText reread(after);
    if (reread.ToString() != after)
        std::abort();
    if (!IsProgramName(write.section) || !IsProgramName(write.key))
        return 0;
    const std::optional<std::string> found = reread.Find(write.section, write.key);
    if (found.has_value() != write.value.has_value())
        std::abort();
    return 0;
}
