/*
 * Checks that a GUID survives the trip to text and back, and that parsing takes lower case and
 * missing braces.
 */
#include "platform/core/Guid.h"

#include <gtest/gtest.h>

TEST(Guid, TextRoundTripAndRejects)
{
    const GUID g{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    const std::string text = platform::GuidToString(g);
    EXPECT_EQ(text, "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    GUID back{};
    ASSERT_TRUE(platform::GuidFromString(text, back));
    EXPECT_EQ(back, g);
    ASSERT_TRUE(platform::GuidFromString("01234567-89ab-cdef-0123-456789abcdef", back));
    EXPECT_EQ(back, g);

    // The last two differ from good text in one character each: a wrong separator and a missing
    // closing brace.
    for (const char* bad : {"", "{}", "{01234567-89AB-CDEF-0123-456789ABCDEG}",
                            "{01234567x89AB-CDEF-0123-456789ABCDEF}", "{01234567-89AB-CDEF-0123-456789ABCDEF"})
        EXPECT_FALSE(platform::GuidFromString(bad, back)) << bad;
}
