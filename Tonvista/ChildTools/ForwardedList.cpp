/*
 * Packs file names into UTF-16 bytes and unpacks them again. The sender calls JoinFileList and
 * then EncodeFileList, the receiver DecodeFileList and then SplitFileList. Encoding replaces what
 * it cannot express, while decoding gives up the whole message at the first bad unit.
 */
#include "ChildTools/ForwardedList.h"

#include "common/GenericUtility/Utf8.h"
#include "platform/core/Utf8.h"

namespace Startup {

namespace {

void PutUnit(std::vector<std::uint8_t>& out, char16_t unit)
{
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

} // namespace

std::string JoinFileList(const std::vector<std::string>& files, std::vector<std::string>* refused)
{
    std::string joined;
    for (const std::string& f : files) {
        if (f.find('\n') == std::string::npos)
            joined += f + "\n";
        else if (refused)
            refused->push_back(f);
    }
    return joined;
}

std::vector<std::uint8_t> EncodeFileList(const std::string& joined)
{
    std::vector<std::uint8_t> out;
    out.reserve(joined.size() * 2);
    for (const wchar_t w : GenericUtility::Utf8ToWide(joined)) {
        const auto c = static_cast<char32_t>(w);
        // A wide character has 32 bits on Linux, so values above 0xFFFF are split into a surrogate
        // pair: 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            PutUnit(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            PutUnit(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            PutUnit(out, static_cast<char16_t>(c <= 0xFFFF ? c : 0xFFFD));
        }
    }
    return out;
}

std::optional<std::string> DecodeFileList(std::uint32_t tag, std::span<const std::uint8_t> data)
{
    if (tag != kFileListTag || data.size() % 2 != 0 || data.size() > kMaxFileListBytes)
        return std::nullopt;
    std::string out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); i += 2) {
        char32_t c = data[i] | (data[i + 1] << 8);
        if (c == 0)
            return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs two more bytes: in a message of 6 bytes, one at offset 4 has
            // no partner.
            if (i + 3 >= data.size())
                return std::nullopt;
            const char32_t low = data[i + 2] | (data[i + 3] << 8);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            // Skips the low surrogate just used; the loop itself steps over the high one.
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        platform::AppendUtf8(out, c);
    }
    return out;
}

std::vector<std::string> SplitFileList(const std::string& joined)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < joined.size()) {
        std::size_t end = joined.find('\n', start);
        // A last name without a line break is accepted too.
        if (end == std::string::npos)
            end = joined.size();
        if (end > start)
            names.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace Startup
