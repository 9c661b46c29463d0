/*
 * Drives the option window through its fixture and checks the page tree, the row of buttons and
 * the flow of settings between pages, owner and file. A test sets the settings first, opens the
 * window, edits controls on pages, then presses buttons or calls the dialog directly. Edits stay
 * in the pages until an apply hands them to the owner, which records the settings before and
 * after. The two tree helpers read the tree by its texts, so the tests name rows as a person sees
 * them.
 */
#include "OptionFixture.h"

#include "common/DSP/WaveFormat.h"
#include "platform/ui/TreeView.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

using namespace options_test;

namespace {

// Control ids of the window's own buttons; ids of page controls are written out where they are
// used.
constexpr UINT kApply = 1079, kRevert = 1080, kQuickSave = 1389, kQuickLoad = 1390, kUndoApply = 1391;

// The tree as "text" lines, children indented.
std::vector<std::wstring> TreeLines(CTreeCtrl& tree)
{
    std::vector<std::wstring> lines;
    // Two nested loops are enough for a tree of pages and groups; rows below a group's children
    // would not be listed.
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
        lines.push_back(tree.GetItemText(i));
        for (HTREEITEM c = tree.GetChildItem(i); c; c = tree.GetNextSiblingItem(c))
            lines.push_back(L"  " + tree.GetItemText(c));
    }
    return lines;
}

// Returns the first row with exactly this text, a group before its children, or null when no row
// has it.
HTREEITEM FindItem(CTreeCtrl& tree, const std::wstring& text)
{
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
        if (tree.GetItemText(i) == text)
            return i;
        for (HTREEITEM c = tree.GetChildItem(i); c; c = tree.GetNextSiblingItem(c))
            if (tree.GetItemText(c) == text)
                return c;
    }
    return nullptr;
}

// A change as the settings bar makes it.
struct SetWindowFunction : Dialog::COptionDlg::IModifySystemProfile {
    int value;
    explicit SetWindowFunction(int v) : value(v) {}
    // Changes a single field, so a test can tell this change from edits that were already pending
    // in the pages.
    void Modify(CSystemProfile& p) override { p.Analysis.WindowFunction = value; }
};

} // namespace

TEST_F(OptionFixture, TreeListsThePagesAndTheHiddenOnesOnlyWhenOnAtCreation)
{
    // The window is opened anew for each value, because the list of pages is fixed when it is
    // created.
    for (bool hidden : {false, true}) {
        settings.System.EnableHiddenProfile = hidden;
        auto& dlg = Open();
        auto* tree = static_cast<CTreeCtrl*>(dlg.GetDlgItem(1380));
        std::vector<std::wstring> expected = {L"キャプチャー",   L"録音",         L"解析",           L"表示の高速化",
                                              L"グラフ",         L"  時間グラフ", L"  周波数グラフ", L"  ソノグラフ",
                                              L"レベルメーター", L"カスタマイズ", L"  マウス",       L"  ツールバー",
                                              L"  キーボード"};
        // The expected rows depend on the flag: the group and its three pages come last, after the
        // children of カスタマイズ.
        if (hidden)
            for (const wchar_t* t : {L"拡張", L"  拡張設定", L"  拡張設定2", L"  拡張設定3"})
                expected.push_back(t);
        EXPECT_EQ(TreeLines(*tree), expected) << hidden;
        EXPECT_EQ(dlg.GetPageCaption(5), L"周波数グラフ");
        // A page number that was not built gives an empty caption instead of failing.
        EXPECT_EQ(dlg.GetPageCaption(12), hidden ? L"拡張設定2" : L"");
        dlg.SelectPage(12);
        // Page numbers and positions differ, so the number is looked up. Without the hidden pages,
        // selecting 12 changes nothing and the first page, position 0, stays; at(12) is then not
        // evaluated.
        EXPECT_EQ(dlg.GetActivePosition(), hidden ? dlg.GetPageNumbers().at(12) : 0) << hidden;
    }
    // Switched on after creation: the sheet keeps what it was built with.
    settings.System.EnableHiddenProfile = false;
    auto& dlg = Open();
    // The flag is turned on after Open, so page 11 must still be missing from this window.
    settings.System.EnableHiddenProfile = true;
    EXPECT_EQ(dlg.GetPageByNumber(11), nullptr);
}

TEST_F(OptionFixture, GroupItemsHideThePageAreaAndPageItemsShowTheirPage)
{
    auto& dlg = Open();
    // A child counts as visible only when the windows above it are shown, so both are shown before
    // visibility is checked.
    owner.window.ShowWindow(true);
    dlg.ShowWindow(true);
    auto* tree = static_cast<CTreeCtrl*>(dlg.GetDlgItem(1380));
    CPropertySheet& sheet = dlg.GetPropertySheet();
    ASSERT_TRUE(tree->SelectItem(FindItem(*tree, L"グラフ")));
    EXPECT_FALSE(sheet.IsWindowVisible());
    ASSERT_TRUE(tree->SelectItem(FindItem(*tree, L"ソノグラフ")));
    EXPECT_TRUE(sheet.IsWindowVisible());
    // Choosing a child after its group must bring the page area back and also make that child's
    // page the active one.
    EXPECT_EQ(dlg.GetActivePosition(), dlg.GetPageNumbers().at(6));
    // SelectPage moves the tree's selection too.
    dlg.SelectPage(8);
    EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), L"マウス");
}

// The groups have expand buttons: a click on one collapses its group and
// selects nothing, a second click opens it again.
TEST_F(OptionFixture, GroupsCollapseAndExpandByTheirButtons)
{
    auto& dlg = Open();
    owner.window.ShowWindow(true);
    dlg.ShowWindow(true);
    // マウス lies under カスタマイズ, so collapsing グラフ does not hide the selected row and the selection
    // has no reason to move.
    dlg.SelectPage(8);
    auto* tree = static_cast<QTreeWidget*>(dlg.GetDlgItem(1380)->GetWidget());
    EXPECT_TRUE(dlg.GetDlgItem(1380)->GetStyle() & TVS_HASBUTTONS);
    // Index 4 counts top-level rows from zero; the text check below catches a changed order.
    QTreeWidgetItem* group = tree->topLevelItem(4);
    ASSERT_EQ(group->text(0), QString::fromStdWString(L"グラフ"));
    const QRect row = tree->visualItemRect(group);
    ASSERT_GT(row.left(), 0) << "no room for the expand button";
    // The item's rectangle starts right of its indentation, where the expand button is drawn; half
    // an indentation back from its left edge hits the button.
    const QPoint button(row.left() - tree->indentation() / 2, row.center().y());
    const auto click = [&] {
        // A release reports no buttons held, since Qt gives the state after the event.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(button), tree->viewport()->mapToGlobal(QPointF(button)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &e);
        }
    };
    ASSERT_TRUE(group->isExpanded());
    click();
    EXPECT_FALSE(group->isExpanded());
    // Selecting a group hides the page area, so a visible area shows that the click did not select
    // グラフ.
    EXPECT_TRUE(dlg.GetPropertySheet().IsWindowVisible()) << "the button selects no group";
    EXPECT_EQ(dlg.GetActivePosition(), dlg.GetPageNumbers().at(8));
    click();
    EXPECT_TRUE(group->isExpanded());
}

// Typing the first letter of a row selects the next row it begins, and the
// page follows, as with the arrow keys.
TEST_F(OptionFixture, ATypedLetterSelectsARowAndItsPage)
{
    auto& dlg = Open();
    owner.window.ShowWindow(true);
    dlg.ShowWindow(true);
    dlg.SelectPage(1);
    auto* tree = static_cast<QTreeWidget*>(dlg.GetDlgItem(1380)->GetWidget());
    // The key code is 0, so the letter travels only in the event's text, and マ begins just one
    // row, マウス.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromStdWString(L"マ"));
    QApplication::sendEvent(tree, &press);
    const QList<QTreeWidgetItem*> rows = tree->selectedItems();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front()->text(0).toStdWString(), L"マウス");
    EXPECT_TRUE(dlg.GetPropertySheet().IsWindowVisible());
    EXPECT_EQ(dlg.GetActivePosition(), dlg.GetPageNumbers().at(8));
}

TEST_F(OptionFixture, ApplyGoesThroughOnePathAndOnlyWhenSomethingChanged)
{
    auto& dlg = Open();
    EXPECT_FALSE(Enabled(dlg, kApply));
    EXPECT_FALSE(Enabled(dlg, kQuickSave));
    EXPECT_FALSE(Enabled(dlg, kQuickLoad));
    EXPECT_FALSE(Enabled(dlg, kUndoApply));

    // Nothing changed: slot 1 is written, nobody is told, nothing is saved.
    Click(dlg, kApply);
    EXPECT_TRUE(owner.applied.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ini)));
    EXPECT_FALSE(Enabled(dlg, kUndoApply));

    auto& record = Page(1);
    Click(record, 1052); // limit the recording time
    EXPECT_TRUE(Enabled(dlg, kApply));
    EXPECT_TRUE(Enabled(dlg, kRevert));
    // Ticking the box changes the page alone; the settings follow at the apply.
    EXPECT_FALSE(settings.Record.LimitTime);
    Click(dlg, kApply);
    ASSERT_EQ(owner.applied.size(), 1u);
    EXPECT_FALSE(owner.applied[0].before.Record.LimitTime);
    EXPECT_TRUE(owner.applied[0].after.Record.LimitTime);
    EXPECT_TRUE(settings.Record.LimitTime);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(ini)));
    EXPECT_FALSE(Enabled(dlg, kApply));
    EXPECT_TRUE(Enabled(dlg, kQuickSave));
    EXPECT_TRUE(Enabled(dlg, kUndoApply));

    // Back to the state before Apply: only the pages change.
    Click(dlg, kUndoApply);
    // The page goes back to unticked while the applied settings stay ticked. That difference turns
    // the apply button on again, and reverting then ticks the box from the settings.
    EXPECT_EQ(record.SendDlgItemMessage(1052, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_TRUE(settings.Record.LimitTime);
    EXPECT_TRUE(Enabled(dlg, kApply));
    Click(dlg, kRevert);
    EXPECT_EQ(record.SendDlgItemMessage(1052, BM_GETCHECK), BST_CHECKED);
    EXPECT_FALSE(Enabled(dlg, kApply));

    Click(dlg, kQuickSave);
    // Saving makes the quick slot equal to the settings, so there is nothing left to save or load
    // and both buttons grey.
    EXPECT_FALSE(Enabled(dlg, kQuickSave));
    EXPECT_FALSE(Enabled(dlg, kQuickLoad));
}

// Two boxes and three numbers are edited together, so a revert that stops after the first value
// fails here.
TEST_F(OptionFixture, RevertPutsBackEveryValueOfAPageNotOnlyTheFirst)
{
    auto& dlg = Open();
    auto& record = Page(1);
    Click(record, 1052);
    Click(record, 1057);
    Type(record, 1053, L"77");
    Type(record, 1058, L"0.5");
    Type(record, 1060, L"3");
    Click(dlg, kRevert);
    EXPECT_EQ(record.SendDlgItemMessage(1052, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(record.SendDlgItemMessage(1057, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(Text(record, 1053), L"10");
    EXPECT_EQ(Text(record, 1058), L"0");
    EXPECT_EQ(Text(record, 1060), L"0");
    EXPECT_FALSE(Enabled(dlg, kApply));
}

TEST_F(OptionFixture, AChangeFromAnotherWindowAppliesAloneAndKeepsThePendingEdits)
{
    auto& dlg = Open();
    auto& analysis = Page(2);
    // The settings hold 2 for this choice, so 0 is an edit that has not been applied.
    Choose(analysis, 1075, 0); // pending: the left channel only
    SetWindowFunction change(4);
    dlg.ApplyModification(&change);
    // A null modification is ignored: the owner still has one apply recorded.
    dlg.ApplyModification(nullptr);
    ASSERT_EQ(owner.applied.size(), 1u);
    EXPECT_EQ(settings.Analysis.WindowFunction, 4);
    // The pending 0 must not slip into the settings along with the window function; they keep 2
    // while the page keeps 0.
    EXPECT_EQ(settings.Analysis.StereoOperation, 2);
    EXPECT_EQ(analysis.SendDlgItemMessage(1074, CB_GETCURSEL), 4);
    EXPECT_EQ(analysis.SendDlgItemMessage(1075, CB_GETCURSEL), 0);
    EXPECT_TRUE(Enabled(dlg, kApply));
}

TEST_F(OptionFixture, FilesSaveTheAppliedSettingsAndLoadIntoEveryPageWithoutApplying)
{
    settings.LevelMeter.MinValue = 0.0001;
    auto& dlg = Open();
    const std::string file = dir.filePath("saved.ini").toStdString();
    ASSERT_TRUE(dlg.SaveToFile(file));

    // The settings and pages move to 0.01, away from the 0.0001 in the file, so the load has a
    // visible effect.
    settings.LevelMeter.MinValue = 0.01;
    dlg.PushSettingsToPages(settings, false);
    // The level-meter page was never shown; loading makes it and gives it the file's value.
    EXPECT_FALSE(dlg.GetPageByNumber(7)->IsInitialized());
    dlg.LoadFromFile(file);
    EXPECT_TRUE(dlg.GetPageByNumber(7)->IsInitialized());
    EXPECT_DOUBLE_EQ(settings.LevelMeter.MinValue, 0.01);
    EXPECT_TRUE(owner.applied.empty());
    // The loaded 0.0001 is in the pages while the settings keep 0.01, which is why the apply
    // button is on.
    EXPECT_DOUBLE_EQ(dlg.CollectPageSettings().LevelMeter.MinValue, 0.0001);
    EXPECT_TRUE(Enabled(dlg, kApply));
}

TEST_F(OptionFixture, CloseAsksTheOwnerToHideTheSheet)
{
    auto& dlg = Open();
    // Set by hand, since the window was not shown here; only the close command can turn it false.
    owner.shown = true;
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    EXPECT_FALSE(owner.shown);
}

TEST_F(OptionFixture, AnalysisFiguresFollowTheCapturePageOrTheRecordingShown)
{
    // Must be set before Open, because the capture page reports its format as the window opens.
    settings.Capture.Format = DSP::MakeWaveFormat(2, 44100, 16);
    auto& dlg = Open(); // the capture page, shown first, tells its format
    // With 1 as the second argument the broadcast format is not used: the figures stay at the
    // capture page's 44100, not 48000.
    dlg.BroadcastWaveFormat(DSP::MakeWaveFormat(2, 48000, 16), 1);
    auto& analysis = Page(2);
    EXPECT_EQ(Text(analysis, 1379), L"44100 (Hz)");
    // With 2 the broadcast format itself is shown, and it holds until a broadcast with 1.
    dlg.BroadcastWaveFormat(DSP::MakeWaveFormat(1, 8000, 8), 2);
    EXPECT_EQ(Text(analysis, 1379), L"8000 (Hz)");
    auto& capture = Page(0);
    Choose(capture, 1023, 8); // 48000 on the capture page while a recording is shown
    EXPECT_EQ(Text(analysis, 1379), L"8000 (Hz)");
    dlg.BroadcastWaveFormat(DSP::MakeWaveFormat(2, 44100, 16), 1);
    // The capture page's choice made in the meantime was remembered: 48000 appears, not the 44100
    // just broadcast.
    EXPECT_EQ(Text(analysis, 1379), L"48000 (Hz)");
}
