// The analyser's main window as the program opens it from its resources: the
// pane layout, the tool bar chosen by the settings, the menu and the texts of
// the status bar.
#include "MainWindow/Bars/DialogBarEx.h"
#include "MainWindow/Bars/SettingsBar.h"
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "common/DSP/WaveFormat.h"
#include "platform/core/Resource.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPlacement.h"
#include "res/AnalyserResources.h"
#include "tests/support/MainWindowRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavData.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using Dialog::CTonvistaDlg;
using Dialog::PaneLayout;

namespace {

// Control id of the tab, against which TabHeight and PaneEdges measure.
constexpr UINT kTab = 1021;

// Shares one set of resources among the tests, while the settings return to their defaults before
// and after each one. A test changes settings before Run, as the window opens inside it, and reads
// what closing has written only after Run has returned.
class MainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::ui::EnsureApplication();
        // Static, because SetResources is given its address and the windows need it long after
        // this function has returned.
        static platform::ui::ResourceFile resources;
        std::string error;
        ASSERT_TRUE(Resources::LoadAnalyserResources(resources, &error)) << error;
        platform::ui::SetResources(&resources);
    }
    void SetUp() override { CSystemProfile::GetCurrent() = CSystemProfile(); }
    void TearDown() override
    {
        // Clears any dialog driver still set, so that none acts on a later test's window.
        platform::ui::SetDialogDriver({});
        CSystemProfile::GetCurrent() = CSystemProfile();
    }

    // Opens the main window, runs body on it once its loop runs, then closes
    // it as the close box does.
    void Run(const std::function<void(CTonvistaDlg&)>& body) { EXPECT_TRUE(korvex_test::RunMainWindow(body)); }

    static int Height(const RECT& r) { return r.bottom - r.top; }
    static int TabHeight(CTonvistaDlg& dlg) { return Height(WindowUtility::GetWindowRect(dlg.GetDlgItem(kTab))); }
    static std::vector<int> PaneHeights(PaneLayout& layout)
    {
        return {layout.GetPaneHeight(0), layout.GetPaneHeight(1), layout.GetPaneHeight(2)};
    }
    // Top of each frame and the distance of the last one's bottom from the tab's.
    static std::vector<int> PaneEdges(CTonvistaDlg& dlg)
    {
        // Everything is measured in the dialog's own coordinates, so a move of the window on the
        // screen changes nothing. The result has four entries: the three tops, then a distance
        // that is positive while the last frame ends above the tab's bottom.
        std::vector<int> edges;
        for (UINT id : PaneLayout::kPaneFrameIds)
            edges.push_back(WindowUtility::GetWindowRectIn(dlg.GetDlgItem(id), &dlg).top);
        const RECT last = WindowUtility::GetWindowRectIn(dlg.GetDlgItem(PaneLayout::kPaneFrameIds[2]), &dlg);
        edges.push_back(WindowUtility::GetWindowRectIn(dlg.GetDlgItem(kTab), &dlg).bottom - last.bottom);
        return edges;
    }
    static void Grow(CTonvistaDlg& dlg, int dy)
    {
        RECT r = WindowUtility::GetWindowRect(&dlg);
        // Only the bottom edge moves, so the width stays and the whole change goes to the panes; a
        // negative dy makes the window shorter.
        r.bottom += dy;
        dlg.MoveWindow(r, true);
        // Lets queued resize events through before the caller measures.
        platform::ui::PumpEvents();
    }
};

TEST_F(MainWindow, PanesShareAHeightChangeByTheirProportions)
{
    struct Case {
        const char* name;
        std::vector<int> heights;
        int grow;
        std::vector<int> expected;
    };
    // A pane's new height is its old one times the new total over the old total, truncated. In the
    // first row 100 * 490 / 400 = 122.5 gives 122 and 200 * 490 / 400 gives 245, so the sum is
    // 489, one pixel short of 490. A pane of height 0 stays at 0, and the other two share the 60
    // as 30 and 30.
    const Case cases[] = {
        {"taller, shares truncated", {100, 100, 200}, 90, {122, 122, 245}},
        {"shorter", {100, 100, 200}, -40, {90, 90, 180}},
        {"one pane empty", {0, 150, 150}, 60, {0, 180, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTonvistaDlg& dlg) {
            PaneLayout& layout = dlg.GetPaneLayout();
            for (int i = 0; i < 3; ++i)
                layout.SetPaneHeight(i, c.heights[static_cast<size_t>(i)], false);
            // The expected shares hold only for these starting heights. A fatal failure returns
            // from this lambda alone, so Run still goes on to close the window.
            ASSERT_EQ(PaneHeights(layout), c.heights);
            const int tabBefore = TabHeight(dlg);
            const std::vector<int> edgesBefore = PaneEdges(dlg);
            Grow(dlg, c.grow);
            EXPECT_EQ(PaneHeights(layout), c.expected);
            EXPECT_EQ(TabHeight(dlg) - tabBefore, c.grow);
            // Still stacked: each pane starts where the ones above it end
            // (give or take the truncation), and the last keeps to the tab's bottom.
            const std::vector<int> edges = PaneEdges(dlg);
            // Sums the growth of the panes passed so far. In the first row the tops have to move
            // by 0, 22 and 44.
            int above = 0;
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_NEAR(edges[i] - edgesBefore[i], above, 1) << "pane " << i;
                above += c.expected[i] - c.heights[i];
            }
            EXPECT_NEAR(edges[3], edgesBefore[3], 1);
        });
    }
}

TEST_F(MainWindow, HidingEveryPaneLeavesTheMinimumHeightAndShowingRestoresThem)
{
    Run([&](CTonvistaDlg& dlg) {
        PaneLayout& layout = dlg.GetPaneLayout();
        const std::vector<int> before = PaneHeights(layout);
        for (int pane : {2, 1, 0})
            layout.HidePane(pane);
        EXPECT_EQ(PaneHeights(layout), (std::vector<int>{0, 0, 0}));
        // With all panes at 0 nothing is left to give way, so the window stands at the least
        // height it may be dragged to.
        EXPECT_EQ(WindowUtility::GetWindowSize(&dlg).cy, layout.GetSizeHelper(0).minTrackSize.cy);
        // A splitter without an open pane beside it has nothing to move.
        EXPECT_FALSE(layout.GetSplitter(0).enabled);
        EXPECT_FALSE(layout.GetSplitter(1).enabled);
        for (int pane : {0, 1, 2})
            layout.ShowPane(pane);
        // Hiding has to keep each height aside, since the panes themselves read 0 by now.
        EXPECT_EQ(PaneHeights(layout), before);
    });
}

TEST_F(MainWindow, SplitterFollowsTheMouseAndStopsAtAnEmptyPane)
{
    Run([&](CTonvistaDlg& dlg) {
        PaneLayout& layout = dlg.GetPaneLayout();
        const std::vector<int> before = PaneHeights(layout);
        const RECT time = WindowUtility::GetWindowRectIn(dlg.GetDlgItem(PaneLayout::kPaneFrameIds[0]), &dlg);
        // The bottom of a RECT is exclusive: time.bottom is the first row under the frame, and one
        // more lies inside the gap. Halfway across keeps clear of the sides.
        const POINT gap{(time.left + time.right) / 2, time.bottom + 1};
        ASSERT_TRUE(layout.IsInSplitterGap(gap));
        // The mouse messages go straight to the dialog, in its client coordinates, so the test
        // does not depend on the real pointer.
        dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gap.x, gap.y));
        dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(gap.x, gap.y + 10));
        // The two panes beside the bar keep their sum: ten pixels down pass from pane 1 to pane 0,
        // and pane 2 is left alone.
        EXPECT_EQ(PaneHeights(layout), (std::vector<int>{before[0] + 10, before[1] - 10, before[2]}));
        // Far below the frequency pane: it empties and the bar stops there.
        dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(gap.x, gap.y + 5000));
        // Pane 1 can give no more than its own height, so the bar stops after before[1] pixels and
        // does not eat into pane 2.
        EXPECT_EQ(PaneHeights(layout), (std::vector<int>{before[0] + before[1], 0, before[2]}));
        dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(gap.x, gap.y + 5000));
        EXPECT_FALSE(layout.GetSplitter(0).dragging);
    });
}

TEST_F(MainWindow, DraggingPastAHiddenPaneKeepsItCollapsedAndShowingRestoresIt)
{
    Run([&](CTonvistaDlg& dlg) {
        PaneLayout& layout = dlg.GetPaneLayout();
        const int saved = layout.GetPaneHeight(PaneLayout::FrequencyPane);
        // With a saved height of 0, showing the pane again would prove nothing.
        ASSERT_GT(saved, 0);
        layout.HidePane(PaneLayout::FrequencyPane);
        // Taken after the hiding, so the middle entry is 0 and the other two are the heights the
        // drags start from.
        const std::vector<int> before = PaneHeights(layout);
        auto frame = [&](int pane) {
            return WindowUtility::GetWindowRectIn(dlg.GetDlgItem(PaneLayout::kPaneFrameIds[pane]), &dlg);
        };
        // The hidden pane's place: its distances from the panes around it.
        auto spacing = [&] {
            return std::pair(frame(PaneLayout::FrequencyPane).top - frame(PaneLayout::TimePane).bottom,
                             frame(PaneLayout::SonographPane).top - frame(PaneLayout::FrequencyPane).bottom);
        };
        const auto hiddenSpacing = spacing();
        const RECT time = frame(PaneLayout::TimePane);
        const POINT gap{(time.left + time.right) / 2, time.bottom + 1};
        ASSERT_TRUE(layout.IsInSplitterGap(gap));
        for (int dy : {-20, 30}) {
            SCOPED_TRACE(dy);
            // Read anew for each drag, because the first one has moved the bar up by 20 and a
            // fixed point would miss the gap.
            const int y = frame(PaneLayout::TimePane).bottom + 1;
            dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gap.x, y));
            dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(gap.x, y + dy));
            dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(gap.x, y + dy));
            // The bar moves the time and sonograph panes; the hidden one stays
            // collapsed at the time pane's bottom.
            EXPECT_EQ(layout.GetPaneHeight(PaneLayout::FrequencyPane), 0);
            EXPECT_EQ(frame(PaneLayout::FrequencyPane).bottom, frame(PaneLayout::FrequencyPane).top);
            EXPECT_EQ(spacing(), hiddenSpacing);
        }
        const std::vector<int> dragged = PaneHeights(layout);
        // The drags add up to -20 + 30 = 10. The time pane gains that and the sonograph pane loses
        // it, passing over the hidden pane between them.
        EXPECT_EQ(dragged[0], before[0] + 10);
        EXPECT_EQ(dragged[2], before[2] - 10);
        layout.ShowPane(PaneLayout::FrequencyPane);
        // The drags went past the hidden pane without touching the height kept for it.
        EXPECT_EQ(layout.GetPaneHeight(PaneLayout::FrequencyPane), saved);
    });
}

TEST_F(MainWindow, ClosingWritesPlacementAndPaneHeights)
{
    // Set before Run, so the frequency pane is hidden from the start and 77 is only the height set
    // aside for it.
    CSystemProfile::GetCurrent().View.FrequencyGraph = false;
    CSystemProfile::GetCurrent().View.FrequencyGraphHeight = 77;
    CSystemProfile::GetCurrent().View.SonographHeight = 150;
    // No pane can have this height, so a body that never ran would show in the comparison after
    // Run.
    int timeHeight = -1;
    Run([&](CTonvistaDlg& dlg) {
        PaneLayout& layout = dlg.GetPaneLayout();
        EXPECT_FALSE(layout.IsPaneShown(PaneLayout::FrequencyPane));
        EXPECT_EQ(layout.GetPaneHeight(PaneLayout::FrequencyPane), 0);
        EXPECT_EQ(layout.GetPaneHeight(PaneLayout::SonographPane), 150);
        timeHeight = layout.GetPaneHeight(PaneLayout::TimePane);
    });
    const auto& view = CSystemProfile::GetCurrent().View;
    // The time pane has no height set by the test, so what it had in the open window is compared
    // with what closing wrote.
    EXPECT_EQ(view.TimeGraphHeight, timeHeight);
    EXPECT_EQ(view.FrequencyGraphHeight, 77); // the hidden pane's saved height
    EXPECT_EQ(view.SonographHeight, 150);
    EXPECT_EQ(view.DialogMode, 1);
    EXPECT_GT(view.DialogRect.right - view.DialogRect.left, 0);
}

// Lists the bar's buttons from left to right. A separator becomes 0 whatever id it carries, so the
// expected lists can show the grouping.
std::vector<int> ShownCommands(CTonvistaDlg& dlg)
{
    std::vector<int> ids;
    for (const TBBUTTON& b : dlg.GetToolBarPart().GetWindow()->GetButtons())
        ids.push_back((b.fsStyle & TBSTYLE_SEP) ? 0 : b.idCommand);
    return ids;
}

TEST_F(MainWindow, ToolBarShowsTheChosenButtonsInResourceOrder)
{
    struct Case {
        const char* name;
        std::set<int> commands; // empty: the default choice
        std::vector<int> expected;
    };
    // A separator stands only between buttons that are shown: 57601 and 33501 keep a single 0
    // though whole groups between them are gone, and 57670 alone has none at either end.
    const Case cases[] = {
        {"default", {}, {57601, 57604, 0, 33105, 33106, 33107, 0, 33301, 33302, 33303, 33304}},
        {"help only", {57670}, {57670}},
        {"one group", {33301, 33303}, {33301, 33303}},
        {"first and last", {57601, 33501}, {57601, 0, 33501}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default row has to come first. The settings are not reset between rows, so after
        // another row its empty set would leave that row's choice in place.
        if (!c.commands.empty())
            CSystemProfile::GetCurrent().ToolBar.Commands = c.commands;
        Run([&](CTonvistaDlg& dlg) {
            // The full list keeps its 34 entries whichever of them the bar shows.
            EXPECT_EQ(dlg.GetToolBarPart().GetFullButtons().size(), 34u);
            EXPECT_EQ(ShownCommands(dlg), c.expected);
        });
    }
}

TEST_F(MainWindow, ButtonStatesSurviveBeingHidden)
{
    CSystemProfile::GetCurrent().ToolBar.Commands = {57601};
    Run([&](CTonvistaDlg& dlg) {
        Dialog::MainToolBar& bar = dlg.GetToolBarPart();
        // Button 57604 is not on the bar yet, so MainToolBar has to remember the state and apply
        // it when SetButtons brings the button in.
        bar.EnableButton(57604, false);
        bar.SetButtons({57601, 57604});
        EXPECT_TRUE(bar.GetWindow()->IsButtonEnabled(57601));
        EXPECT_FALSE(bar.GetWindow()->IsButtonEnabled(57604));
    });
}

TEST_F(MainWindow, OperationModeCommandsToggleMenuAndToolBarChecks)
{
    Run([&](CTonvistaDlg& dlg) {
        CMenu& menu = dlg.GetMenuPart().GetMenu();
        auto checked = [&](UINT id) { return (menu.GetMenuState(id) & MF_CHECKED) != 0; };
        Dialog::CToolBarEx* bar = dlg.GetToolBarPart().GetWindow();
        // The commands walk through the modes: 33105 gives mode 2, 33107 takes over from it, and
        // 33107 once more goes back to mode 0. Menu and tool bar have to agree after each step.
        dlg.SendMessage(WM_COMMAND, 33105);
        EXPECT_EQ(dlg.GetOperationMode(), 2);
        EXPECT_TRUE(checked(33105));
        EXPECT_TRUE(bar->IsButtonChecked(33105));
        dlg.SendMessage(WM_COMMAND, 33107);
        EXPECT_FALSE(checked(33105));
        EXPECT_TRUE(checked(33107));
        EXPECT_FALSE(bar->IsButtonChecked(33105));
        EXPECT_TRUE(bar->IsButtonChecked(33107));
        dlg.SendMessage(WM_COMMAND, 33107);
        EXPECT_EQ(dlg.GetOperationMode(), 0);
        EXPECT_FALSE(checked(33107));
        EXPECT_FALSE(bar->IsButtonChecked(33107));
    });
}

TEST_F(MainWindow, MenuDropsTheDisplayRangeItemUnlessHiddenSettingsAreOn)
{
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden settings on" : "hidden settings off");
        // Set before Run, because the menu is read as the opened window has it.
        CSystemProfile::GetCurrent().System.EnableHiddenProfile = hidden;
        Run([&](CTonvistaDlg& dlg) {
            CMenu* view = dlg.GetMenuPart().GetPopup(Dialog::MainMenu::Popup::View);
            ASSERT_NE(view, nullptr);
            std::vector<UINT> ids;
            // A separator gives the id 0, which is the 0 in the lists below.
            for (int i = 0; i < view->GetMenuItemCount(); ++i)
                ids.push_back(view->GetMenuItemID(i));
            // The hidden settings add 33203 after the separator; the other items keep their order.
            if (hidden)
                EXPECT_EQ(ids, (std::vector<UINT>{33200, 33201, 0, 33203, 33202}));
            else
                EXPECT_EQ(ids, (std::vector<UINT>{33200, 33201, 0, 33202}));
            // The settings' shortcuts behind a tab.
            EXPECT_EQ(view->GetMenuString(33201, MF_BYCOMMAND).find(L"オプション(&O)"), 0u);
            CMenu* fileMenu = dlg.GetMenuPart().GetPopup(Dialog::MainMenu::Popup::File);
            ASSERT_NE(fileMenu, nullptr);
            EXPECT_EQ(fileMenu->GetMenuString(57601, MF_BYCOMMAND), L"開く(&O)...\tCtrl+O");
            // No recent files yet: the submenu is greyed.
            CMenu* file = dlg.GetMenuPart().GetPopup(Dialog::MainMenu::Popup::File);
            ASSERT_NE(file, nullptr);
            // A submenu has no command id of its own, so it is asked for by its place. An item
            // added above it in the File menu would shift the 11.
            EXPECT_NE(file->GetMenuState(11, MF_BYPOSITION) & MF_GRAYED, 0u);
        });
    }
}

TEST_F(MainWindow, HighlightedMenuItemsAndButtonsShowTheirHelpText)
{
    Run([&](CTonvistaDlg& dlg) {
        Dialog::CStatusBarEx* bar = dlg.GetStatusBarPart().GetWindow();
        ASSERT_TRUE(dlg.GetMenuPart().onHighlight);
        dlg.GetMenuPart().onHighlight(57601);
        EXPECT_TRUE(bar->IsSimple());
        EXPECT_EQ(bar->GetText(SB_SIMPLEID), L"WAV ファイルを開きます。");
        // Id 0 means that no item is highlighted: the bar leaves its one-text mode and shows the
        // panes again.
        dlg.GetMenuPart().onHighlight(0);
        EXPECT_FALSE(bar->IsSimple());

        CWnd* toolBar = dlg.GetToolBarPart().GetWindow();
        // Built by hand, this is the notice a tool bar sends its parent when the button under the
        // pointer changes. The header has to name the bar's window, id and code, as the dialog has
        // nothing else to tell the sender by.
        NMTBHOTITEM hot{};
        hot.hdr = {toolBar->GetSafeHwnd(), Dialog::MainToolBar::kBarId, TBN_HOTITEMCHANGE};
        hot.idNew = 57601;
        // SendMessage returns only after the notice has been handled, so a pointer to a local is
        // enough.
        dlg.SendMessage(WM_NOTIFY, Dialog::MainToolBar::kBarId, reinterpret_cast<LPARAM>(&hot));
        EXPECT_EQ(bar->GetText(SB_SIMPLEID), L"WAV ファイルを開きます。");
        // The flag says that the pointer has left the buttons, so idNew no longer counts although
        // it still holds 57601.
        hot.dwFlags = HICF_LEAVING;
        dlg.SendMessage(WM_NOTIFY, Dialog::MainToolBar::kBarId, reinterpret_cast<LPARAM>(&hot));
        EXPECT_FALSE(bar->IsSimple());
    });
}

TEST_F(MainWindow, SavedMaximisedPlacementKeepsTheNormalRectangle)
{
    auto& view = CSystemProfile::GetCurrent().View;
    view.DialogRect = RECT{30, 40, 730, 640};
    // Mode 3 opens the window maximised, as the check inside the run shows; a normal window is
    // saved as 1.
    view.DialogMode = 3;
    Run([&](CTonvistaDlg& dlg) {
        // Maximising may finish only through queued events, so they run before IsZoomed asks.
        platform::ui::PumpEvents();
        EXPECT_TRUE(IsZoomed(&dlg));
    });
    EXPECT_EQ(view.DialogMode, 3);
    // If the maximised bounds were written here, the next start would have no smaller rectangle to
    // go back to.
    EXPECT_EQ(CSystemProfile::FormatRect(view.DialogRect), "30,40,730,640");
}

// A first start, without a saved placement, opens wide enough for the bars:
// the settings bar's last control, the tool bar's last button and the whole
// format text of the status bar's first pane beside the fixed panes.
TEST_F(MainWindow, FirstStartShowsTheBarsWhole)
{
    // An empty rectangle is what stands for no saved placement, the condition of this test.
    ASSERT_TRUE(IsRectEmpty(CSystemProfile::GetCurrent().View.DialogRect));
    Run([&](CTonvistaDlg& dlg) {
        platform::ui::PumpEvents();
        CWnd* settingsBar = dlg.GetSettingsBar().GetBarWindow();
        ASSERT_NE(settingsBar, nullptr);
        const RECT lastControl = WindowUtility::GetWindowRectIn(
            settingsBar->GetDlgItem(Dialog::CSettingsBar::kStereoOperationId), settingsBar);
        // Both sides are in the bar's own coordinates, and as right is exclusive, equal values
        // still fit.
        EXPECT_LE(lastControl.right, WindowUtility::GetClientRect(settingsBar).right);

        CToolBar* toolBar = dlg.GetToolBarPart().GetWindow();
        const int buttons = static_cast<int>(toolBar->SendMessage(TB_BUTTONCOUNT));
        RECT lastButton{};
        // Items are counted from 0, so the last one is at buttons - 1.
        ASSERT_TRUE(toolBar->GetItemRect(buttons - 1, &lastButton));
        EXPECT_LE(lastButton.right, WindowUtility::GetClientRect(toolBar).right);

        Dialog::CStatusBarEx* statusBar = dlg.GetStatusBarPart().GetWindow();
        RECT pane{};
        ASSERT_TRUE(statusBar->GetRect(0, &pane));
        CClientDC dc(statusBar);
        const std::wstring text = statusBar->GetText(0);
        // An empty text would fit into any pane and make the width check pass for nothing.
        EXPECT_FALSE(text.empty());
        EXPECT_GE(pane.right - pane.left, dc.GetTextExtent(text).cx);
    });
}

TEST_F(MainWindow, DroppedFilesOpenAsOneListInDropOrder)
{
    const korvex_test::TempFolder folder;
    // A path longer than any fixed name buffer would hold.
    const std::filesystem::path deep = folder.Path() / std::string(200, 'd') / std::string(200, 'e');
    // Common Linux file systems allow 255 bytes for one name, so the length comes from two folders
    // of 200 characters each.
    std::filesystem::create_directories(deep);
    // The order is not alphabetical, so a sorted list would show, and the space in the first name
    // would show a split at blanks.
    const std::vector<std::string> paths{(folder.Path() / "second first.wav").string(), (deep / "long.wav").string(),
                                         (folder.Path() / "third.wav").string()};
    for (const std::string& p : paths)
        ASSERT_TRUE(korvex_test::WriteSineWav(p, 1, 8000, 100));
    std::vector<std::wstring> titles;
    Run([&](CTonvistaDlg& dlg) {
        EXPECT_TRUE(platform::ui::DeliverDroppedFiles(&dlg, paths, POINT{20, 200}));
        // The names are copied out here, as the window is closed once Run returns.
        for (int i = 0; i < dlg.GetTabPart().GetTabCount(); ++i)
            titles.push_back(dlg.GetTabPart().GetTabName(i));
    });
    // The first two tabs are there without any file. The dropped ones follow, named without folder
    // and extension.
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"リアルタイム", L"録音データ", L"second first", L"long", L"third"}));
}

TEST_F(MainWindow, SubmenusAreFoundByTheStartOfTheirText)
{
    CMenu menu;
    menu.CreateMenu();
    // All items share the command id 1, so only their texts can tell them apart.
    for (const wchar_t* text : {L"ツール(&T)", L"ファイル(&F)", L"編集(&E)"})
        menu.AppendMenu(MF_STRING, 1, text);
    EXPECT_EQ(Dialog::MainMenu::FindItemByText(menu, L"ファイル", 0), 1);
    EXPECT_EQ(Dialog::MainMenu::FindItemByText(menu, L"編集", 2), 2);
    EXPECT_EQ(Dialog::MainMenu::FindItemByText(menu, L"表示", 2), -1);
    // Every text begins with the empty one, so without a rule of its own this search would find
    // item 0.
    EXPECT_EQ(Dialog::MainMenu::FindItemByText(menu, L"", 0), -1);
}

TEST_F(MainWindow, StatusBarTexts)
{
    // Two channels of 16 bits make blocks of 4 bytes, so a second takes 44100 * 4 = 176400 bytes,
    // shown as 176400 / 1024 = 172.3 KB.
    const WAVEFORMATEX cd = DSP::MakeWaveFormat(2, 44100, 16);
    EXPECT_EQ(Dialog::FormatWaveFormatText(cd, 176400),
              L"2 ch / 44100 Hz / 16 bits PCM (172.3 KB/s) : 1.000 s (172.3 KB, 44100 samples)");
    // Without data the part after the colon is left out altogether.
    EXPECT_EQ(Dialog::FormatWaveFormatText(cd, 0), L"2 ch / 44100 Hz / 16 bits PCM (172.3 KB/s)");
    // A partial last block still counts as a sample.
    EXPECT_EQ(Dialog::FormatWaveFormatText(DSP::MakeWaveFormat(1, 8000, 8), 8001),
              L"1 ch / 8000 Hz / 8 bits PCM (7.8 KB/s) : 1.000 s (7.8 KB, 8001 samples)");

    EXPECT_EQ(Dialog::FormatAnalysisText(2, 4), L"平均 / フラットトップ");
    EXPECT_EQ(Dialog::FormatAnalysisText(0, 0), L"L / 方形");
    // Numbers outside the known choices do not fail: they give the same text that the window shows
    // with default settings.
    EXPECT_EQ(Dialog::FormatAnalysisText(7, 9), L"平均 / ハニング");

    // A last argument of 0 or more marks continuous recording and is shown in brackets; -1 marks a
    // single take.
    EXPECT_EQ(Dialog::FormatRecordingText(&cd, 176400, true, 3), L"連続録音中(3) 1.000 s");
    // While no bytes have arrived the text says waiting, not a length of 0.000 s.
    EXPECT_EQ(Dialog::FormatRecordingText(&cd, 0, true, 3), L"連続録音待機中(3)");
    EXPECT_EQ(Dialog::FormatRecordingText(&cd, 176400, true, -1), L"録音中 1.000 s");
    // Without a format there is no rate to turn bytes into seconds, so null is accepted here and
    // no length appears.
    EXPECT_EQ(Dialog::FormatRecordingText(nullptr, 0, true, -1), L"録音待機中");
    // When nothing is recorded or being recorded, the number 5 has no effect.
    EXPECT_EQ(Dialog::FormatRecordingText(nullptr, 0, false, 5), L"録音停止中");
}

TEST_F(MainWindow, StatusBarBlinksOnlyWhileRecording)
{
    Run([&](CTonvistaDlg& dlg) {
        Dialog::MainStatusBar& status = dlg.GetStatusBarPart();
        Dialog::CStatusBarEx* bar = status.GetWindow();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetText(0), L"2 ch / 44100 Hz / 16 bits PCM (172.3 KB/s)");
        EXPECT_EQ(bar->GetText(1), L"平均 / ハニング");
        EXPECT_EQ(bar->GetText(2), L"録音停止中");
        const WAVEFORMATEX cd = DSP::MakeWaveFormat(2, 44100, 16);
        status.SetRecordingText(&cd, 176400, true, 3);
        // A pane has a style only while it blinks, and the style then holds the text, so the text
        // is read from there.
        ASSERT_NE(bar->GetPaneStyle(2), nullptr);
        EXPECT_EQ(bar->GetPaneStyle(2)->text, L"連続録音中(3) 1.000 s");
        // The capture tick renews the text: the blink goes on where it was.
        bar->SendMessage(WM_TIMER, Dialog::CStatusBarEx::kBlinkTimer);
        // Twice the bytes of one second, 2 * 176400, give 2.000 s.
        status.SetRecordingText(&cd, 352800, true, 3);
        EXPECT_EQ(bar->GetPaneStyle(2)->text, L"連続録音中(3) 2.000 s");
        // The one timer message has switched the text off. Had the renewal restarted the blink, it
        // would be visible again.
        EXPECT_FALSE(bar->GetPaneStyle(2)->visible);
        // A stopped take keeps its length, in plain text.
        status.SetRecordingText(&cd, 176400, false, -1);
        // No style means that the pane has stopped blinking, so its text comes from GetText again.
        EXPECT_EQ(bar->GetPaneStyle(2), nullptr);
        EXPECT_EQ(bar->GetText(2), L"録音中 1.000 s");
        status.ShowHelpText(std::wstring(L"help"));
        EXPECT_TRUE(bar->IsSimple());
        // nullopt ends the help and brings the panes back, as id 0 does for a highlighted menu
        // item.
        status.ShowHelpText(std::nullopt);
        EXPECT_FALSE(bar->IsSimple());
    });
}

} // namespace
