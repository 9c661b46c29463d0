// The graphs' context menus on the real main window: their items, greyed and
// checked, per graph, and what the items do.
#include "ListenerFixture.h"

#include "Options/OptionDlg.h"
#include "ui/WindowUtility/ClipboardText.h"

#include <cmath>

namespace {

using namespace listeners_test;
using V = std::vector<std::string>;
using ContextMenus = ListenerFixture;

// Builds the menu afresh on each call, so greying, check marks and captions show the state at that
// moment; after a command, call it again rather than keep an old menu. The type goes in beside the
// listener because the two frequency graphs share one listener and still get different menus.
CMenu MenuOf(OperationListenerBase& listener, std::uint32_t type)
{
    CMenu menu;
    listener.BuildContextMenu(menu, type);
    return menu;
}

// Compares whole menus as lists of command ids, so a moved, added or lost item fails as well as a
// wrongly greyed one. In these strings a trailing g stands for greyed, c for checked, and a lone
// dash for a separator.
TEST_F(ContextMenus, EachGraphComposesItsItemsInOrder)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        // Has to follow the opening of the file: the file's tab stays current, but with the drawn
        // data gone item 35000 has no range to offer.
        dlg.GetGraph().ClearGraphs(Graph::kAllGraphs);
        // These five entries close every graph's menu, so they are written once and appended; the
        // second frequency graph's nine entries, for example, become fourteen.
        const V tail{"-", "35003", "35004", "-", "35006"};
        struct Case {
            std::uint32_t type;
            V items; // before the common tail
        } cases[] = {
            // Nothing drawn yet: the auto ranges are greyed.
            {Graph::kTimeGraph, {"35000g", "35007", "35001", "35002", "-", "35005", "35008"}},
            {Graph::kTimeGraph2, {"35000g", "35007", "35001", "35002g", "-", "35005", "35008"}},
            {Graph::kFrequencyGraph,
             {"35000g", "35009", "35001", "35002", "-", "35005", "35008", "35010", "-", "35012g", "35011", "35015",
              "35016"}},
            {Graph::kFrequencyGraph2, {"35002", "-", "35005", "35008", "-", "35012g", "35011", "35015", "35016"}},
            {Graph::kSonograph, {"35000g", "35013", "35001", "35014", "35002g", "-", "35005"}},
        };
        for (const Case& c : cases) {
            CMenu menu = MenuOf(ListenerOf(dlg, c.type), c.type);
            V expected = c.items;
            expected.insert(expected.end(), tail.begin(), tail.end());
            EXPECT_EQ(Describe(menu), expected) << "graph " << c.type;
            const auto& items = menu.GetItems();
            // The second frequency graph's menu starts with 35002, so there is no auto range to be
            // the default there. The comparison then reads false against false and passes; where
            // 35000 does come first, it must be the default item.
            const bool autoFirst = !items.empty() && items[0].id == 35000;
            EXPECT_EQ(autoFirst && items[0].isDefault, autoFirst) << "graph " << c.type;
        }
    });
}

// Captions carry numbers from three sources: the data on show, the options, and the range of the
// other graph that the item would copy. A caption loses its bracketed value when there is nothing
// to show.
TEST_F(ContextMenus, CaptionsCarryTheValuesInForce)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        double lo = 0, hi = 0;
        // An ASSERT leaves only the lambda, which is enough here because all the work that needs
        // the range is inside it.
        ASSERT_TRUE(dlg.GetAutoValueRange(Graph::kFrequencyGraph, lo, hi));
        // The spectrum's range depends on the analysis, so the expected text is made from the
        // range the window reports, at three significant digits.
        const std::wstring frequencyRange = platform::ui::FormatCW("(%.3g, %.3g)", lo, hi);
        // Only the second time graph is emptied, so the same item can be seen with its value (0.5)
        // on the first graph and without one on the second.
        g.ClearGraphs(Graph::kTimeGraph2);
        struct Case {
            std::uint32_t type;
            UINT id;
            std::wstring caption;
        } cases[] = {
            {Graph::kTimeGraph, 35000, L"オートレンジ(縦軸)(0.5)(&A)"}, // the file's half-scale sine
            {Graph::kTimeGraph, 35001, L"表示範囲をオプション設定に合わせる(縦軸)(1)(&E)"},
            {Graph::kTimeGraph2, 35000, L"オートレンジ(縦軸)(&A)"}, // nothing drawn: no value
            {Graph::kFrequencyGraph, 35000, L"オートレンジ(縦軸)" + frequencyRange + L"(&A)"},
            {Graph::kFrequencyGraph, 35001, L"表示範囲をオプション設定に合わせる(縦軸)(1e-05, 0.1)(&E)"},
            {Graph::kFrequencyGraph, 35009, L"表示範囲をソノグラフに合わせる(縦軸)(0.0001, 0.1)(&Y)"},
            {Graph::kSonograph, 35000, L"オートレンジ(色)(&A)"},
            {Graph::kSonograph, 35001, L"表示範囲をオプション設定に合わせる(色)(0.0001, 0.1)(&E)"},
            {Graph::kSonograph, 35013, L"表示範囲を周波数グラフに合わせる(色)(1e-05, 0.1)(&Y)"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Caption(MenuOf(ListenerOf(dlg, c.type), c.type), c.id), c.caption)
                << "graph " << c.type << ", item " << c.id;

        // Only the text up to the arrow is compared exactly. What follows the arrow is left open
        // but for the check on percent signs below.
        const std::wstring buffer = Caption(MenuOf(ListenerOf(dlg, Graph::kSonograph), Graph::kSonograph), 35014);
        const std::wstring settings = L"バッファサイズ調節(" + std::to_wstring(g.sonographSettings.Width) + L", " +
                                      std::to_wstring(g.sonographSettings.Height) + L")→(";
        // With a start position of 0, rfind can match only at the very beginning: it gives 0 when
        // the caption starts with the settings and npos otherwise.
        EXPECT_EQ(buffer.rfind(settings, 0), 0u) << std::string(buffer.begin(), buffer.end());
        // A percent sign left in the caption would mean that a format placeholder was never filled
        // in.
        EXPECT_EQ(buffer.find(L'%'), std::wstring::npos);
        // The sonograph's items enable only with a frequency graph showing data.
        EXPECT_EQ(Describe(MenuOf(ListenerOf(dlg, Graph::kSonograph), Graph::kSonograph))[0], "35000");
    });
}

TEST_F(ContextMenus, OnTheLiveTabAutoRangeIsOfferedWithoutValueExceptOnTheSonograph)
{
    Run([&](CTonvistaDlg& dlg) {
        Graph& g = dlg.GetGraph();
        // No file is opened in this test, so the frequency graph gets two values by hand; without
        // data its auto range would have nothing to fit.
        GiveSeries(*g.frequencyGraph, {0.001, 0.5});
        // Tab 0 is the live one. Every expectation below depends on it, hence the ASSERT.
        ASSERT_EQ(dlg.GetTabPart().GetCurSel(), 0);
        struct Case {
            std::uint32_t type;
            std::string first;
            std::wstring caption;
        } cases[] = {
            {Graph::kTimeGraph, "35000", L"オートレンジ(縦軸)(&A)"},
            {Graph::kFrequencyGraph, "35000", L"オートレンジ(縦軸)(&A)"},
            {Graph::kSonograph, "35000g", L"オートレンジ(色)(&A)"},
        };
        for (const Case& c : cases) {
            CMenu menu = MenuOf(ListenerOf(dlg, c.type), c.type);
            EXPECT_EQ(Describe(menu)[0], c.first) << c.type;
            EXPECT_EQ(Caption(menu, 35000), c.caption) << c.type;
        }
        // Show all: greyed on the time graph here, always on the frequency graph.
        EXPECT_EQ(Describe(MenuOf(ListenerOf(dlg, Graph::kTimeGraph), Graph::kTimeGraph))[3], "35002g");
        // Index 3 is the fourth entry: 35000, then the graph's own range item, then 35001, then
        // 35002. A new item above these moves the index.
        EXPECT_EQ(Describe(MenuOf(ListenerOf(dlg, Graph::kFrequencyGraph), Graph::kFrequencyGraph))[3], "35002");
    });
}

// The steps build on each other: each command starts from the range left by the one before, so
// their order matters.
TEST_F(ContextMenus, ValueItemsSetFollowAndFitTheValueRanges)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        double frequencyLo = 0, frequencyHi = 0, sonographLo = 0, sonographHi = 0;
        // Both fitted ranges are read before any command runs, as reference values for the 35000
        // items.
        ASSERT_TRUE(dlg.GetAutoValueRange(Graph::kFrequencyGraph, frequencyLo, frequencyHi));
        ASSERT_TRUE(dlg.GetAutoValueRange(Graph::kSonograph, sonographLo, sonographHi));
        OperationListenerBase& time = ListenerOf(dlg, Graph::kTimeGraph);
        OperationListenerBase& freq = ListenerOf(dlg, Graph::kFrequencyGraph);
        OperationListenerBase& sono = ListenerOf(dlg, Graph::kSonograph);
        const POINT nowhere{0, 0};
        // The getters write true here when the limit follows the options and false when it was
        // fixed by hand or by a menu item.
        bool follows = true;

        time.OnContextMenuCommand(35000, Graph::kTimeGraph, nowhere);
        EXPECT_DOUBLE_EQ(g.GetTimeGraphMaxValue(&follows), 0.5);
        EXPECT_FALSE(follows);
        time.OnContextMenuCommand(35001, Graph::kTimeGraph, nowhere);
        EXPECT_DOUBLE_EQ(g.GetTimeGraphMaxValue(&follows), 1);
        EXPECT_TRUE(follows);
        // The maximum is already 1 after the previous command. Without lowering it to 0.5 first,
        // the full range item could do nothing and still pass.
        dlg.SetValueRange(Graph::kTimeMax, 0, 0.5);
        // Sent from the second time graph but read back through the one time graph maximum, which
        // both graphs share.
        ListenerOf(dlg, Graph::kTimeGraph2).OnContextMenuCommand(35007, Graph::kTimeGraph2, nowhere);
        EXPECT_DOUBLE_EQ(g.GetTimeGraphMaxValue(&follows), 1);
        EXPECT_FALSE(follows); // full range is fixed, not following

        freq.OnContextMenuCommand(35000, Graph::kFrequencyGraph, nowhere);
        // The spectrum's floor lies below what the axis can show.
        EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMinValue(), std::max(frequencyLo, 1e-8));
        EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMaxValue(), frequencyHi);
        // The sonograph still has the options' range of 0.0001 to 0.1 at this point, and those are
        // the values taken over.
        freq.OnContextMenuCommand(35009, Graph::kFrequencyGraph, nowhere);
        EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMinValue(), 1e-4);
        EXPECT_DOUBLE_EQ(g.GetFrequencyGraphMaxValue(), 0.1);
        // 0.002 and 0.2 differ from the sonograph's current limits, so the copy in the other
        // direction can be seen.
        dlg.SetValueRange(Graph::kFrequencyMin | Graph::kFrequencyMax, 0.002, 0.2);
        sono.OnContextMenuCommand(35013, Graph::kSonograph, nowhere);
        EXPECT_DOUBLE_EQ(g.GetSonographMinValue(&follows), 0.002);
        EXPECT_DOUBLE_EQ(g.GetSonographMaxValue(), 0.2);
        EXPECT_FALSE(follows);
        sono.OnContextMenuCommand(35001, Graph::kSonograph, nowhere);
        EXPECT_DOUBLE_EQ(g.GetSonographMinValue(&follows), 1e-4);
        EXPECT_TRUE(follows);
        sono.OnContextMenuCommand(35000, Graph::kSonograph, nowhere);
        EXPECT_DOUBLE_EQ(g.GetSonographMaxValue(&follows), sonographHi);
        EXPECT_FALSE(follows);
    });
}

TEST_F(ContextMenus, ToggleItemsAreCheckedByTheStateTheyChange)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        const POINT nowhere{0, 0};
        struct Case {
            std::uint32_t type;
            UINT id;
            // Reads the state itself rather than the menu, so both the command and the check mark
            // are held against it. In the data point mask each graph has its own bit: 1 and 2 for
            // the time graphs, 8 for the second frequency graph.
            std::function<bool()> state;
        } cases[] = {
            {Graph::kTimeGraph, 35005, [&] { return g.timeGraph->dataTip.active; }},
            {Graph::kFrequencyGraph2, 35005, [&] { return g.frequencyGraph2->dataTip.active; }},
            {Graph::kSonograph, 35005, [&] { return g.sonograph->dataTip.active; }},
            {Graph::kTimeGraph, 35008, [&] { return (g.dataPointMask & 1) != 0; }},
            {Graph::kTimeGraph2, 35008, [&] { return (g.dataPointMask & 2) != 0; }},
            {Graph::kFrequencyGraph2, 35008, [&] { return (g.dataPointMask & 8) != 0; }},
            {Graph::kFrequencyGraph, 35010, [&] { return g.IsSonographColorBackground(); }},
        };
        for (const Case& c : cases) {
            OperationListenerBase& l = ListenerOf(dlg, c.type);
            const bool before = c.state();
            // Two clicks per item: from off, the first must give on and the second off. The second
            // also puts the state back for the cases that follow.
            for (bool expected : {!before, before}) {
                l.OnContextMenuCommand(c.id, c.type, nowhere);
                EXPECT_EQ(c.state(), expected) << "graph " << c.type << ", item " << c.id;
                const UINT checked = MenuOf(l, c.type).GetMenuState(c.id) & MF_CHECKED;
                EXPECT_EQ(checked != 0, expected) << "graph " << c.type << ", item " << c.id;
            }
        }
    });
}

TEST_F(ContextMenus, SnapshotItemsSwitchBetweenKindsAndRemoveTheOneShown)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        ASSERT_FALSE(g.GetGraphData(Graph::kFrequencyGraph)->empty());
        // Both frequency graphs act on the frequency graph's snapshot.
        OperationListenerBase& freq = ListenerOf(dlg, Graph::kFrequencyGraph2);
        // Cuts out entries 5 to 8, the end being exclusive. Before them stand 35002, a separator,
        // 35005, 35008 and another separator, so a change to that part of the menu must be
        // followed here.
        const auto snapshotItems = [&] {
            V all = Describe(MenuOf(freq, Graph::kFrequencyGraph2));
            return V(all.begin() + 5, all.begin() + 9);
        };
        const POINT nowhere{0, 0};
        struct Step {
            UINT id;
            V items; // update, plain, peak hold, decaying peak
        } steps[] = {
            {35011, {"35012", "35011c", "35015", "35016"}},
            {35015, {"35012", "35011", "35015c", "35016"}}, // a peak hold replaces the plain one
            {35011, {"35012", "35011c", "35015", "35016"}}, // and the other way round
            {35011, {"35012g", "35011", "35015", "35016"}}, // the shown kind again removes it
            {35012, {"35012g", "35011", "35015", "35016"}}, // nothing to update
            {35016, {"35012", "35011", "35015", "35016c"}},
            {35012, {"35012", "35011", "35015", "35016c"}}, // updated, still decaying
            {35015, {"35012", "35011", "35015c", "35016"}},
            {35015, {"35012g", "35011", "35015", "35016"}},
        };
        // The steps form one sequence. The first 35012, for instance, is sent just after the
        // snapshot was removed and must leave all four items as they were.
        for (const Step& s : steps) {
            freq.OnContextMenuCommand(s.id, Graph::kFrequencyGraph2, nowhere);
            EXPECT_EQ(snapshotItems(), s.items) << "after " << s.id;
        }
        // Updating takes the spectrum as it is now: the block at a cursor.
        freq.OnContextMenuCommand(35011, Graph::kFrequencyGraph2, nowhere);
        // Moving to a cursor changes the spectrum on show to that of one block, while the snapshot
        // taken just before keeps the old one.
        g.SetCursorTime(0.5, Graph::kAllGraphs, 3, false, false);
        const fast_stl::fast_vector<double>& block = *g.GetGraphData(Graph::kFrequencyGraph);
        // Different sizes prove that the snapshot has not followed the cursor by itself, so the
        // equality below can only come from the update command.
        ASSERT_NE(g.GetSnapshots().Snapshot().size(), block.size());
        freq.OnContextMenuCommand(35012, Graph::kFrequencyGraph2, nowhere);
        const fast_stl::fast_vector<double>& snapshot = g.GetSnapshots().Snapshot();
        EXPECT_EQ(std::vector<double>(snapshot.begin(), snapshot.end()),
                  std::vector<double>(block.begin(), block.end()));
        // Compares addresses: the graph's second series points at the stored snapshot and holds no
        // copy, so the snapshot object must outlive its use there.
        EXPECT_EQ(g.frequencyGraph->series[1], &snapshot);
    });
}

TEST_F(ContextMenus, CommonItemsCopyAndOpenTheGraphsOptionPage)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        GiveSeries(*g.timeGraph, {0.1, -0.2, 0.3, 0.0});
        RECT plot = g.timeGraph->GetPlotRect(false);
        ASSERT_FALSE(IsRectEmpty(plot));
        // The middle of the plot in client coordinates. The command and the data tip both take a
        // screen point, hence the conversion that follows.
        POINT screen{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2};
        g.timeGraph->ClientToScreen(&screen);

        // A known text goes in first, so that a copy that does nothing cannot pass on what an
        // earlier run left in the clipboard.
        WindowUtility::SetClipboardText(L"before");
        ListenerOf(dlg, Graph::kTimeGraph).OnContextMenuCommand(35004, Graph::kTimeGraph, screen);
        const std::wstring tip = g.timeGraph->GetDataTipTextAt(screen);
        // Without this check an empty tip and an empty clipboard would count as equal.
        EXPECT_FALSE(tip.empty());
        EXPECT_EQ(WindowUtility::GetClipboardText(), tip);

        // Looks up the number of the page whose position is the active one. The result is -1 when
        // no page matches, which equals none of the expected numbers.
        const auto page = [&] {
            Dialog::COptionDlg* options = dlg.GetOptionDlg();
            for (const auto& [number, position] : options->GetPageNumbers())
                if (position == options->GetActivePosition())
                    return number;
            return -1;
        };
        // The first entry opens the dialog; the later ones find it open and must switch its page.
        // The time graph comes last so that the page also has to go back, from 6 to 4.
        const std::pair<std::uint32_t, int> pages[] = {
            {Graph::kTimeGraph2, 4}, {Graph::kFrequencyGraph2, 5}, {Graph::kSonograph, 6}, {Graph::kTimeGraph, 4}};
        for (const auto& [type, number] : pages) {
            ListenerOf(dlg, type).OnContextMenuCommand(35006, type, POINT{0, 0});
            EXPECT_TRUE(dlg.IsOptionDlgShown()) << type;
            EXPECT_EQ(page(), number) << type;
        }
    });
}

} // namespace
