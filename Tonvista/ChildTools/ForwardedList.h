// The file list one instance hands to another: the names, each followed by
// "\n", as UTF-16 code units (little-endian) under the tag 100, the form the
// main window's copy-data receiver takes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Startup {

inline constexpr std::uint32_t kFileListTag = 100;
// Far above any real command line, small enough that a sender cannot make
// the receiver hold much.
inline constexpr std::size_t kMaxFileListBytes = 1 << 20;

// The names joined, each followed by "\n" (also the last); "" for none. A
// Linux file name may hold a line break, which the list cannot carry: such
// names are left out (split, they would name other files) and put into
// refused when given.
std::string JoinFileList(const std::vector<std::string>& files, std::vector<std::string>* refused = nullptr);

std::vector<std::uint8_t> EncodeFileList(const std::string& joined);

// The joined list back in UTF-8, or nothing when the message is not a file
// list: another tag, an odd byte count, more than the cap, a code unit that
// is no UTF-16 text, or a NUL inside a name (it would cut the name short).
std::optional<std::string> DecodeFileList(std::uint32_t tag, std::span<const std::uint8_t> data);

// The names of a joined list, split at "\n"; empty names are dropped.
std::vector<std::string> SplitFileList(const std::string& joined);

} // namespace Startup
