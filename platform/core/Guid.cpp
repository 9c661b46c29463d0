/*
 * Converts a GUID to its braced text and back, writing the first three fields as numbers and the
 * last eight bytes in stored order.
 */
#include "platform/core/Guid.h"

#include <cstdio>

namespace platform {

std::string GuidToString(const GUID& g)
{
    // The text is 38 characters plus the terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

bool GuidFromString(std::string_view text, GUID& out)
{
    // A single brace is not stripped, so it fails the length check.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return false;
    static constexpr int dashes[] = {8, 13, 18, 23};
    unsigned char bytes[16];
    int n = 0;
    for (std::size_t i = 0; i < text.size();) {
        bool dash = false;
        for (int d : dashes)
            dash = dash || static_cast<int>(i) == d;
        if (dash) {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        // The digit runs have even lengths (8, 4, 4, 4, 12), so a pair never spans a dash position
        // and the last one ends at index 35.
        int hi = hex(text[i]), lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[n++] = static_cast<unsigned char>(hi * 16 + lo);
        i += 2;
    }
    // The first byte in the text is the highest: "12345678" gives 0x12345678. `out` is untouched
    // when parsing fails.
    out.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    out.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    out.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(out.Data4, bytes + 8, 8);
    return true;
}

} // namespace platform
