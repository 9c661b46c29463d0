#include "platform/core/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

TEST(Memory, LargeBlocksKeepTheirBytesThroughResizes)
{
    // Sizes inside one large page, across several, and back to fewer pages
    // (a resize may shrink the mapping as long as the bytes asked for fit).
    constexpr std::size_t mib = std::size_t{1} << 20;
    auto* block = static_cast<unsigned char*>(platform::AllocateLargeBlock(4 * mib + 1));
    ASSERT_NE(block, nullptr);
    for (std::size_t i = 0; i < 4 * mib + 1; ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    std::size_t size = 4 * mib + 1;
    for (std::size_t next : {4 * mib + 2, 5 * mib, 37 * mib + 3, 6 * mib}) {
        auto* grown = static_cast<unsigned char*>(platform::ResizeLargeBlock(block, size, next));
        ASSERT_NE(grown, nullptr) << next;
        block = grown;
        const std::size_t kept = std::min(size, next);
        for (std::size_t i = 0; i < kept; i += 4093)
            ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << next << " at " << i;
        ASSERT_EQ(block[kept - 1], static_cast<unsigned char>((kept - 1) * 7)) << next;
        for (std::size_t i = kept; i < next; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        size = next;
    }
    // A size no mapping can have is refused and the block stays usable.
    EXPECT_EQ(platform::ResizeLargeBlock(block, size, SIZE_MAX), nullptr);
    EXPECT_EQ(block[size - 1], static_cast<unsigned char>((size - 1) * 7));
    EXPECT_EQ(platform::AllocateLargeBlock(SIZE_MAX - 5), nullptr);
    platform::FreeLargeBlock(block, size);
    platform::FreeLargeBlock(nullptr, 0); // nothing to do
}
