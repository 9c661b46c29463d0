// Keys pressed in the option window where the keyboard is, through the
// layer's keyboard model as the window system delivers them: what a key
// pressed on a page's button, on a letter a page shares with the window's
// row, or on a button that greys itself does, as the person sees it (the
// pages' values, the window still shown, the settings file untouched).
#include "OptionFixture.h"

#include "platform/ui/ListView.h"
#include "tests/support/FileText.h"
#include "tests/support/FocusStops.h"

#include <QApplication>
#include <QFile>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace options_test;

namespace {

constexpr UINT kTree = 1380, kQuickSave = 1389, kQuickLoad = 1390, kUndoApply = 1391, kApply = 1079, kRevert = 1080,
               kDefaults = 1242, kOverlap = 1068;

// A key: Space, Return, or Alt with a letter.
struct Key {
    char key; // ' ', '\r' or the letter
    void Press() const
    {
        if (key == ' ')
            korvex_test::PressKey(Qt::Key_Space, QStringLiteral(" "), 65);
        else if (key == '\r')
            korvex_test::PressKey(Qt::Key_Return, QStringLiteral("\r"), 36);
        else
            korvex_test::PressKey(Qt::Key_A + (key - 'a'), Qt::AltModifier, QString(QChar(key)),
                                  korvex_test::LetterKeyCode(key));
    }
    std::string Name() const { return key == ' ' ? "Space" : key == '\r' ? "Return" : std::string("Alt+") + key; }
};

class SheetKeys : public OptionFixture {
protected:
    // The window shown and active, so that keys reach it, over the settings
    // of the program's start (each row starts anew).
    Dialog::COptionDlg& Show()
    {
        sheet.reset();
        settings = CSystemProfile();
        QFile::remove(QString::fromStdString(ini));
        owner.applied.clear();
        owner.shown = true;
        auto& dlg = Open();
        owner.window.ShowWindow(true);
        dlg.ShowWindow(true);
        korvex_test::ActivateWindow(dlg);
        return dlg;
    }
    // Where the keyboard is: "row <id>" for the window's own controls (the
    // tree and the buttons), "page <id>" for a page's.
    std::string Focus() const
    {
        CWnd* f = CWnd::GetFocus();
        if (!f)
            return "none";
        const bool own = f->GetParent() == sheet.get();
        return (own ? "row " : "page ") + std::to_string(f->GetDlgCtrlID());
    }
    static std::string Row(UINT id) { return "row " + std::to_string(id); }
    static std::string OnPage(UINT id) { return "page " + std::to_string(id); }
    std::string IniText() const { return korvex_test::ReadFileText(ini); }
    // An apply that changes something: the quick-load slot then differs from
    // the settings, so セーブ(Q) and ロード(L) are on.
    void ApplyOverlap(const std::wstring& percent)
    {
        Type(Page(2), kOverlap, percent);
        Click(*sheet, kApply);
    }
    // Each key, then where the keyboard is after it and that nothing ran.
    void PressAll(const std::vector<std::pair<Key, std::string>>& keys, const std::function<void()>& nothingRan)
    {
        for (const auto& [key, focus] : keys) {
            SCOPED_TRACE("after " + key.Name());
            key.Press();
            EXPECT_EQ(Focus(), focus);
            nothingRan();
        }
    }
};

// Return on a focused button of a page runs it on the page, once; nothing is
// applied and the settings file is left as it was.
TEST_F(SheetKeys, ReturnOnAPageButtonRunsItOnThePage)
{
    int keyRow = -1; // the キーボード page's row whose key 削除 removes
    const struct {
        const char* what;
        int page;
        UINT button;
        std::function<void(CWnd& page)> before;
        std::function<void(CWnd& page)> after; // checks what the button did
    } rows[] = {
        {"解析: 初期値に戻す(D) over a typed 30", 2, kDefaults, [](CWnd& page) { Type(page, kOverlap, L"30"); },
         [](CWnd& page) {
             const long percent = std::lround(CSystemProfile::GetDefault().Analysis.OverlapRatio * 100);
             EXPECT_EQ(Text(page, kOverlap), std::to_wstring(percent)) << "the page's defaults did not come back";
         }},
        {"キーボード: 削除(R) on a command's row", 10, 1251,
         [&](CWnd& page) {
             auto* list = static_cast<CListCtrl*>(page.GetDlgItem(1247));
             for (keyRow = 0; keyRow < list->GetItemCount() && list->GetItemText(keyRow, 1).empty();)
                 ++keyRow;
             ASSERT_LT(keyRow, list->GetItemCount()) << "no command has a key";
             list->SetItemState(keyRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
         },
         [&](CWnd& page) {
             auto* list = static_cast<CListCtrl*>(page.GetDlgItem(1247));
             EXPECT_EQ(list->GetItemText(keyRow, 1), L"") << "the key was not removed";
             EXPECT_TRUE(Enabled(*sheet, kApply)) << "the removal is not pending";
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Show();
        CWnd& page = Page(r.page);
        r.before(page);
        const std::string file = IniText();
        page.GetDlgItem(r.button)->SetFocus();
        ASSERT_EQ(Focus(), OnPage(r.button));
        Key{'\r'}.Press();
        r.after(page);
        EXPECT_EQ(Focus(), OnPage(r.button));
        EXPECT_TRUE(owner.applied.empty());
        EXPECT_TRUE(owner.shown);
        EXPECT_TRUE(IniText() == file) << "the settings file was written";
    }
}

// Pages share letters with the window's row (L: 録音時間の上限を設定する and
// ロード; A: 自動調節 and 適用; C: キャプチャーデバイス and 閉じる). Such a letter
// only moves the keyboard, from one to the other, the page's first; nothing
// runs until Space.
TEST_F(SheetKeys, ALetterOfAPageAndTheRowOnlyMovesTheKeyboardUntilSpace)
{
    // L on 録音, from the page's box: ロード would load the quick-save slot
    // over the pages (the 30 applied would go).
    {
        auto& dlg = Show();
        ApplyOverlap(L"30");
        ASSERT_TRUE(Enabled(dlg, kQuickLoad));
        CWnd& record = Page(1);
        const auto ticked = [&] { return record.SendDlgItemMessage(1052, BM_GETCHECK) == BST_CHECKED; };
        const bool before = ticked();
        const std::string file = IniText();
        record.GetDlgItem(1052)->SetFocus();
        PressAll({{Key{'l'}, Row(kQuickLoad)},
                  {Key{'l'}, OnPage(1052)},
                  {Key{'l'}, Row(kQuickLoad)},
                  {Key{'l'}, OnPage(1052)}},
                 [&] {
                     EXPECT_EQ(ticked(), before) << "Alt+L ticked the box";
                     EXPECT_FALSE(Enabled(dlg, kApply)) << "Alt+L loaded the quick-save slot into the pages";
                     EXPECT_EQ(Text(*sheet->GetPageByNumber(2), kOverlap), L"30");
                 });
        Key{' '}.Press();
        EXPECT_EQ(ticked(), !before) << "Space missed the box";
        EXPECT_EQ(owner.applied.size(), 1u);
        EXPECT_TRUE(IniText() == file) << "the settings file was written";
    }
    // A on ソノグラフ from the tree, with an edit pending: 適用 would apply it.
    {
        auto& dlg = Show();
        Type(Page(2), kOverlap, L"40");
        CWnd& sonograph = Page(6);
        const auto automatic = [&] { return sonograph.SendDlgItemMessage(1398, BM_GETCHECK) == BST_CHECKED; };
        const bool before = automatic();
        const std::string file = IniText();
        dlg.GetDlgItem(kTree)->SetFocus();
        PressAll({{Key{'a'}, OnPage(1398)}, {Key{'a'}, Row(kApply)}, {Key{'a'}, OnPage(1398)}}, [&] {
            EXPECT_EQ(automatic(), before) << "Alt+A ticked 自動調節";
            EXPECT_TRUE(owner.applied.empty()) << "Alt+A applied";
            EXPECT_TRUE(IniText() == file) << "the settings file was written";
        });
        PressAll({{Key{'a'}, Row(kApply)}}, [] {});
        Key{' '}.Press();
        EXPECT_EQ(owner.applied.size(), 1u) << "Space on 適用 did not apply";
    }
    // C on キャプチャー from the tree: the label hands the keyboard to its list;
    // 閉じる would hide the window.
    {
        auto& dlg = Show();
        CWnd& capture = Page(0);
        dlg.GetDlgItem(kTree)->SetFocus();
        const UINT list = capture.GetDlgItem(1349)->IsWindowEnabled() ? 1349 : 1022;
        PressAll(
            {{Key{'c'}, OnPage(list)}, {Key{'c'}, Row(IDCANCEL)}, {Key{'c'}, OnPage(list)}, {Key{'c'}, Row(IDCANCEL)}},
            [&] { EXPECT_TRUE(owner.shown) << "Alt+C closed the window"; });
        Key{' '}.Press();
        EXPECT_FALSE(owner.shown) << "Space on 閉じる did not close the window";
        EXPECT_TRUE(owner.applied.empty());
    }
}

// A button that greys itself while it has the keyboard hands it to the tree,
// where Return presses 適用 while it is on and nothing once it is grey: the
// next button (適用前に戻す, 閉じる) is never pressed by a second Return.
TEST_F(SheetKeys, AButtonThatGreysItselfLeavesTheKeyboardWhereReturnDoesNoHarm)
{
    const struct {
        const char* what;
        bool onCapturePage; // the page shown has no A
        UINT start;
        Key key;
        bool secondReturnApplies;    // the focus is on the tree and 適用 still on
        const wchar_t* overlapAfter; // 解析's overlap after both keys
    } rows[] = {
        {"セーブ(Q) by Space, 50 pending", false, kQuickSave, Key{' '}, true, L"50"},
        {"戻す(R) by Return, 50 pending", false, kRevert, Key{'\r'}, false, L"30"},
        {"適用(A) by its letter, 50 pending", true, kTree, Key{'a'}, false, L"50"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        auto& dlg = Show();
        ApplyOverlap(L"30");
        Type(Page(2), kOverlap, L"50");
        if (r.onCapturePage)
            Page(0);
        ASSERT_TRUE(Enabled(dlg, kQuickSave) && Enabled(dlg, kApply) && Enabled(dlg, kUndoApply));
        dlg.GetDlgItem(r.start)->SetFocus();
        r.key.Press();
        EXPECT_EQ(Focus(), Row(kTree)) << "after " << r.key.Name();
        const std::size_t applied = owner.applied.size();
        const std::string file = IniText();
        const bool undoOn = Enabled(dlg, kUndoApply);
        Key{'\r'}.Press();
        EXPECT_TRUE(owner.shown) << "the second Return closed the window";
        EXPECT_EQ(owner.applied.size(), applied + (r.secondReturnApplies ? 1 : 0));
        EXPECT_EQ(Text(*sheet->GetPageByNumber(2), kOverlap), r.overlapAfter) << "the pending 50 was lost";
        if (!r.secondReturnApplies) {
            EXPECT_TRUE(IniText() == file) << "the settings file was written";
            EXPECT_EQ(Enabled(dlg, kUndoApply), undoOn) << "the second Return ran 適用 while it was grey";
        }
    }
}

} // namespace
