// Which texts the layer hands to the desktop as links.
#include <gtest/gtest.h>

#include "platform/ui/Link.h"

#include "TestSupport.h"

#include <string>
#include <vector>

namespace {

TEST(DesktopLinkTest, OnlyWebAndMailAddressesAreHandedOver)
{
    const struct {
        const wchar_t* text;
        bool accepted;
    } cases[] = {
        {L"https://example.org/korvex", true},
        {L"http://example.org", true},
        {L"HTTPS://EXAMPLE.ORG/", true},
        {L"mailto:support@example.org", true},
        {L"", false},
        {L"example.org", false},            // no scheme: would be a local name
        {L"/usr/bin/xterm", false},         // a program
        {L"file:///etc/passwd", false},     // a local file
        {L"javascript:alert(1)", false},    //
        {L"smb://server/share", false},     //
        {L"https://", false},               // no host
        {L"mailto:", false},                //
        {L"https://exa mple.org", false},   // white space
        {L"https://example.org/\n", false}, // control characters
        {L" https://example.org", false},   //
    };
    std::vector<std::wstring> opened;
    // The recorder stands in for the desktop, so no browser or mail program starts. It returns
    // true, which leaves the address check as the one reason for OpenWithDesktop to answer false.
    auto previous = platform::ui::SetDesktopOpener([&](const std::wstring& link) {
        opened.push_back(link);
        return true;
    });
    for (const auto& c : cases) {
        // Copies each wide character into a char, which is enough for the ASCII texts of this
        // table.
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        opened.clear();
        EXPECT_EQ(platform::ui::IsDesktopLink(c.text), c.accepted);
        EXPECT_EQ(platform::ui::OpenWithDesktop(c.text), c.accepted);
        // A refused text must be stopped before the opener is called, not merely reported as
        // failed.
        EXPECT_EQ(opened.size(), c.accepted ? 1u : 0u);
    }
    // The recorder holds a reference to the local vector above, so it has to be replaced before
    // this function returns.
    platform::ui::SetDesktopOpener(std::move(previous));
}

} // namespace
