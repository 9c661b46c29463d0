// Helpers of the WAV tests: a private folder per test, whole-file I/O and a
// builder of RIFF images byte by byte.
#pragma once

#include "tests/support/TempFolder.h"

#include "platform/core/WinTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace wavetest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PutU16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(Bytes& out, std::uint32_t v)
{
    PutU16(out, static_cast<std::uint16_t>(v));
    PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

inline void PutTag(Bytes& out, const std::string& tag) { out.insert(out.end(), tag.begin(), tag.end()); }

inline std::uint32_t GetU32(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

// The first bytes of a format record: 16 (tag through bits) or all 18.
inline Bytes FmtBody(const WAVEFORMATEX& f, std::size_t bytes = 16)
{
    Bytes out(bytes);
    std::memcpy(out.data(), &f, std::min(bytes, sizeof f));
    return out;
}

struct Chunk {
    Chunk(std::string id_, Bytes body_, std::optional<std::uint32_t> declared_ = {})
        : id(std::move(id_)), body(std::move(body_)), declared(declared_)
    {
    }
    std::string id;
    Bytes body;
    std::optional<std::uint32_t> declared; // a size field that lies
};

// A RIFF image: chunks padded to even lengths; the RIFF size is the true one
// unless given.
inline Bytes Riff(const std::vector<Chunk>& chunks, std::optional<std::uint32_t> riffSize = {},
                  const std::string& form = "WAVE")
{
    Bytes body;
    PutTag(body, form);
    for (const Chunk& c : chunks) {
        PutTag(body, c.id);
        PutU32(body, c.declared.value_or(static_cast<std::uint32_t>(c.body.size())));
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.body.size() & 1) {
            body.push_back(0);
        }
    }
    Bytes out;
    PutTag(out, "RIFF");
    PutU32(out, riffSize.value_or(static_cast<std::uint32_t>(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A deterministic byte pattern.
inline Bytes Pattern(std::size_t size, unsigned seed = 1)
{
    Bytes out(size);
    std::uint32_t x = seed * 2654435761u + 12345;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return out;
}

// A fresh folder per test, removed afterwards.
class TempFolder : public korvex_test::TempFolderTest {
protected:
    std::filesystem::path Path(const std::string& name) const { return Folder() / name; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace wavetest
