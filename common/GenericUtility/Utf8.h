// Command-line text is UTF-8 bytes on Linux; the shared-memory layer names
// its objects with wide strings.
#pragma once

#include <string>

namespace GenericUtility {

// UTF-8 to wide characters; a byte that is not valid UTF-8 is taken as the
// character of that value, so every name maps to some wide name.
inline std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0xF8)
            extra = 0;
        char32_t code = extra == 0 ? c : (c & (0x3F >> extra));
        bool valid = extra > 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (extra > 0 && !valid) {
            out.push_back(static_cast<wchar_t>(c));
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += 1 + extra;
    }
    return out;
}

} // namespace GenericUtility
