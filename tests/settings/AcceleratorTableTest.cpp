#include "common/GenericUtility/AcceleratorTable.h"

#include <gtest/gtest.h>

#include <map>

using namespace GenericUtility;

namespace {
// Parsing sets this flag even when the text is refused, so it is part of every fVirt expected in
// ParseTable.
constexpr BYTE V = FVIRTKEY;
}

TEST(AccelText, ParseTable)
{
    // F keys count up from 0x70, so F5 is 0x74 and F24 is 0x87. Refused texts still list fVirt and
    // key, because whatever was parsed before the error stays in the entry.
    struct Case {
        const char* text;
        bool ok;
        BYTE fVirt;
        WORD key;
    } cases[] = {
        {"Ctrl+Shift+F5", true, V | FCONTROL | FSHIFT, 0x74},
        {"Alt+SPACE", true, V | FALT, 0x20},
        {"Ctrl+O", true, V | FCONTROL, 'O'},
        {"Ctrl+Shift+Alt+9", true, V | FCONTROL | FSHIFT | FALT, '9'},
        {"F24", true, V, 0x87},
        {"Ctrl+O+", true, V | FCONTROL, 'O'}, // one trailing "+" is allowed
        {"Ctrl+", true, V | FCONTROL, 0},
        {"", true, V, 0},
        {"Ctrl+a", true, V | FCONTROL, 0}, // lower-case letter skipped
        {"ctrl+O", false, V, 0},           // modifier names are case-sensitive
        {"O+Ctrl", false, V, 'O'},         // key must come last; partial result kept
        {"Ctrl+O++", false, V | FCONTROL, 'O'},
        {"Ctrl++O", false, V | FCONTROL, 0}, // empty token
        {"Ctrl+F25", false, V | FCONTROL, 0},
        {"Ctrl+space", false, V | FCONTROL, 0},
    };
    for (const auto& c : cases) {
        // 1234 is a marker: parsing must fill in fVirt and key but leave the command alone.
        ACCEL a{0, 0, 1234};
        EXPECT_EQ(ParseAccel(a, c.text), c.ok) << c.text;
        EXPECT_EQ(a.fVirt, c.fVirt) << c.text;
        EXPECT_EQ(a.key, c.key) << c.text;
        EXPECT_EQ(a.cmd, 1234) << c.text;
    }
}

TEST(AccelText, FormatAndDisplayable)
{
    // Text and displayable are checked apart, since an entry whose key has no name can still give
    // its modifiers as text.
    struct Case {
        ACCEL accel;
        const char* text;
        bool displayable;
    } cases[] = {
        {{V | FCONTROL, 'O', 0}, "Ctrl+O", true},
        {{V | FALT | FSHIFT | FCONTROL, 0x74, 0}, "Ctrl+Shift+Alt+F5", true}, // fixed order
        {{V | FALT, VK_SPACE, 0}, "Alt+SPACE", true},
        {{V | FCONTROL, VK_LEFT, 0}, "Ctrl+", false}, // arrow keys have no name
        {{V, '7', 0}, "7", true},
        {{V, 'a', 0}, "", false},             // lower case is no virtual key here
        {{V, 0x141, 0}, "", false},           // beyond a byte: no name, no letter
        {{FCONTROL, 'a', 0}, "Ctrl+a", true}, // character entries: printable ones
        {{0, 0x07, 0}, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccelToString(c.accel), c.text);
        EXPECT_EQ(IsDisplayableAccel(c.accel), c.displayable) << c.text;
    }
}

TEST(AccelText, EveryDisplayableVirtualKeyRoundTrips)
{
    for (int mods = 0; mods < 8; ++mods) {
        // One bit per modifier: mods 5 gives Ctrl and Alt, mods 0 the bare key.
        BYTE fVirt = V | ((mods & 1) ? FCONTROL : 0) | ((mods & 2) ? FSHIFT : 0) | ((mods & 4) ? FALT : 0);
        for (WORD key = 0; key < 0x100; ++key) {
            ACCEL a{fVirt, key, 0};
            // Entries without a key name cannot come back: Ctrl with the left arrow gives "Ctrl+",
            // which parses to key 0.
            if (!IsDisplayableAccel(a))
                continue;
            const std::string text = AccelToString(a);
            ACCEL back{};
            ASSERT_TRUE(ParseAccel(back, text)) << text;
            EXPECT_EQ(back.fVirt, fVirt) << text;
            EXPECT_EQ(back.key, key) << text;
            EXPECT_EQ(AccelToString(back), text);
        }
    }
}

TEST(AcceleratorTable, SetRemoveAndOrder)
{
    CAcceleratorTable t;
    EXPECT_TRUE(t.Set(FCONTROL, 'O', 100)); // FVIRTKEY is added
    EXPECT_TRUE(t.Set(FCONTROL, 'S', 200));
    EXPECT_TRUE(t.Set(FALT, 'O', 100));
    // The flags match once FVIRTKEY is added, so this hits the first entry. It takes command 300
    // and keeps its place; false means no entry was added.
    EXPECT_FALSE(t.Set(FCONTROL | FVIRTKEY, 'O', 300)); // re-bound, not added
    ASSERT_EQ(t.GetEntries().size(), 3u);
    EXPECT_EQ(t.GetEntries()[0].cmd, 300);
    EXPECT_EQ(t.GetEntries()[0].fVirt, V | FCONTROL);

    // Command 100 had Ctrl+O and Alt+O; the re-binding took the first away.
    auto of100 = t.GetByCommand(100);
    ASSERT_EQ(of100.size(), 1u);
    EXPECT_EQ(of100[0].fVirt, V | FALT);

    // Modifiers are part of the match: O is bound with Ctrl and Alt, but not with Shift.
    EXPECT_FALSE(t.Remove(FSHIFT, 'O'));
    EXPECT_TRUE(t.Remove(FCONTROL, 'S'));
    // A command without entries removes nothing.
    t.RemoveCommand(999);
    ASSERT_EQ(t.GetEntries().size(), 2u);
    t.RemoveCommand(300);
    ASSERT_EQ(t.GetEntries().size(), 1u);
    EXPECT_EQ(t.GetEntries()[0].cmd, 100);
}

TEST(AcceleratorTable, EqualityIsOrderSensitiveAndCopiesAreEqual)
{
    CAcceleratorTable a, b;
    a.Set(FCONTROL, 'O', 1);
    a.Set(FCONTROL, 'S', 2);
    b.Set(FCONTROL, 'S', 2);
    b.Set(FCONTROL, 'O', 1);
    // Both tables bind the same keys to the same commands and differ only in order.
    EXPECT_FALSE(a == b);
    CAcceleratorTable c(a);
    EXPECT_TRUE(c == a);
    b = a;
    EXPECT_TRUE(b == a);
    // Changing only the command of an existing key is enough to make the tables differ.
    b.Set(FCONTROL, 'S', 3);
    EXPECT_FALSE(b == a);
}

namespace {
// Shared by the two fakes, so the test sets both back to zero before it counts.
int g_created = 0;
int g_destroyed = 0;
HACCEL FakeCreate(const ACCEL*, int count)
{
    ++g_created;
    // One entry gives 0x1001: never null, and different for tables of different size. It points at
    // nothing and may only be compared.
    return reinterpret_cast<HACCEL>(static_cast<intptr_t>(0x1000 + count));
}
void FakeDestroy(HACCEL) { ++g_destroyed; }
} // namespace

TEST(AcceleratorTable, HandleIsRebuiltOnlyAfterChanges)
{
    platform::SetAcceleratorHandleFunctions({FakeCreate, FakeDestroy});
    g_created = g_destroyed = 0;
    {
        // The inner block ends the tables' lives while the fakes are still installed, so their
        // destructors are counted too.
        CAcceleratorTable t;
        EXPECT_EQ(t.GetHandle(), nullptr); // empty: no handle, asked again next time
        t.Set(FCONTROL, 'O', 1);
        HACCEL h = t.GetHandle();
        EXPECT_NE(h, nullptr);
        EXPECT_EQ(t.GetHandle(), h);
        // Two calls but one creation: the handle is kept while the table stays unchanged.
        EXPECT_EQ(g_created, 1);
        t.Set(FCONTROL, 'S', 2);
        EXPECT_NE(t.GetHandle(), nullptr);
        EXPECT_EQ(g_created, 2);
        EXPECT_EQ(g_destroyed, 1);
        CAcceleratorTable copy;
        copy = t; // a copy builds its own handle
        EXPECT_NE(copy.GetHandle(), nullptr);
        EXPECT_EQ(g_created, 3);
    }
    // Three were created: one was freed by the rebuild, two by the destructors.
    EXPECT_EQ(g_destroyed, 3); // both tables freed theirs
    platform::SetAcceleratorHandleFunctions({});
}

namespace {
struct FakeMenu : IAcceleratorMenu {
    struct Item {
        int id;
        std::string text;
        // Not owned; null for an item that opens no submenu.
        FakeMenu* sub = nullptr;
    };
    std::vector<Item> items;
    // Counts calls, so a rewrite with the same text would show as well.
    int writes = 0;
    int GetItemCount() const override { return static_cast<int>(items.size()); }
    int GetItemId(int pos) const override { return items[pos].id; }
    IAcceleratorMenu* GetSubMenu(int pos) override { return items[pos].sub; }
    std::string GetItemText(int pos) const override { return items[pos].text; }
    void SetItemText(int pos, const std::string& text) override
    {
        items[pos].text = text;
        ++writes;
    }
};
} // namespace

TEST(AcceleratorTable, ApplyToMenuRewritesOnlyChangedItems)
{
    FakeMenu sub;
    sub.items = {{10, "Open\tCtrl+X"}, {0, ""}, {11, "Close\tCtrl+W"}, {12, "Save"}, {13, "Exit\tAlt+F4"}};
    FakeMenu top;
    // Only this menu is passed in, so the changes in sub show that submenus are followed.
    top.items = {{-1, "File", &sub}};
    CAcceleratorTable t;
    // The order of these calls matters: Ctrl+O is bound before Ctrl+P and is therefore the one
    // shown.
    t.Set(FCONTROL, VK_LEFT, 10); // not displayable: skipped
    t.Set(FCONTROL, 'O', 10);
    t.Set(FCONTROL, 'P', 10);
    t.Set(FALT, 0x73, 13);
    t.ApplyToMenu(&top);
    EXPECT_EQ(sub.items[0].text, "Open\tCtrl+O"); // first displayable one
    EXPECT_EQ(sub.items[2].text, "Close");        // no shortcut: text after the tab goes
    EXPECT_EQ(sub.items[3].text, "Save");
    EXPECT_EQ(sub.items[4].text, "Exit\tAlt+F4");
    // Open and Close changed. Exit already showed Alt+F4 (0x73 is F4), and Save had no shortcut to
    // remove.
    EXPECT_EQ(sub.writes, 2); // only the two changed items were written
}
