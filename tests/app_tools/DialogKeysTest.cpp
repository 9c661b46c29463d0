// Every window of the analyser from the keyboard, keys sent to the control
// that has the keyboard through the application as the window system sends
// them: Tab and Shift+Tab go round over controls on the screen only, a
// letter typed into a tree, a list or a drop-down list is that control's and
// presses no button, the data tabs follow Ctrl+Tab and the arrows, Right and
// Left go from menu to menu, and Return after a move in the recording list
// is OK.
#include "ToolWindowFixture.h"

#include "Options/OptionDlg.h"
#include "Options/OptionDlgPage.h"
#include "Tools/DataListDlg.h"
#include "platform/ui/TreeView.h"
#include "tests/ui/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace apptools_test;
class DialogKeys : public ToolWindowTest {
protected:
    // Two recordings beside the recording target: four tabs.
    static void AddTones(CTonvistaDlg& window)
    {
        for (const double hz : {440.0, 880.0})
            AddSound(
                window, hz < 500 ? L"alpha tone" : L"bravo tone", 8000,
                [hz](double t) { return 0.5 * std::sin(2 * std::numbers::pi * hz * t); }, 0.2);
    }
};

// Stops are counted up to this many before a walk counts as lost.
constexpr int kMostStops = 200;

void SendKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}, unsigned scan = 0)
{
    QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    ASSERT_NE(to, nullptr) << "no widget has the keyboard";
    for (const QEvent::Type t : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, key, mods, scan, 0, 0, text);
        QApplication::sendEvent(to, &e);
        to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        if (!to)
            return;
    }
}

CWnd* Focused() { return CWnd::GetFocus(); }

CWnd* TopOf(CWnd* w)
{
    while (w && w->GetParent())
        w = w->GetParent();
    return w;
}

// The window shown and made the active one, as a person's click on it does.
void Activate(CWnd& window)
{
    QWidget* top = window.GetWidget()->window();
    top->activateWindow();
    EXPECT_TRUE(korvex_test::PumpUntil([&] { return QApplication::activeWindow() == top; }, 5)) << "not active";
}

// A control described for failures: its class of widget, id and text.
std::string Describe(CWnd* w)
{
    if (!w)
        return "no window";
    return std::string(w->GetWidget()->metaObject()->className()) + " " + std::to_string(w->GetDlgCtrlID()) + " \"" +
           QString::fromStdWString(w->GetWindowText()).toStdString() + "\"";
}

// Why a control with the keyboard is one a person cannot see or use, or
// empty: it and every window up to its top-level window show and take input.
std::string Unreachable(CWnd* control, CWnd& window)
{
    if (!control)
        return "no control has the keyboard";
    if (TopOf(control) != &window)
        return "the keyboard left the window for " + Describe(control);
    if (control == &window)
        return "the keyboard rests on the window itself";
    for (CWnd* w = control; w && w != &window; w = w->GetParent())
        if (!w->IsWindowVisible() || !w->IsWindowEnabled())
            return Describe(control) + (w == control ? "" : " inside " + Describe(w)) +
                   (w->IsWindowVisible() ? " is disabled" : " does not show");
    return {};
}

// Tab round the window from the control that has the keyboard back to it,
// then Shift+Tab round: each stop shows and takes input, and the way back
// passes the same stops.
void WalkRound(CWnd& window, const std::string& name)
{
    SCOPED_TRACE(name);
    Activate(window);
    CWnd* start = Focused();
    ASSERT_EQ(Unreachable(start, window), "") << "as the window opened";
    std::vector<CWnd*> forward{start};
    for (bool backwards : {false, true}) {
        std::vector<CWnd*> stops{start};
        for (int i = 0; i < kMostStops; ++i) {
            SendKey(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            CWnd* now = Focused();
            const std::string why = Unreachable(now, window);
            ASSERT_EQ(why, "") << "stop " << stops.size() << (backwards ? " backwards" : "");
            stops.push_back(now);
            if (now == start)
                break;
        }
        ASSERT_EQ(stops.back(), start) << "Tab never came back to " << Describe(start);
        if (!backwards) {
            forward = stops;
            continue;
        }
        std::vector<std::string> there, back;
        for (CWnd* w : forward)
            there.push_back(Describe(w));
        for (auto it = stops.rbegin(); it != stops.rend(); ++it)
            back.push_back(Describe(*it));
        EXPECT_EQ(back, there) << "Shift+Tab went another way";
    }
}

} // namespace

TEST_F(DialogKeys, TabAndShiftTabGoRoundEveryWindowOverControlsOnTheScreenOnly)
{
    drive = [&](CDialog& d) {
        WalkRound(d, "dialog " + std::to_string(d.GetTemplateId()));
        // The WAV processing dialog opens its detail window.
        if (d.GetTemplateId() == 119)
            Click(d, 1104);
    };
    RunWindow([&](CTonvistaDlg& window) {
        AddTones(window);
        window.GetTabPart().SetCurSel(2, true);
        WalkRound(window, "the main window");

        const struct {
            const char* name;
            void (CTonvistaDlg::*open)();
        } commands[] = {
            {"recording list", &CTonvistaDlg::OnToolDataList},
            {"correlation partner", &CTonvistaDlg::OnToolCorrelation},
            {"test signal", &CTonvistaDlg::OnToolSineWave},
            {"WAV processing and its detail window", &CTonvistaDlg::OnToolMorlap},
            {"cut-out", &CTonvistaDlg::OnToolPickUp},
            {"settings image", &CTonvistaDlg::OnEditCopySetting},
            {"About", &CTonvistaDlg::OnHelpVersion},
            {"sequential recording", &CTonvistaDlg::OnSoundRecordSequential},
        };
        for (const auto& c : commands) {
            SCOPED_TRACE(c.name);
            const int before = opened;
            (window.*c.open)();
            EXPECT_GT(opened, before) << "nothing opened";
        }

        const struct {
            const char* name;
            CTonvistaDlg::ToolWindow which;
        } tools[] = {
            {"view settings", CTonvistaDlg::ToolWindow::ViewSetting},
            {"display range", CTonvistaDlg::ToolWindow::Codomain},
            {"level meter", CTonvistaDlg::ToolWindow::LevelMeter},
        };
        for (const auto& t : tools) {
            window.ShowToolWindow(t.which, true);
            WalkRound(*window.GetToolWindow(t.which), t.name);
            window.ShowToolWindow(t.which, false);
        }

        // The option sheet as it opens, then on each of its pages, every page made before.
        window.ShowOptionDlg(true);
        Dialog::COptionDlg& sheet = *window.GetOptionDlg();
        WalkRound(sheet, "the option sheet as it opens");
        const std::vector<int> numbers = [&] {
            std::vector<int> n;
            for (const auto& [number, position] : sheet.GetPageNumbers())
                n.push_back(number);
            return n;
        }();
        for (int number : numbers)
            sheet.SelectPage(number);
        for (int number : numbers) {
            sheet.SelectPage(number);
            WalkRound(sheet, "option page " + QString::fromStdWString(sheet.GetPageCaption(number)).toStdString());
        }
        window.ShowOptionDlg(false);
    });
}

// Ctrl+Tab, Ctrl+PageDown and back anywhere in the main window, and the
// arrows, Home and End on the tab row once a click gave it the keyboard,
// show the tab's data as a click on that tab does.
TEST_F(DialogKeys, TheDataTabsFollowCtrlTabAnywhereAndTheArrowsOnTheTabRow)
{
    RunWindow([&](CTonvistaDlg& window) {
        AddTones(window);
        window.GetTabPart().SetCurSel(0, true);
        Activate(window);
        CTabCtrl* control = window.GetTabPart().GetControl();
        // The keyboard on the control after the tab row (the first tab stop).
        if (Focused() == control)
            SendKey(Qt::Key_Tab);
        ASSERT_NE(Focused(), control);
        // What shows: the tab, and the recording shown for a data tab.
        const auto shown = [&] {
            const int tab = window.GetTabPart().GetCurSel();
            return std::to_string(tab) +
                   (tab >= 1 ? " showing " + std::to_string(window.GetRecordings().GetCurrentIndex()) : " live");
        };
        const struct {
            int key;
            Qt::KeyboardModifiers mods;
            const char* shows;
        } anywhere[] = {
            {Qt::Key_Tab, Qt::ControlModifier, "1 showing 0"},
            {Qt::Key_PageDown, Qt::ControlModifier, "2 showing 1"},
            {Qt::Key_Tab, Qt::ControlModifier, "3 showing 2"},
            {Qt::Key_Tab, Qt::ControlModifier, "0 live"},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "3 showing 2"},
            {Qt::Key_PageUp, Qt::ControlModifier, "2 showing 1"},
        };
        for (const auto& k : anywhere) {
            SendKey(k.key, k.mods);
            EXPECT_EQ(shown(), k.shows) << QKeySequence(k.key | k.mods).toString().toStdString();
        }

        auto* bar = control->GetWidget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        testing_support::Click(bar, bar->tabRect(1).center());
        EXPECT_EQ(shown(), "1 showing 0");
        EXPECT_EQ(Focused(), control) << "the clicked tab row has no keyboard";
        const struct {
            int key;
            const char* shows;
        } onRow[] = {
            {Qt::Key_Right, "2 showing 1"}, {Qt::Key_End, "3 showing 2"}, {Qt::Key_Right, "3 showing 2"},
            {Qt::Key_Home, "0 live"},       {Qt::Key_Left, "0 live"},     {Qt::Key_Right, "1 showing 0"},
        };
        for (const auto& k : onRow) {
            SendKey(k.key);
            EXPECT_EQ(shown(), k.shows) << QKeySequence(k.key).toString().toStdString();
        }
    });
}

// Right and Left go to the next and the previous menu also once Down chose an
// item in the menu, for each title of the main window's bar.
TEST_F(DialogKeys, RightAndLeftGoFromEachMenuToItsNeighboursAfterDown)
{
    RunWindow([&](CTonvistaDlg& window) {
        Activate(window);
        QMenuBar* bar = window.GetWidget()->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        std::vector<QAction*> titles;
        for (QAction* a : bar->actions())
            if (a->menu())
                titles.push_back(a);
        ASSERT_GE(titles.size(), 6u);
        const auto open = [&]() -> std::string {
            for (QAction* t : titles)
                if (t->menu() == QApplication::activePopupWidget())
                    return t->text().toStdString();
            return "no menu";
        };
        const auto n = titles.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::string title = titles[i]->text().toStdString();
            SCOPED_TRACE(title);
            const QString mnemonic = QKeySequence::mnemonic(titles[i]->text()).toString().right(1).toLower();
            SendKey(Qt::Key_A + (mnemonic.front().unicode() - u'a'), Qt::AltModifier, mnemonic);
            ASSERT_EQ(open(), title);
            SendKey(Qt::Key_Down);
            SendKey(Qt::Key_Right);
            EXPECT_EQ(open(), titles[(i + 1) % n]->text().toStdString()) << "Right after Down";
            SendKey(Qt::Key_Left);
            EXPECT_EQ(open(), title) << "Left";
            SendKey(Qt::Key_Down);
            SendKey(Qt::Key_Left);
            EXPECT_EQ(open(), titles[(i + n - 1) % n]->text().toStdString()) << "Left after Down";
            SendKey(Qt::Key_Escape);
            SendKey(Qt::Key_Escape);
            EXPECT_EQ(open(), "no menu");
            Activate(window);
        }
    });
}

// Alt+U moves the second recording up and disables 上へ, which had the
// keyboard: the keyboard goes to the list, so Return is OK, not a move back.
TEST_F(DialogKeys, ReturnAfterAMoveUpInTheRecordingListIsOk)
{
    RunWindow([&](CTonvistaDlg& window) {
        AddTones(window);
        window.GetTabPart().SetCurSel(3, true); // the second recording
        drive = [&](CDialog& d) {
            Activate(d);
            SendKey(Qt::Key_U, Qt::AltModifier, QStringLiteral("u"), 30);
            EXPECT_FALSE(d.GetDlgItem(Dialog::CDataListDlg::kUpId)->IsWindowEnabled());
            EXPECT_EQ(Focused(), d.GetDlgItem(Dialog::CDataListDlg::kListId)) << Describe(Focused());
            // Cancel, should Return not end the dialog: the order stays then.
            SendKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), 36);
        };
        window.OnToolDataList();
        EXPECT_EQ(window.GetTabPart().GetTabName(2), L"bravo tone");
        EXPECT_EQ(window.GetTabPart().GetTabName(3), L"alpha tone");
    });
}

// Letters that are mnemonics of their window, typed into its tree, list or
// drop-down list, stay with that control and press no button; a key that
// begins an item moves the selection to it.
TEST_F(DialogKeys, LettersTypedIntoATreeListOrDropDownListPressNoButton)
{
    // Each key typed into the control with the keyboard, which keeps it,
    // and `state` as it was before.
    const auto typeInto = [](CWnd* control, const std::string& letters, const std::function<std::string()>& state) {
        ASSERT_EQ(Focused(), control) << Describe(Focused());
        const std::string before = state();
        for (const char c : letters) {
            SendKey(Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
            EXPECT_EQ(Focused(), control) << c << " moved the keyboard to " << Describe(Focused());
            EXPECT_EQ(state(), before) << "after " << c;
        }
    };
    // Type-ahead joins keys typed in quick succession into one word: the key
    // that moves the selection goes first, the letters after it find nothing.
    const auto typeText = [](const QString& text) {
        const char16_t c = text.front().unicode();
        SendKey(c >= u'0' && c <= u'9' ? Qt::Key_0 + (c - u'0') : 0, Qt::NoModifier, text);
    };
    const auto checked = [](CWnd& d, UINT id) { return d.SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED; };
    const auto selectedRow = [](CWnd& d, UINT id) {
        auto* list = static_cast<CListCtrl*>(d.GetDlgItem(id));
        const int row = list->GetNextItem(-1, LVNI_SELECTED);
        return row < 0 ? std::string("none") : QString::fromStdWString(list->GetItemText(row, 1)).toStdString();
    };

    drive = [&](CDialog& d) {
        Activate(d);
        if (d.GetTemplateId() == Dialog::CDataListDlg::kTemplateId) {
            // The recording list: 削除/閉じる(&C), 上へ(&U), 下へ(&D).
            auto* list = static_cast<CListCtrl*>(d.GetDlgItem(Dialog::CDataListDlg::kListId));
            list->SetFocus();
            const auto rows = [&] {
                std::string out;
                for (int i = 0; i < list->GetItemCount(); ++i)
                    out += QString::fromStdWString(list->GetItemText(i, 1)).toStdString() + "|";
                return out + " selected " + selectedRow(d, Dialog::CDataListDlg::kListId);
            };
            typeText(QStringLiteral("1"));
            EXPECT_EQ(selectedRow(d, Dialog::CDataListDlg::kListId), "alpha tone") << rows();
            typeInto(list, "cud", rows);
        } else if (d.GetTemplateId() == 119) {
            // WAV processing: the check boxes フィルター(&F), チャンネル(&C), 再生速度(&S), 音程(&P), イコライザー(&E).
            CWnd* list = d.GetDlgItem(1087);
            list->SetFocus();
            const auto boxes = [&] {
                std::string out;
                for (UINT id : {1273u, 1268u, 1269u, 1310u, 1279u})
                    out += checked(d, id) ? '1' : '0';
                return out + " selected " + selectedRow(d, 1087);
            };
            typeText(QStringLiteral("1"));
            EXPECT_EQ(selectedRow(d, 1087), "alpha tone") << boxes();
            typeInto(list, "fcspe", boxes);
        }
    };
    RunWindow([&](CTonvistaDlg& window) {
        AddTones(window);
        window.GetTabPart().SetCurSel(3, true);
        window.OnToolDataList();
        window.OnToolMorlap();

        // The option sheet with an edit not applied yet: 適用(&A) and 戻す(&R)
        // enabled; セーブ(&Q), ロード(&L), 適用前に戻す(&U), 閉じる(&C) beside.
        window.ShowOptionDlg(true);
        Dialog::COptionDlg& sheet = *window.GetOptionDlg();
        Activate(sheet);
        sheet.SelectPage(1);
        CWnd* record = sheet.GetPageByNumber(1);
        record->SendDlgItemMessage(1052, BM_CLICK);
        auto* tree = static_cast<CTreeCtrl*>(sheet.GetDlgItem(1380));
        const auto sheetState = [&] {
            return std::string(window.IsOptionDlgShown() ? "shown" : "closed") +
                   (sheet.GetDlgItem(1079)->IsWindowEnabled() ? " apply" : " applied") +
                   (checked(*record, 1052) ? " ticked " : " unticked ") +
                   QString::fromStdWString(tree->GetItemText(tree->GetSelectedItem())).toStdString() +
                   (CSystemProfile::GetCurrent().Record.LimitTime ? " saved" : "");
        };
        tree->SetFocus();
        typeText(QString::fromStdWString(L"マ"));
        EXPECT_EQ(QString::fromStdWString(tree->GetItemText(tree->GetSelectedItem())).toStdString(), "マウス");
        typeInto(tree, "cqlrau", sheetState);

        // The analysis page's FFT drop-down list: FFT データ点数(&F),
        // オーバーラップ率(&O), FFT 窓関数(&W), 初期値に戻す(&D) beside.
        sheet.SelectPage(2);
        CWnd* fft = sheet.GetPageByNumber(2)->GetDlgItem(1396);
        fft->SetFocus();
        const auto fftState = [&] {
            return sheetState() + " " + QString::fromStdWString(fft->GetWindowText()).toStdString();
        };
        typeText(QStringLiteral("4"));
        EXPECT_EQ(fft->GetWindowText(), L"4096");
        typeInto(fft, "afowdcr", fftState);
        window.ShowOptionDlg(false);
    });
}
