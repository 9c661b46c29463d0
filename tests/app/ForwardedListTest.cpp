/*
 * Checks the round trip of a list of file names: joined into one text with a line feed after each
 * name, encoded as 16-bit units under a tag, decoded back to UTF-8 and split into names. The tests
 * start from literal names or bytes and compare exact results, so a change on either side of the
 * trip shows. A refused message decodes to nullopt, which is distinct from the empty text of an
 * empty list.
 */
#include "ChildTools/ForwardedList.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes each unit low byte first, so 0xD83C becomes 3C D8. Taking bare units lets a test spell
// lone surrogates and NULs.
Bytes Units(std::initializer_list<char16_t> units)
{
    Bytes b;
    for (const char16_t u : units) {
        b.push_back(static_cast<std::uint8_t>(u & 0xFF));
        b.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return b;
}

TEST(ForwardedList, TwoFilesAreTwelveCodeUnits)
{
    const std::string joined = Startup::JoinFileList({"a.wav", "b.wav"});
    EXPECT_EQ(joined, "a.wav\nb.wav\n");
    const Bytes payload = Startup::EncodeFileList(joined);
    // Ten characters of names and two line feeds make 12 units, or 24 bytes.
    EXPECT_EQ(payload, Units({'a', '.', 'w', 'a', 'v', '\n', 'b', '.', 'w', 'a', 'v', '\n'}));
    EXPECT_EQ(Startup::DecodeFileList(Startup::kFileListTag, payload), joined);
    EXPECT_EQ(Startup::JoinFileList({}), "");
}

TEST(ForwardedList, NamesBeyondAsciiSurviveTheTrip)
{
    // A Japanese name and one outside the basic plane (a surrogate pair).
    const std::string joined = "/録音/テスト.wav\n/tmp/\xF0\x9F\x8E\xB5.wav\n";
    const Bytes payload = Startup::EncodeFileList(joined);
    EXPECT_EQ(payload.size() % 2, 0u);
    EXPECT_EQ(Startup::DecodeFileList(Startup::kFileListTag, payload), joined);
    EXPECT_EQ(Startup::SplitFileList(joined),
              (std::vector<std::string>{"/録音/テスト.wav", "/tmp/\xF0\x9F\x8E\xB5.wav"}));
}

TEST(ForwardedList, MalformedMessagesAreRefused)
{
    // The row over the cap adds two bytes, not one: the count stays even, so only the size can be
    // the reason for the refusal.
    struct Case {
        const char* name;
        std::uint32_t tag;
        Bytes data;
    } cases[] = {
        {"another tag", 101, Units({'a', '\n'})},
        {"odd byte count", Startup::kFileListTag, Bytes{'a', 0, '\n'}},
        {"NUL inside a name", Startup::kFileListTag, Units({'/', 'a', 0, 'b', '\n'})},
        {"lone high surrogate at the end", Startup::kFileListTag, Units({'a', 0xD83C})},
        {"high surrogate without its low half", Startup::kFileListTag, Units({0xD83C, 'a', '\n'})},
        {"lone low surrogate", Startup::kFileListTag, Units({0xDFB5, '\n'})},
        {"over the cap", Startup::kFileListTag, Bytes(Startup::kMaxFileListBytes + 2, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Startup::DecodeFileList(c.tag, c.data), std::nullopt);
    }
    // Exactly at the cap is still a list.
    EXPECT_TRUE(Startup::DecodeFileList(Startup::kFileListTag, Bytes(Startup::kMaxFileListBytes, 'a')));
    EXPECT_EQ(Startup::DecodeFileList(Startup::kFileListTag, Bytes{}), "");
}

TEST(ForwardedList, NamesWithLineBreaksAreLeftOutNotSplit)
{
    std::vector<std::string> refused;
    // Left in, the second name would come out of the split as two, /x and /etc/passwd.
    EXPECT_EQ(Startup::JoinFileList({"/a.wav", "/x\n/etc/passwd", "/b.wav"}, &refused), "/a.wav\n/b.wav\n");
    EXPECT_EQ(refused, (std::vector<std::string>{"/x\n/etc/passwd"}));
}

TEST(ForwardedList, SplitDropsEmptyNamesAndTakesAnUnterminatedLast)
{
    EXPECT_EQ(Startup::SplitFileList("a\n\nb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Startup::SplitFileList("\n").empty());
}

} // namespace
