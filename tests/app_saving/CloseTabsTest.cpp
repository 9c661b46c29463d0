// Closing data tabs: all or nothing, the selection afterwards, and closing
// every data tab at once after the save question.
#include "SavingFixture.h"

namespace saving_test {
namespace {

// Lists the names of the data tabs only. The loop starts at 2 because tab 1 belongs to the
// recording target, and the item at index i sits on tab i + 1.
std::vector<std::wstring> Names(CTonvistaDlg& dlg)
{
    std::vector<std::wstring> names;
    for (int i = 2; i < dlg.GetTabPart().GetTabCount(); ++i)
        names.push_back(dlg.GetTabPart().GetTabName(i));
    return names;
}

using CloseTabs = SavingFixture;

// All three files are marked modified, so a close that got as far as the save question would leave
// a message. The empty message list at the end shows that the tab numbers are checked before
// anything is asked.
TEST_F(CloseTabs, OneInvalidTabClosesNothingAndAsksNothing)
{
    // With three files open the valid data tabs are 2 to 4. Each request mixes at least one of
    // them with a tab that cannot close: 5 is past the end, 1 is the recording target and 0 comes
    // before it.
    const std::vector<std::vector<int>> requests = {{2, 5}, {1, 2}, {0, 3}, {2, 3, 4, 5}};
    Run([&](CTonvistaDlg& dlg) {
        OpenItems(dlg, {"a", "b", "c"}, {true, true, true});
        for (const std::vector<int>& tabs : requests) {
            dlg.CloseDataTabs(tabs);
            EXPECT_EQ(Names(dlg), (std::vector<std::wstring>{L"a", L"b", L"c"})) << ::testing::PrintToString(tabs);
            // The recording target and the three files.
            EXPECT_EQ(dlg.GetRecordings().GetCount(), 4u);
        }
        // The call for a single tab must refuse the recording target too.
        dlg.CloseDataTab(1);
        EXPECT_EQ(dlg.GetTabPart().GetTabCount(), 5);
    });
    EXPECT_TRUE(messages.empty());
}

// The numbers in selected and closed are tabs before the close; expectedSelection counts the tabs
// after the remaining ones have moved down.
struct SelectionCase {
    int selected;
    std::vector<int> closed;
    int expectedSelection;
    std::vector<std::wstring> remaining;
};

class SelectionAfterClosing : public SavingFixture, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionAfterClosing, MovesToTheTabTakingItsPlaceOrTheLast)
{
    const SelectionCase& c = GetParam();
    Run([&](CTonvistaDlg& dlg) {
        OpenItems(dlg, {"a", "b", "c"});
        dlg.GetTabPart().SetCurSel(c.selected, false);
        dlg.CloseDataTabs(c.closed);
        EXPECT_EQ(Names(dlg), c.remaining);
        EXPECT_EQ(dlg.GetTabPart().GetCurSel(), c.expectedSelection);
        // The shown item is the selected tab's.
        if (c.expectedSelection >= 1) {
            // Tab 0 has no item, and subtracting 1 from it would wrap to a huge index, hence the
            // condition.
            EXPECT_EQ(dlg.GetRecordings().GetCurrentIndex(), static_cast<std::size_t>(c.expectedSelection - 1));
        }
        EXPECT_EQ(dlg.GetRecordings().GetCount(), c.remaining.size() + 1);
    });
    EXPECT_TRUE(messages.empty());
}

// Closing selected tab 3 of a, b, c moves c from 4 to 3, so 3 stays selected. Closing tab 4 leaves
// nothing in its place, so the last tab, 3, is taken. With no data tab left the selection falls to
// tab 1.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionAfterClosing,
                         ::testing::Values(SelectionCase{4, {4}, 3, {L"a", L"b"}},
                                           SelectionCase{3, {3}, 3, {L"a", L"c"}}, SelectionCase{2, {3, 4}, 2, {L"a"}},
                                           SelectionCase{3, {2, 3}, 2, {L"c"}}, SelectionCase{4, {2, 3, 4}, 1, {}}));

TEST_F(CloseTabs, CancelInTheQuestionKeepsTheTabs)
{
    answers = {IDCANCEL};
    Run([&](CTonvistaDlg& dlg) {
        OpenItems(dlg, {"a", "b"}, {false, true});
        dlg.CloseDataTabs({2, 3});
        EXPECT_EQ(Names(dlg), (std::vector<std::wstring>{L"a", L"b"}));
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Text(167) + L"\n\nb\n"); // two tabs: the list form, naming the modified one
}

TEST_F(CloseTabs, CloseAllAsksThenLeavesOnlyTheRecordingTarget)
{
    // The first call to close all uses up the Cancel and the second the No, which closes without
    // saving.
    answers = {IDCANCEL, IDNO};
    Run([&](CTonvistaDlg& dlg) {
        // This marks the recording as modified, so the question would name it if it were counted.
        FillRecordingTarget(dlg);
        OpenItems(dlg, {"a", "b"}, {true, false});
        dlg.GetTabPart().SetCurSel(3, false);
        EXPECT_FALSE(dlg.CloseAllDataTabs());
        EXPECT_EQ(Names(dlg).size(), 2u);
        EXPECT_TRUE(dlg.CloseAllDataTabs());
        EXPECT_TRUE(Names(dlg).empty());
        EXPECT_EQ(dlg.GetTabPart().GetTabCount(), 2);
        EXPECT_EQ(ItemTexts(dlg.GetTabPart()).size(), 2u);
        // Closing all ends on tab 0, unlike CloseDataTabs, which goes to tab 1 when no data tab is
        // left.
        EXPECT_EQ(dlg.GetTabPart().GetCurSel(), 0);
        EXPECT_EQ(dlg.GetRecordings().GetCount(), 1u);
        EXPECT_EQ(dlg.GetRecordings().GetCurrentIndex(), 0u);
        EXPECT_TRUE(dlg.GetRecordings().GetAt(0)->HasData()); // the recording stays
    });
    // The recording target is not in question when closing all files.
    ASSERT_EQ(messages.size(), 2u);
    // Only a is modified, yet the list form is used because two tabs are closing.
    EXPECT_EQ(messages[0], Text(167) + L"\n\na\n");
}

} // namespace
} // namespace saving_test
