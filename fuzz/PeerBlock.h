// A shared-memory block of this process whose bytes the fuzzer writes the
// way a peer program could: any size word, any data.
#pragma once

#include "common/Utils/SharedMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz {

class PeerBlock {
public:
    // dataBytes of room; the creator's view and a second one opened like a
    // peer's.
    PeerBlock(const wchar_t* tag, std::uint32_t dataBytes)
        : name_(L"korvex-fuzz-" + std::wstring(tag) + L"-" + std::to_wstring(getpid()))
    {
        if (!creator_.Create(name_.c_str(), dataBytes, 0, true) || !opener_.Open(name_.c_str(), true))
            std::abort();
        room_ = std::min<std::uint64_t>(creator_.GetMappedDataBytes(), opener_.GetMappedDataBytes());
    }

    // The first four bytes become the size word (little-endian, as written),
    // the rest the data; what an earlier input left is cleared.
    void Write(const std::uint8_t* data, std::size_t size)
    {
        const std::vector<std::uint8_t> zeros(written_, 0);
        creator_.WriteData(0, zeros.data(), zeros.size());
        std::uint32_t word = 0;
        std::memcpy(&word, data, std::min<std::size_t>(size, 4));
        creator_.WriteSizeWord(word);
        written_ = size > 4 ? std::min<std::uint64_t>(size - 4, room_) : 0;
        creator_.WriteData(0, data + 4, written_);
    }

    Utils::CSharedMemory& Creator() { return creator_; }
    Utils::CSharedMemory& Opener() { return opener_; }

private:
    std::wstring name_;
    Utils::CSharedMemory creator_;
    Utils::CSharedMemory opener_;
    std::uint64_t room_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace fuzz
