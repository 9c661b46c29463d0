// The main window's data tabs and the files it opens into them, on the real
// window made from the program's resources.
#include "MainWindowFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mainwin_test;
using DataTabs = MainWindowFixture;

// The items are inserted after the control was shown and its events handled, so the bar has
// already been laid out with nothing in it. The test then asks for the second item's rectangle and
// compares it with the height of the real QTabBar, which has to have grown to hold the tabs.
TEST(TabControl, TabsAddedAfterItWasSizedAreShown)
{
    platform::ui::EnsureApplication();
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 400, 300}));
    CTabCtrl control;
    ASSERT_TRUE(control.Create(WS_VISIBLE, RECT{10, 10, 390, 290}, &parent, 5));
    parent.ShowWindow(true);
    // Handling the pending events here lets the empty control get its first layout. Without it the
    // inserts could come before that layout, and the case in the test's name would not be
    // exercised.
    platform::ui::PumpEvents();
    control.InsertItem(0, L"one");
    control.InsertItem(1, L"two");
    RECT r{};
    // Item rectangles are zero-based by index, so 1 asks for "two".
    ASSERT_TRUE(control.SendMessage(TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    auto* bar = control.GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // A rectangle of no height would make the comparison with the bar below pass without proving
    // anything.
    EXPECT_GT(r.bottom, r.top);
    EXPECT_GE(bar->height(), r.bottom); // not cut off by a bar sized while it was empty
    EXPECT_EQ(control.HitTest(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), 1);
    // The control is 280 high, so y = 250 is still inside it but far below the row of tabs, where
    // no item may be reported.
    EXPECT_EQ(control.HitTest(POINT{5, 250}), -1);
    parent.DestroyWindow();
}

// Ties the two lists together: the live tab has no recording behind it, so tab n stands for
// recording n - 1. Four tabs therefore mean three recordings, and tab 3 goes with current index 2.
TEST_F(DataTabs, OpenedFilesGetTabsNamedByTheirFilesAndEntriesMatchItems)
{
    // One name has a space and the other an upper-case extension; both titles must come out as the
    // bare file name.
    const std::string a = Wav("first take.wav"), b = Wav("b.WAV");
    Run([&](CTonvistaDlg& dlg) {
        Tab& tab = dlg.GetTabPart();
        EXPECT_EQ(ItemTexts(tab), (std::vector<std::wstring>{L"リアルタイム", L"録音データ"}));
        EXPECT_EQ(tab.GetCurSel(), 0);

        // The list holds one path per line. The empty line between the two paths must be skipped,
        // with neither a tab nor a message for it.
        dlg.OpenPathList(a + "\n\n" + b + "\n");
        EXPECT_EQ(ItemTexts(tab), (std::vector<std::wstring>{L"リアルタイム", L"録音データ", L"first take", L"b"}));
        EXPECT_EQ(dlg.GetRecordings().GetCount(), 3u);
        EXPECT_EQ(tab.GetCurSel(), 3); // the last file opened
        EXPECT_EQ(dlg.GetRecordings().GetCurrentIndex(), 2u);
        // Wav writes 400 frames of two 16-bit channels, 4 bytes a frame, so 1600 bytes. Index 1 is
        // the first opened file, since index 0 belongs to the recording tab.
        EXPECT_EQ(dlg.GetRecordings().GetAt(1)->GetDataSize(), 400u * 4);

        // The same path again adds nothing and selects its tab.
        dlg.OpenPathList(a + "\n");
        EXPECT_EQ(tab.GetTabCount(), 4);
        EXPECT_EQ(dlg.GetRecordings().GetCount(), 3u);
        // The first file sits at tab 2, after the two fixed tabs, although tab 3 was selected
        // before the call.
        EXPECT_EQ(tab.GetCurSel(), 2);
        EXPECT_TRUE(messages.empty());
    });
}

// The good file stands between two bad ones, so a failure must neither stop the rest of the list
// nor raise a box of its own: both failures are gathered and reported once.
TEST_F(DataTabs, FilesThatCannotBeReadAreListedInOneMessageAndGetNoTab)
{
    const std::string good = Wav("good.wav");
    const std::string missing = Folder().string() + "/missing.wav";
    const std::string broken = Folder().string() + "/broken.wav";
    korvex_test::WriteSineWav(broken, 1, 8000, 10);
    std::filesystem::resize_file(broken, 20); // a header cut short
    Run([&](CTonvistaDlg& dlg) {
        dlg.OpenPathList(missing + "\n" + good + "\n" + broken + "\n");
        EXPECT_EQ(ItemTexts(dlg.GetTabPart()), (std::vector<std::wstring>{L"リアルタイム", L"録音データ", L"good"}));
        // The recording tab's own entry and the good file; the failed files leave no empty
        // recording behind.
        EXPECT_EQ(dlg.GetRecordings().GetCount(), 2u);
    });
    ASSERT_EQ(messages.size(), 1u);
    const std::wstring text = messages[0];
    // Finding the heading at position 0 means the message starts with it. The narrowed copy is
    // just for the failure output.
    EXPECT_EQ(text.find(L"録音データの読み込みに失敗しました。\n\n"), 0u) << std::string(text.begin(), text.end());
    // The path is widened character by character, which holds as long as the temporary folder's
    // path is plain ASCII. The line break is part of the search because another path follows this
    // one.
    EXPECT_NE(text.find(std::wstring(missing.begin(), missing.end()) + L"\n"), std::wstring::npos);
    EXPECT_NE(text.find(std::wstring(broken.begin(), broken.end())), std::wstring::npos);
    EXPECT_EQ(text.find(L"good.wav"), std::wstring::npos);
}

// The tab keeps a name and a flag for each entry apart from the text in the control.
// SetUnsavedMark compares the flag first and rewrites the text from the stored name only when the
// flag differs.
TEST_F(DataTabs, UnsavedMarksChangeOnlyDataTabsAndOnlyWhenTheFlagChanges)
{
    Run([&](CTonvistaDlg& dlg) {
        Tab& tab = dlg.GetTabPart();
        // AddTab returns the new tab's index, 2 after the two fixed ones, and its second argument
        // starts the tab as unsaved.
        EXPECT_EQ(tab.AddTab(L"made", true), 2);
        EXPECT_EQ(ItemTexts(tab)[2], L"made *");
        tab.SetUnsavedMark(0, true);
        EXPECT_EQ(ItemTexts(tab)[0], L"リアルタイム");
        tab.SetUnsavedMark(1, true);
        EXPECT_EQ(ItemTexts(tab)[1], L"録音データ *");
        // Already marked: the item is left alone (a text set elsewhere stays).
        tab.GetControl()->SendMessage(TCM_DELETEITEM, 2);
        // The item is swapped directly in the control, so the entry still says "made" and marked
        // while the control shows another text. That difference reveals whether the next calls
        // write to the item.
        tab.GetControl()->InsertItem(2, L"elsewhere");
        tab.SetUnsavedMark(2, true);
        EXPECT_EQ(ItemTexts(tab)[2], L"elsewhere");
        // Here the flag does change, so the title is rebuilt from the entry's name and the foreign
        // text goes.
        tab.SetUnsavedMark(2, false);
        EXPECT_EQ(ItemTexts(tab)[2], L"made");
        tab.SetUnsavedMark(3, true); // past the end
        EXPECT_EQ(tab.GetTabCount(), 3);
    });
}

TEST_F(DataTabs, MiddleClickClosesTheTabPressedAndReleasedWithoutModifiers)
{
    // Press and release are tab indexes, and keys holds the modifier flags added to both messages.
    // A tab closes when both indexes are the same, it is an opened file's tab and no modifier is
    // held.
    struct Case {
        const char* name;
        int press, release;
        WPARAM keys;
        bool closes;
    };
    const Case cases[] = {
        {"same data tab", 2, 2, 0, true},       {"released on another tab", 2, 3, 0, false},
        {"Ctrl held", 2, 2, MK_CONTROL, false}, {"Shift held", 2, 2, MK_SHIFT, false},
        {"recording tab", 1, 1, 0, false},      {"live tab", 0, 0, 0, false},
    };
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window is run for each case, because a close would shift the tab indexes that the
        // next case relies on.
        Run([&](CTonvistaDlg& dlg) {
            Tab& tab = dlg.GetTabPart();
            dlg.OpenPathList(a + "\n" + b + "\n");
            ASSERT_EQ(tab.GetTabCount(), 4);
            CTabCtrl* control = tab.GetControl();
            // The button's own flag is set on the press and absent on the release, as Windows
            // sends them.
            control->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON | c.keys, At(Centre(tab, c.press)));
            control->SendMessage(WM_MBUTTONUP, c.keys, At(Centre(tab, c.release)));
            // The press may take the mouse capture, and it has to be given back whether or not the
            // tab was closed.
            EXPECT_EQ(CWnd::GetCapture(), nullptr);
            const std::vector<std::wstring> expected =
                c.closes ? std::vector<std::wstring>{L"リアルタイム", L"録音データ", L"b"}
                         : std::vector<std::wstring>{L"リアルタイム", L"録音データ", L"a", L"b"};
            EXPECT_EQ(ItemTexts(tab), expected);
            // One recording fewer than tabs: 3 tabs leave 2 recordings, 4 tabs leave 3.
            EXPECT_EQ(dlg.GetRecordings().GetCount(), expected.size() - 1);
        });
    }
}

// Unlike the test above, which sends window messages, this one sends Qt events to the inner
// QTabBar, so the way from the widget to the control's handling is covered too.
TEST_F(DataTabs, TheMouseOnTheTabBarReachesTheControlFirst)
{
    const std::string a = Wav("a.wav");
    Run([&](CTonvistaDlg& dlg) {
        Tab& tab = dlg.GetTabPart();
        dlg.OpenPathList(a + "\n");
        // Leaving the file's tab first makes the later selection of tab 2 a real change.
        tab.SetCurSel(0, true);
        auto* bar = tab.GetControl()->GetWidget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        const QPoint at = bar->tabRect(2).center();
        const auto send = [&](QEvent::Type type, Qt::MouseButton button) {
            // Qt reports the buttons still held after the event: the button itself on a press,
            // none on a release.
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
            QMouseEvent e(type, QPointF(at), bar->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        };
        // A left press on a tab holding data is an ordinary selection when no drag starts.
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton);
        EXPECT_EQ(tab.GetCurSel(), 2);
        // The user's selection shows that file's data.
        EXPECT_EQ(dlg.GetRecordings().GetCurrentIndex(), 1u);
        // The text follows from the file: 8000 frames × 4 bytes = 32000 bytes a second, 31.25 KB
        // shown as 31.2; 400 / 8000 = 0.050 s; 1600 bytes are 1.56 KB, shown as 1.6.
        EXPECT_EQ(dlg.GetStatusBarPart().GetWindow()->GetText(0),
                  L"2 ch / 8000 Hz / 16 bits PCM (31.2 KB/s) : 0.050 s (1.6 KB, 400 samples)");
        send(QEvent::MouseButtonPress, Qt::MiddleButton);
        send(QEvent::MouseButtonRelease, Qt::MiddleButton);
        EXPECT_EQ(tab.GetTabCount(), 2);
        EXPECT_EQ(tab.GetCurSel(), 1); // the new last tab takes the closed one's place
    });
}

// Closing has to remove the tab and its recording together and then settle one selection for both.
// The fixed tabs 0 and 1 ignore a close, and a list of tabs is closed as a whole or not at all.
TEST_F(DataTabs, ClosingTabsKeepsTabsAndRecordingsInStep)
{
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    Run([&](CTonvistaDlg& dlg) {
        Tab& tab = dlg.GetTabPart();
        dlg.OpenPathList(a + "\n" + b + "\n" + c + "\n");
        // The files a, b and c are at tabs 2, 3 and 4, so this selects b, the one closed below.
        tab.SetCurSel(3, false);
        dlg.CloseDataTab(0);
        dlg.CloseDataTab(1);
        dlg.CloseDataTabs({2, 9}); // one invalid tab: nothing closes
        EXPECT_EQ(tab.GetTabCount(), 5);
        dlg.CloseDataTab(3);
        EXPECT_EQ(ItemTexts(tab), (std::vector<std::wstring>{L"リアルタイム", L"録音データ", L"a", L"c"}));
        EXPECT_EQ(tab.GetCurSel(), 3); // c moved into b's place
        // A recording's name is its full path, so this shows that the data moved along with the
        // tab.
        EXPECT_EQ(dlg.GetRecordings().GetAt(dlg.GetRecordings().GetCurrentIndex())->name, c);
        // Both indexes count from before the call. Once tab 2 is gone the other file sits at 2, so
        // closing them must allow for that shift.
        dlg.CloseDataTabs({2, 3});
        EXPECT_EQ(tab.GetTabCount(), 2);
        EXPECT_EQ(tab.GetCurSel(), 1);
        EXPECT_EQ(dlg.GetRecordings().GetCount(), 1u);
        EXPECT_EQ(dlg.GetRecordings().GetCurrentIndex(), 0u);
    });
}

// The order given to Reorder lists the old indexes of the opened tabs in their new sequence. It
// must name each of them once and leave out the two fixed tabs; otherwise nothing changes.
TEST_F(DataTabs, ReorderRebuildsTitlesFromTheEntriesAndKeepsTheSelectedData)
{
    const std::wstring longName(300, L'n'); // longer than a 260-character buffer
    Run([&](CTonvistaDlg& dlg) {
        Tab& tab = dlg.GetTabPart();
        tab.AddTab(L"x", false);
        tab.AddTab(longName, true);
        tab.AddTab(L"z", false);
        tab.SetCurSel(3, false);
        const std::vector<std::wstring> before = ItemTexts(tab);
        // With tabs 2, 3 and 4 open, the lists are in turn too short, too long with a repeat, of
        // the right length but with 4 twice and 3 left out, and one naming the recording tab.
        for (const std::vector<int>& bad : std::vector<std::vector<int>>{{4, 3}, {4, 3, 2, 2}, {4, 4, 2}, {4, 3, 1}}) {
            EXPECT_FALSE(tab.Reorder(bad));
            EXPECT_EQ(ItemTexts(tab), before);
        }
        // Old tab 3 goes to place 2, old 4 to place 3 and old 2 to place 4, so x, long name, z
        // becomes long name, z, x.
        ASSERT_TRUE(tab.Reorder({3, 4, 2}));
        EXPECT_EQ(ItemTexts(tab),
                  (std::vector<std::wstring>{L"リアルタイム", L"録音データ", longName + L" *", L"z", L"x"}));
        EXPECT_EQ(tab.GetTabName(2), longName);
        // The long name was selected at 3 and is now at 2: the selection follows the data, not the
        // index.
        EXPECT_EQ(tab.GetCurSel(), 2);
        // The mark still follows the entry.
        tab.SetUnsavedMark(2, false);
        EXPECT_EQ(ItemTexts(tab)[2], longName);
    });
}

// Leaving a tab or ending a cursor drag copies the shown cursor into the file's record. A position
// outside the file must be limited on that way, or coming back would show a cursor where there is
// no data.
TEST_F(DataTabs, TheCursorAFileKeepsLiesWithinIt)
{
    struct Case {
        const char* name;
        std::function<void(CTonvistaDlg&)> store; // takes the shown cursor into the file's record
        bool left;                                // the file's tab is shown again afterwards
    };
    const Case cases[] = {
        {"the tab left", [](CTonvistaDlg& dlg) { dlg.GetTabPart().SetCurSel(0, true); }, true},
        {"another data tab chosen", [](CTonvistaDlg& dlg) { dlg.GetTabPart().SetCurSel(1, true); }, true},
        {"a cursor drag ended",
         [](CTonvistaDlg& dlg) {
             GraphUtility::CGraphOperation& operation = dlg.GetGraph().timeGraph->operation;
             ASSERT_NE(operation.GetListener(), nullptr);
             // Calls the graph's listener directly, as the end of a drag would, without moving the
             // mouse.
             operation.GetListener()->OnCursorEnd(0, Dialog::Graph::kTimeGraph);
         },
         false},
    };
    const std::string file = Wav("second.wav", 8000); // 1 s
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTonvistaDlg& dlg) {
            dlg.OpenWaveFiles({file});
            Dialog::Graph& graph = dlg.GetGraph();
            // However a cursor came to lie past the end, the file keeps one within it.
            graph.SetCursorTime(5, Dialog::Graph::kAllGraphs, 3, true, false);
            c.store(dlg);
            // The file is the first one opened, so its record is at index 1 and its tab at 2.
            const SoundData::CRecordDataCore& kept = *dlg.GetRecordings().GetAt(1);
            EXPECT_GE(kept.position, 0);
            EXPECT_LE(kept.position, kept.GetDurationSeconds());
            if (!c.left)
                return;
            // Choosing the tab again brings the cursor back from the record, so the limit is
            // checked on the graph as well. The drag case never left the tab and has returned by
            // now.
            dlg.GetTabPart().SetCurSel(2, true);
            ASSERT_TRUE(graph.HasCursor());
            EXPECT_LE(graph.GetCursorTime(), kept.GetDurationSeconds());
        });
    }
}

} // namespace
