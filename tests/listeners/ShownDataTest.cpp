// What the real main window shows for the data of each tab: the snapshots
// of the frequency graph following the spectra, the display ranges each data
// keeps, the ranges Copy Range writes, the second time graph's place, and
// the settings and windows the window hands on.
#include "ListenerFixture.h"

#include "MainWindow/Graphs/DisplayRangeText.h"
#include "Options/OptionDlg.h"
#include "Options/OptionPages.h"
#include "Tools/CodomainDlg.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menu.h"
#include "tests/support/SineWav.h"
#include "ui/WindowUtility/ClipboardText.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <algorithm>
#include <functional>

namespace {

using namespace listeners_test;

// The tests run inside the callback of Run, open two tone files and then drive the window as a
// user would: tabs, context menus, edits, clipboard commands and settings changes. Results are
// read back from the graphs, the edits, the range window, the clipboard or the current settings.
// Steps within a test build on each other, because ranges and snapshots set on one tab are meant
// to outlast a switch to another. The settings, the clipboard and the menu and file dialog
// choosers are reached through global calls, so the helpers clear what they installed.
constexpr UINT kEditCopyRange = 33108, kEditPasteRange = 33109;
// These indices hold once OpenTwo has run. The live and recording tabs come first, and the two
// files follow in the order of the path list.
constexpr int kLiveTab = 0, kRecordingTab = 1, kQuietTab = 2, kLoudTab = 3;

// A settings change as the option sheet applies it.
class Change : public Dialog::COptionDlg::IModifySystemProfile {
public:
    explicit Change(std::function<void(CSystemProfile&)> f) : f(std::move(f)) {}
    // The profile is edited in place, so fields the function does not touch keep their values.
    void Modify(CSystemProfile& profile) override { f(profile); }

private:
    std::function<void(CSystemProfile&)> f;
};

class ShownData : public ListenerFixture {
protected:
    // Two one-second 8 kHz files: a quiet 440 Hz tone (tab 2) and a loud 1 kHz one (tab 3).
    void OpenTwo(CTonvistaDlg& dlg)
    {
        const std::string quiet = Folder().string() + "/quiet.wav", loud = Folder().string() + "/loud.wav";
        // The two tones differ in pitch and fivefold in amplitude, so each spectrum has its peak
        // in another place and the loud one dominates at 1 kHz.
        ASSERT_TRUE(korvex_test::WriteSineWav(quiet, 1, 8000, 8000, 440, 0.1));
        ASSERT_TRUE(korvex_test::WriteSineWav(loud, 1, 8000, 8000, 1000, 0.5));
        dlg.OpenPathList(quiet + "\n" + loud + "\n");
        // The tab constants depend on this count: two tabs that were there before, plus one for
        // each file.
        ASSERT_EQ(dlg.GetTabPart().GetTabCount(), 4);
    }
    static void Select(CTonvistaDlg& dlg, int tab) { dlg.GetTabPart().SetCurSel(tab, true); }

    // The context menu of a graph, answered with one item.
    static void Choose(CTonvistaDlg& dlg, std::uint32_t type, UINT item)
    {
        // The answer has to be in place before the menu opens, since the chooser is asked while
        // ShowContextMenu runs. It is removed afterwards so that a later menu does not get this
        // item.
        platform::ui::SetMenuChooser([item](const CMenu&, POINT) { return item; });
        ListenerOf(dlg, type).ShowContextMenu(POINT{0, 0}, type);
        platform::ui::SetMenuChooser({});
    }

    // Typed into an edit of the main window, then left.
    static void Type(CTonvistaDlg& dlg, CEdit& edit, UINT id, const std::wstring& text)
    {
        edit.SetWindowText(text);
        // Setting the text of a Win32 edit from code clears its modified flag, so the flag is set
        // after the text to make the change look typed. The notification then carries the control
        // id in the low word and EN_KILLFOCUS in the high word.
        edit.SetModify(true);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit.GetSafeHwnd()));
    }

    static std::string CopyRange(CTonvistaDlg& dlg)
    {
        // The clipboard is emptied first, so a copy command that writes nothing returns an empty
        // string and not the result of an earlier copy.
        WindowUtility::SetClipboardText(L"");
        dlg.SendMessage(WM_COMMAND, kEditCopyRange, 0);
        return GenericUtility::WideToUtf8(WindowUtility::GetClipboardText());
    }

    // The copy is independent of the graph's own buffer, so a spectrum saved here can still be
    // compared after another tab has been shown.
    static std::vector<double> Values(const fast_stl::fast_vector<double>& v) { return {v.begin(), v.end()}; }
};

TEST_F(ShownData, SnapshotsFollowTheSpectraShownAndAModeChangeDropsThem)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenTwo(dlg);
        Graph& g = dlg.GetGraph();
        Select(dlg, kLoudTab);
        const std::vector<double> loud = Values(*g.GetGraphData(Graph::kFrequencyGraph));
        Select(dlg, kQuietTab);
        const std::vector<double> quiet = Values(*g.GetGraphData(Graph::kFrequencyGraph));
        ASSERT_EQ(quiet.size(), loud.size());
        // The strongest bin of the loud spectrum marks its tone. The tenfold gap required there
        // makes a kept quiet value easy to tell from a value taken over from the loud file.
        const auto toneBin = static_cast<std::size_t>(std::max_element(loud.begin(), loud.end()) - loud.begin());
        ASSERT_GT(loud[toneBin], 10 * quiet[toneBin]);

        // The check runs for each bin with the snapshot value, the quiet value it started from and
        // the loud value now shown.
        struct Case {
            UINT item;
            // The snapshot after the loud file was shown, bin by bin.
            std::function<void(double snapshot, double before, double now)> check;
        } cases[] = {
            {35011, [](double s, double before, double) { EXPECT_EQ(s, before); }},                    // fixed copy
            {35015, [](double s, double before, double now) { EXPECT_EQ(s, std::max(before, now)); }}, // peak hold
            // A decaying peak takes a louder value at once and otherwise falls from where it was.
            {35016,
             [](double s, double before, double now) {
                 // The speed of the decay is left open. If a bin held 0.5 and the new value is
                 // 0.1, anything from 0.1 to 0.5 passes.
                 if (now >= before)
                     EXPECT_EQ(s, now);
                 else
                     EXPECT_TRUE(s <= before && s >= now) << s << " " << before << " " << now;
             }},
        };
        // Each round starts on the quiet tab with no snapshot and ends by removing its own, so the
        // three kinds do not influence each other.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.item);
            Select(dlg, kQuietTab);
            Choose(dlg, Graph::kFrequencyGraph, c.item);
            // This is a reference, not a copy: the later lines see the snapshot change with the
            // tab and become empty on removal. Its address is also what series 1 of the graph has
            // to point to.
            const fast_stl::fast_vector<double>& snapshot = g.GetSnapshots().Snapshot();
            ASSERT_EQ(Values(snapshot), quiet);
            // Changing the tab brings in the second spectrum, and with it the update of the
            // snapshot.
            Select(dlg, kLoudTab);
            EXPECT_EQ(g.frequencyGraph->series[1], &snapshot);
            ASSERT_EQ(snapshot.size(), quiet.size());
            for (std::size_t k = 0; k < snapshot.size(); ++k)
                c.check(snapshot[k], quiet[k], loud[k]);
            // At the tone's bin the loud value is the larger one, so both peak kinds must have
            // taken it, while the fixed copy still holds the quiet value.
            EXPECT_EQ(snapshot[toneBin], c.item == 35011 ? quiet[toneBin] : loud[toneBin]);
            Choose(dlg, Graph::kFrequencyGraph, c.item); // the shown kind again removes it
            EXPECT_TRUE(snapshot.empty());
            EXPECT_EQ(g.frequencyGraph->series[1], nullptr);
        }

        // Another mode leaves no snapshot of the old one, on either graph.
        Choose(dlg, Graph::kFrequencyGraph, 35015);
        // Without a snapshot at this point, finding none after the mode change would prove
        // nothing.
        ASSERT_FALSE(g.GetSnapshots().Snapshot().empty());
        Change phase([](CSystemProfile& p) { p.FrequencyGraph.Mode = 1; });
        dlg.ApplyModification(&phase);
        EXPECT_TRUE(g.GetSnapshots().Snapshot().empty());
        EXPECT_EQ(g.frequencyGraph->series[1], nullptr);
        EXPECT_EQ(g.frequencyGraph2->series[1], nullptr);
    });
}

TEST_F(ShownData, CopyRangeWritesTheSpansShownAndAPasteElsewhereCopiesBackTheSame)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenTwo(dlg);
        Graph& g = dlg.GetGraph();
        // Rows run in order and their ranges stay with the tab, so the zoom starts from the typed
        // 300 to 3000 Hz. The zoom passes a start and a width: 500.4 and 500.4 + 999.8 = 1500.2
        // round to 500 and 1500.
        struct Case {
            const char* what;
            int tab;
            std::function<void()> act;
            int minFrequency, maxFrequency;
        } cases[] = {
            {"typed", kQuietTab,
             [&] {
                 Type(dlg, g.frequencyMinEdit, Graph::kFreqMinEdit, L"300");
                 Type(dlg, g.frequencyMaxEdit, Graph::kFreqMaxEdit, L"3000");
             },
             300, 3000},
            {"zoomed", kQuietTab,
             [&] { ListenerOf(dlg, Graph::kFrequencyGraph).OnZoomInX(500.4, 999.8, Graph::kFrequencyGraph); }, 500,
             1500},
            {"pasted", kQuietTab,
             [&] {
                 // The text sets nine values in three sections: three for the time graph, four for
                 // the frequency graph and two for the sonograph. The frequency maximum of 1e6
                 // lies beyond the axis on purpose and comes back as 10000 further down.
                 WindowUtility::SetClipboardText(L"[TimeGraph]\nMinTime=0.25\nMaxTime=0.75\nMaxValue=0.5\n"
                                                 L"[FrequencyGraph]\nMinFrequency=100\nMaxFrequency=2000\n"
                                                 L"MinValue=0.001\nMaxValue=1e6\n[Sonograph]\nMinValue=0.01\n"
                                                 L"MaxValue=0.5\n");
                 dlg.SendMessage(WM_COMMAND, kEditPasteRange, 0);
             },
             100, 2000},
            {"live", kLiveTab,
             [&] {
                 Type(dlg, g.frequencyMinEdit, Graph::kFreqMinEdit, L"50");
                 Type(dlg, g.frequencyMaxEdit, Graph::kFreqMaxEdit, L"1234");
             },
             50, 1234},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The tab is chosen before the action, because edits, zoom and paste all work on the
            // data currently shown.
            Select(dlg, c.tab);
            c.act();
            // The span is checked by two routes, the copied text and the edits, which must agree.
            // The parse result is tested before it is read, since text that does not parse gives
            // no ranges.
            const auto copied = Dialog::ParseDisplayRanges(CopyRange(dlg));
            ASSERT_TRUE(copied);
            EXPECT_EQ(copied->minFrequency, c.minFrequency);
            EXPECT_EQ(copied->maxFrequency, c.maxFrequency);
            EXPECT_EQ(g.frequencyMinEdit.GetWindowText(), std::to_wstring(c.minFrequency));
            EXPECT_EQ(g.frequencyMaxEdit.GetWindowText(), std::to_wstring(c.maxFrequency));
        }

        // The pasted file still shows 0.25-0.75 s and 100-2000 Hz: copied, pasted onto
        // the other file and copied from there, the nine values stay.
        Select(dlg, kQuietTab);
        // The quiet tab was left for the live one in the last row, so this copy also shows that
        // its pasted ranges survived the switch.
        const std::string first = CopyRange(dlg);
        const auto ranges = Dialog::ParseDisplayRanges(first);
        ASSERT_TRUE(ranges);
        EXPECT_EQ(ranges->minTime, 0.25);
        EXPECT_EQ(ranges->maxTime, 0.75);
        EXPECT_EQ(ranges->frequencyMaxValue, 10000); // pasted as 1e6, kept within the axis
        Select(dlg, kLoudTab);
        // The loud file must differ beforehand; otherwise the equality at the end would hold even
        // if the paste did nothing.
        EXPECT_NE(CopyRange(dlg), first);
        // The copy just made replaced the clipboard's content, so the first text has to be put
        // back before pasting.
        WindowUtility::SetClipboardText(GenericUtility::Utf8ToWide(first));
        dlg.SendMessage(WM_COMMAND, kEditPasteRange, 0);
        // Comparing the whole text covers all nine values at once, including how they are written.
        EXPECT_EQ(CopyRange(dlg), first);
    });
}

TEST_F(ShownData, EachDataKeepsItsRangesAndTheRangeWindowShowsEveryChange)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenTwo(dlg);
        Graph& g = dlg.GetGraph();
        Dialog::CCodomainDlg* window = dlg.GetCodomainDlg();
        ASSERT_NE(window, nullptr);
        // Reads the edit in the range window that belongs to the given value, so the window is
        // checked by what it displays and not by stored numbers.
        const auto windowText = [&](Dialog::CCodomainDlg::GraphType type) {
            return window->GetDlgItem(Dialog::CCodomainDlg::EditId(type))->GetWindowText();
        };
        struct Shown {
            std::wstring minFrequency, maxFrequency, timeMax, sonographMax;
        };
        // Takes the texts of four edits at one moment, for comparison field by field after a tab
        // change.
        const auto shown = [&] {
            return Shown{g.frequencyMinEdit.GetWindowText(), g.frequencyMaxEdit.GetWindowText(),
                         g.timeMaxValueEdit.GetWindowText(), g.sonographMaxValueEdit.GetWindowText()};
        };

        Select(dlg, kQuietTab);
        Type(dlg, g.frequencyMinEdit, Graph::kFreqMinEdit, L"300");
        Type(dlg, g.frequencyMaxEdit, Graph::kFreqMaxEdit, L"3000");
        Type(dlg, g.timeMaxValueEdit, Graph::kTimeMaxValueEdit, L"0.25");
        EXPECT_EQ(windowText(Dialog::CCodomainDlg::kTimeMax), L"0.25");
        // Ranges set from a graph reach the window too.
        dlg.SetValueRange(Graph::kSonographMin | Graph::kSonographMax, 0.002, 0.2);
        // The call set two values through combined flags, 0.002 for the minimum and 0.2 for the
        // maximum; the maximum is the one read here.
        EXPECT_EQ(windowText(Dialog::CCodomainDlg::kSonographMax), L"0.2");

        // Half the capture's sample rate is the highest frequency it can hold, so a rate of 44100
        // would give 22050. It is taken from the settings because the live data need not share the
        // files' 8 kHz.
        const std::wstring liveNyquist =
            std::to_wstring(CSystemProfile::GetCurrent().Capture.Format.nSamplesPerSec / 2);
        // The quiet tab appears twice, once after the loud file and once after the live data, to
        // show that neither visit changed its ranges. The others must in turn show none of its
        // values: the sonograph maximum reads 0.1 there and 0.2 on the quiet tab.
        struct Step {
            int tab;
            Shown expected;
            std::wstring windowTimeMax;
        } steps[] = {
            {kLoudTab, {L"20", L"4000", L"1", L"0.1"}, L"1"}, // the settings' values
            {kQuietTab, {L"300", L"3000", L"0.25", L"0.2"}, L"0.25"},
            {kLiveTab, {L"20", liveNyquist, L"1", L"0.1"}, L"1"}, // the capture's whole span
            {kQuietTab, {L"300", L"3000", L"0.25", L"0.2"}, L"0.25"},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.tab);
            Select(dlg, s.tab);
            const Shown now = shown();
            EXPECT_EQ(now.minFrequency, s.expected.minFrequency);
            EXPECT_EQ(now.maxFrequency, s.expected.maxFrequency);
            EXPECT_EQ(now.timeMax, s.expected.timeMax);
            EXPECT_EQ(now.sonographMax, s.expected.sonographMax);
            // The range window has to follow the tab as well, although nothing was typed or set in
            // this step.
            EXPECT_EQ(windowText(Dialog::CCodomainDlg::kTimeMax), s.windowTimeMax);
        }
    });
}

TEST_F(ShownData, TheSecondTimeGraphHalvesThePaneOnlyWhenItHasABlockToShow)
{
    // The mode is set before Run, so the first rows test the effect of the data alone, with the
    // settings already allowing a second graph.
    CSystemProfile::GetCurrent().TimeGraph.Mode = 1;
    Run([&](CTonvistaDlg& dlg) {
        OpenTwo(dlg);
        Graph& g = dlg.GetGraph();
        const auto layout = [&] {
            // Both rectangles are taken relative to the dialog. Equal heights mean that the first
            // graph fills the frame; a smaller height means that it shares the pane.
            const RECT frame = WindowUtility::GetWindowRectIn(dlg.GetDlgItem(1003), &dlg);
            const RECT first = WindowUtility::GetWindowRectIn(g.timeGraph.get(), &dlg);
            const bool full = first.bottom - first.top == frame.bottom - frame.top;
            return std::pair{g.timeGraph2->IsWindowVisible(), full};
        };
        // The last two rows name no tab and rely on the file chosen by the third: the mode alone
        // takes the second graph away and brings it back.
        struct Case {
            const char* what;
            std::function<void()> act;
            bool second;
        } cases[] = {
            {"live", [&] { Select(dlg, kLiveTab); }, false},
            {"empty recording", [&] { Select(dlg, kRecordingTab); }, false},
            {"file", [&] { Select(dlg, kQuietTab); }, true},
            {"graph mode",
             [&] {
                 Change graphOnly([](CSystemProfile& p) { p.TimeGraph.Mode = 0; });
                 dlg.ApplyModification(&graphOnly);
             },
             false},
            {"cursor mode again",
             [&] {
                 Change cursor([](CSystemProfile& p) { p.TimeGraph.Mode = 1; });
                 dlg.ApplyModification(&cursor);
             },
             true},
        };
        for (const Case& c : cases) {
            c.act();
            // The two results must be opposite. With a second graph the pair is true and false;
            // without one it is false and true, so a hidden graph that leaves its half of the pane
            // empty fails too.
            EXPECT_EQ(layout(), std::pair(c.second, !c.second)) << c.what;
        }
    });
}

TEST_F(ShownData, SettingsAndWindowsReachWhatUsesThem)
{
    // The values are chosen so that later steps can be seen: multithreading starts off to be
    // switched on below, and the automatic buffer adjustment is off so that the menu item has to
    // do the work.
    CSystemProfile::GetCurrent().System.EnableMultiThread = false;
    CSystemProfile::GetCurrent().System.HitTestMaxSize = 25;
    CSystemProfile::GetCurrent().System.HitTestResolution = 0.5;
    CSystemProfile::GetCurrent().Sonograph.AutoAdjustBufferSize = false;
    std::vector<std::string> folders;
    const std::string chosen = Folder().string() + "/quiet.wav";
    // Each request's start folder is recorded and answered with the same file. The lambda refers
    // to local variables, so it has to be removed before they go out of scope.
    platform::ui::SetFileDialogChooser([&](const platform::ui::FileDialogRequest& r) {
        folders.push_back(r.folder);
        return std::optional<std::vector<std::string>>{{chosen}};
    });
    Run([&](CTonvistaDlg& dlg) {
        OpenTwo(dlg);
        Graph& g = dlg.GetGraph();
        // The hit test settings must reach all four line graphs, including the second ones.
        for (const Control::CGraphCtrl* graph :
             {g.timeGraph.get(), g.timeGraph2.get(), g.frequencyGraph.get(), g.frequencyGraph2.get()}) {
            EXPECT_EQ(graph->hitToleranceMax, 25);
            EXPECT_EQ(graph->hitToleranceResolution, 0.5);
        }
        EXPECT_FALSE(g.analysis.sonograph.IsMultiThread());
        Change multi([](CSystemProfile& p) { p.System.EnableMultiThread = true; });
        dlg.ApplyModification(&multi);
        EXPECT_TRUE(g.analysis.sonograph.IsMultiThread());

        // The option sheet learns the format of each shown data.
        Dialog::COptionDlgAnalysis* analysis = nullptr;
        // The analysis page is found by its type, not by a fixed number; for other pages the cast
        // gives null and they are passed over.
        for (const auto& [number, index] : dlg.GetOptionDlg()->GetPageNumbers())
            if (auto* page = dynamic_cast<Dialog::COptionDlgAnalysis*>(dlg.GetOptionDlg()->GetPageByNumber(number)))
                analysis = page;
        ASSERT_NE(analysis, nullptr);
        Select(dlg, kLoudTab);
        EXPECT_EQ(analysis->ShownFormat().nSamplesPerSec, 8000u);

        // The buffer item adjusts even without the automatic adjustment.
        const SIZE fitting = g.sonograph->GetFittingBufferSize(WindowUtility::GetClientRect(g.sonograph.get()));
        // The fitting size is measured before the menu item is chosen, and it must not be empty,
        // or the two comparisons below would say little.
        ASSERT_GT(fitting.cx, 0);
        Choose(dlg, Graph::kSonograph, 35014);
        EXPECT_EQ(CSystemProfile::GetCurrent().Sonograph.Width, fitting.cx);
        EXPECT_EQ(CSystemProfile::GetCurrent().Sonograph.Height, fitting.cy);

        // The four tool windows are of the window's docking group.
        ASSERT_EQ(dlg.syncWindow.members.size(), 5u);
        Dialog::CCodomainDlg* ranges = dlg.GetCodomainDlg();
        EXPECT_EQ(ranges->syncWindow.members, dlg.syncWindow.members);
        EXPECT_EQ(ranges->syncWindow.window, ranges);

        // A file dialog starts in the folder the last one ended in, kept in the settings.
        dlg.OnFileOpen();
        // The chosen file lies in the test folder, so that folder is stored with a trailing slash.
        // The second dialog must then be asked to start there, which the second recorded request
        // confirms.
        EXPECT_EQ(CSystemProfile::GetCurrent().System.FileDialogLastVisited, Folder().string() + "/");
        dlg.OnFileOpen();
        ASSERT_EQ(folders.size(), 2u);
        EXPECT_EQ(folders[1], Folder().string() + "/");
    });
    platform::ui::SetFileDialogChooser({});
}

} // namespace
