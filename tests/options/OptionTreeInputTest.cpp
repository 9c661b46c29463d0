// The option window's page tree under a person's pointer and keys, on an X
// server of the test's own: whatever part of a row is pressed and whichever
// key moves the selection, the row highlighted and the page shown agree.
#include "OptionFixture.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/PointerDisplay.h"

#include <QTreeWidget>

#include <string>

using korvex_test::PointerDisplay;

namespace {

constexpr UINT kTree = 1380;

// Sends real pointer and key events through the X server with xdotool, so the tree's own event
// handling decides what is selected. The effects may come after a helper has returned, which is
// why results are polled.
class OptionTreeInput : public korvex_test::PointerDisplayTest<options_test::OptionFixture> {
protected:
    void SetUp() override
    {
        // The skip returns from here before anything is opened, and TearDown still runs
        // afterwards, so it tests display too before undoing the base's set-up.
        if (!display)
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        OptionFixture::SetUp();
        Dialog::COptionDlg& dlg = Open();
        dlg.MoveWindow(RECT{100, 100, 100 + 700, 100 + 640});
        dlg.ShowWindow(true);
        tree = static_cast<QTreeWidget*>(dlg.GetDlgItem(kTree)->GetWidget());
        ASSERT_TRUE(PointerDisplay::WaitFor([&] { return tree->isVisible(); }));
    }
    void TearDown() override
    {
        if (display)
            OptionFixture::TearDown();
    }

    // Searches all levels for an exact text and takes the first match. Callers use the result
    // without a null test, so they must name a row that exists.
    QTreeWidgetItem* Row(const std::wstring& text) const
    {
        const auto found = tree->findItems(QString::fromStdWString(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // A point of a row on the screen: on its text, or in one of the
    // indentation cells before it (1 its own, 2 its parent's).
    QPoint OnText(const std::wstring& text) const
    {
        const QRect r = tree->visualItemRect(Row(text));
        return tree->viewport()->mapToGlobal(QPoint(r.left() + 8, r.center().y()));
    }
    QPoint InIndentation(const std::wstring& text, int cell) const
    {
        const QRect r = tree->visualItemRect(Row(text));
        // visualItemRect begins after the indentation, so cells are counted leftwards from there
        // and the point is the middle of one. With an indentation of 20 and a left edge of 40,
        // cell 1 gives 40 - 20 + 10 = 30 and cell 2 gives 10.
        const int x = r.left() - cell * tree->indentation() + tree->indentation() / 2;
        return tree->viewport()->mapToGlobal(QPoint(x, r.center().y()));
    }
    // A failed ASSERT leaves only this helper; the calling test goes on to its next step.
    static void Press(QPoint at)
    {
        ASSERT_TRUE(PointerDisplay::MoveTo(at));
        ASSERT_EQ(korvex_test::RunProgram("/usr/bin/env", {"xdotool", "click", "1"}).code, 0);
    }
    // Keys as a person types them, into the option window.
    void Keys(const std::vector<std::string>& args) const
    {
        // Typed keys go to the window that has the focus, so the top-level window is focused
        // first, and --sync waits until it has it.
        const std::string window = std::to_string(tree->window()->winId());
        ASSERT_EQ(korvex_test::RunProgram("/usr/bin/env", {"xdotool", "windowfocus", "--sync", window}).code, 0);
        std::vector<std::string> all{"xdotool"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_EQ(korvex_test::RunProgram("/usr/bin/env", all).code, 0);
    }

    // "row highlighted / page shown", "-" for none.
    std::string Shown() const
    {
        // Anything but exactly one selected row is reported as a count, so an empty selection
        // reads "0".
        const QList<QTreeWidgetItem*> rows = tree->selectedItems();
        std::string out = rows.size() == 1 ? rows.front()->text(0).toStdString() : std::to_string(rows.size());
        out += " / ";
        // A group row such as グラフ shows no page: the sheet is hidden then, and the result is "グラフ
        // / -".
        if (!sheet->GetPropertySheet().IsWindowVisible())
            return out + "-";
        for (const auto& [number, position] : sheet->GetPageNumbers())
            if (position == sheet->GetActivePosition())
                return out + QString::fromStdWString(sheet->GetPageCaption(number)).toStdString();
        return out + "?";
    }
    void Expect(const std::string& shown, const std::string& after) const
    {
        EXPECT_TRUE(PointerDisplay::WaitFor([&] { return Shown() == shown; })) << after << ": " << Shown();
    }

    QTreeWidget* tree = nullptr;
};

TEST_F(OptionTreeInput, APressAnywhereOnARowShowsThatRowsPage)
{
    Press(OnText(L"ツールバー"));
    Expect("ツールバー / ツールバー", "a press on the text");
    Press(InIndentation(L"録音", 1));
    Expect("録音 / 録音", "a press on the lines before a top-level row");
    Press(InIndentation(L"マウス", 2));
    Expect("マウス / マウス", "a press in the group's cell before a row of the group");
    // This press and the next are judged by the last Expect: マウス has to stay selected through
    // both.
    Press(InIndentation(L"マウス", 1));
    Press(InIndentation(L"グラフ", 1));
    EXPECT_TRUE(PointerDisplay::WaitFor([&] { return !Row(L"グラフ")->isExpanded(); }))
        << "the button closes its group";
    Expect("マウス / マウス", "the expand button selects nothing");
}

TEST_F(OptionTreeInput, KeysMoveTheHighlightAndThePageTogether)
{
    // The group starts open, so this press on its button closes it and gives the first Right
    // something to open.
    Press(InIndentation(L"グラフ", 1));
    Press(OnText(L"グラフ"));
    Expect("グラフ / -", "the closed group pressed");
    Keys({"key", "Right"});
    EXPECT_TRUE(PointerDisplay::WaitFor([&] { return Row(L"グラフ")->isExpanded(); }));
    Expect("グラフ / -", "Right opens the group and stays on it");
    Keys({"key", "Right"});
    Expect("時間グラフ / 時間グラフ", "Right again steps into it");
    Keys({"key", "Down"});
    Expect("周波数グラフ / 周波数グラフ", "Down");
    Keys({"key", "Left"});
    Expect("グラフ / -", "Left steps out to the group");
}

} // namespace
