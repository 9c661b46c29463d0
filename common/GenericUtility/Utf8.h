// Text is UTF-8 bytes on Linux (command lines, resources, settings); windows
// and the shared-memory layer use wide strings. One pair of conversions
// serves both, without a GUI library.
#pragma once

#include "platform/core/Utf8.h"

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

inline std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text)
        platform::AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

} // namespace GenericUtility
