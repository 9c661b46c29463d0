/*
 * Checks the table of menu commands: its rows and their order, the rules for adding to it, and the
 * captions put together from string resources. Each test builds tables of its own, so both forms,
 * with and without the hidden row, can be compared in one process.
 */
#include "Settings/CommandInfo.h"

#include "platform/core/Resource.h"

#include <gtest/gtest.h>

#include <set>

TEST(CommandInfoTable, RowsCaptionsAndHiddenRow)
{
    // The argument of Build decides whether command 33203 gets a row.
    CCommandInfoTable plain, hidden;
    plain.Build(false);
    hidden.Build(true);
    ASSERT_EQ(plain.size(), 40u);
    ASSERT_EQ(hidden.size(), 41u);
    EXPECT_EQ(plain.FindById(33203), nullptr);

    // The indexes count the hidden row at 22, so the last of the 41 rows is 40.
    struct Row {
        size_t index;
        WORD id;
        const char* key;
        int group;
        bool toolBar;
        const char* caption;
    } rows[] = {
        {0, 57601, "FileOpen", 0, true, "[ファイル]-[開く]"},
        {8, 2, "FileExit", 0, false, "[ファイル]-[終了]"},
        {16, 33107, "EditZoom", 1, true, "[編集]-[拡大/縮小モード]"},
        {22, 33203, "ViewDisplayRange", 2, true, "[表示]-[表示範囲]"}, // between ViewOption and ViewLevelMeter
        {23, 33202, "ViewLevelMeter", 2, true, "[表示]-[レベルメーター]"},
        {24, 33301, "SoundPlay", 3, true, "[再生/録音]-[再生]"},
        {37, 33407, "ToolRecordVolume", 4, false, "[ツール]-[録音ボリューム設定]"},
        {40, 33501, "HelpVersion", 5, true, "[ヘルプ]-[バージョン情報]"},
    };
    for (const auto& r : rows) {
        const CCommandInfo& c = hidden[r.index];
        EXPECT_EQ(c.Id, r.id) << r.key;
        EXPECT_EQ(c.Key, r.key);
        EXPECT_EQ(c.Group, r.group) << r.key;
        EXPECT_EQ(c.ToolBarEnabled, r.toolBar) << r.key;
        EXPECT_EQ(c.Caption, r.caption);
    }
    // All ids, keys and captions are distinct, so every row was added.
    std::set<WORD> ids;
    std::set<std::string> keys, captions;
    for (const CCommandInfo& c : hidden) {
        ids.insert(c.Id);
        keys.insert(c.Key);
        captions.insert(c.Caption);
    }
    EXPECT_EQ(ids.size(), 41u);
    EXPECT_EQ(keys.size(), 41u);
    EXPECT_EQ(captions.size(), 41u);
}

TEST(CommandInfoTable, AddRefusesClashesAndOverwritesById)
{
    CCommandInfoTable t;
    t.Build(false);
    // A new id is refused if its key is taken, and in the next call if its caption is; neither
    // changes the size.
    EXPECT_FALSE(t.Add(CCommandInfo(40000, "[x]-[y]", "FileOpen", 0, true)));
    EXPECT_FALSE(t.Add(CCommandInfo(40000, t[1].Caption, "NewKey", 0, true)));
    EXPECT_EQ(t.size(), 40u);

    // A known id replaces its row instead, here with a new caption, key, group and tool bar flag.
    EXPECT_TRUE(t.Add(CCommandInfo(57601, "[a]-[b]", "Opener", 3, false)));
    EXPECT_EQ(t.size(), 40u);
    EXPECT_EQ(t[0].Key, "Opener"); // in place
    EXPECT_EQ(t[0].Group, 3);
    EXPECT_FALSE(t[0].ToolBarEnabled);

    EXPECT_TRUE(t.Add(CCommandInfo(40000, "[c]-[d]", "Extra", 5, true)));
    // With id, key and caption all unused, the row goes to the end, behind rows 0 to 39.
    EXPECT_EQ(t[40].Id, 40000);
}

TEST(CommandInfo, GroupNamesAndMissingStrings)
{
    const char* names[] = {"File", "Edit", "View", "Sound", "Tool", "Help"};
    for (int g = 0; g < 6; ++g)
        EXPECT_STREQ(CCommandInfo::GetGroupName(g), names[g]);
    // Numbers outside 0 to 5 give null, so a caller must check before using the name as text.
    EXPECT_EQ(CCommandInfo::GetGroupName(6), nullptr);
    EXPECT_EQ(CCommandInfo::GetGroupName(-1), nullptr);
    // An id without a string leaves its brackets empty; the other half still appears.
    EXPECT_EQ(CCommandInfo::FormatCaption(9999, 57601), "[]-[開く]");
}

TEST(CommandInfo, CaptionsComeFromTheProgramsOwnStrings)
{
    static const platform::StringTableEntry language[] = {{146, "File"}, {57601, "Open"}};
    CCommandInfo::FormatCaption(146, 57601); // own strings registered
    // These entries reuse both ids; if captions followed them, the result would be
    // "[File]-[Open]".
    platform::SetLanguageStringTable(language);
    EXPECT_EQ(CCommandInfo::FormatCaption(146, 57601), "[ファイル]-[開く]");
    // The language table is global, so it is emptied again for the tests that follow.
    platform::SetLanguageStringTable({});
}
