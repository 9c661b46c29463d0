// The stored sonograph's picture follows its colour range, whoever changes
// it: the range edits and spins, pasted ranges, the context menu's ranges,
// the Shift+drag colour editor and the display-range window. The picture a
// change leaves, and the one the tab shows when it is left and shown again,
// must be the one a fresh start draws with that range in the settings.
#include "MainWindowFixture.h"

#include "MainWindow/Graphs/DisplayRangeText.h"
#include "Tools/CodomainDlg.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowCapture.h"
#include "ui/WindowUtility/ClipboardText.h"
#include "ui/WindowUtility/SpinValues.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <QImage>

#include <optional>
#include <utility>

namespace {

using namespace mainwin_test;
using Dialog::Graph;

constexpr UINT kPasteRange = 33109, kViewDisplayRange = 33203;
constexpr UINT kAutoRange = 35000, kFitToFrequencyGraph = 35013;
constexpr UINT kCodomainSonographMinEdit = 1235;

QImage Picture(Graph& graph) { return platform::ui::GrabWindowImage(graph.sonograph.get(), true); }

void TypeAndLeave(CWnd& owner, CEdit& edit, const char* text)
{
    edit.SetWindowText(GenericUtility::Utf8ToWide(text));
    edit.SetModify(true);
    owner.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(edit.GetDlgCtrlID()), EN_KILLFOCUS),
                      reinterpret_cast<LPARAM>(edit.GetSafeHwnd()));
}

// A right click on the sonograph with the context menu answered by id.
void ChooseFromSonographMenu(Graph& graph, UINT id)
{
    platform::ui::SetMenuChooser([id](const CMenu&, POINT) { return id; });
    CWnd& s = *graph.sonograph;
    const RECT r = WindowUtility::GetWindowRect(&s);
    const LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    s.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
    s.SendMessage(WM_RBUTTONUP, 0, at);
    platform::ui::SetMenuChooser({});
}

// A mouse message with Shift held, as the window's loop hands it on.
void ShiftMouse(CTonvistaDlg& dlg, UINT message, POINT screen, UINT keys)
{
    MSG m{};
    m.hwnd = dlg.GetGraph().sonograph->GetSafeHwnd();
    m.message = message;
    m.wParam = keys;
    m.pt = screen;
    dlg.PreTranslateMessage(&m);
}

// Shift+drag over the sonograph: two moves, then the button that ends it.
void DragColours(CTonvistaDlg& dlg, UINT endMessage)
{
    const RECT r = WindowUtility::GetWindowRect(dlg.GetGraph().sonograph.get());
    const POINT start{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ShiftMouse(dlg, WM_LBUTTONDOWN, start, MK_LBUTTON | MK_SHIFT);
    ASSERT_TRUE(dlg.GetGraph().colorEditor.IsDragging());
    // The first move analyses and keeps the columns, the second colours the kept ones.
    ShiftMouse(dlg, WM_MOUSEMOVE, POINT{start.x - 10, start.y + 15}, MK_LBUTTON | MK_SHIFT);
    ShiftMouse(dlg, WM_MOUSEMOVE, POINT{start.x - 30, start.y + 40}, MK_LBUTTON | MK_SHIFT);
    ShiftMouse(dlg, endMessage, POINT{start.x - 30, start.y + 40}, MK_SHIFT);
}

class SonographColours : public MainWindowFixture {
protected:
    // What a fresh start draws for the file with the colour range in the
    // settings: known good, whatever path a change took.
    QImage FreshPicture(const std::string& file, double lo, double hi)
    {
        CSystemProfile& settings = CSystemProfile::GetCurrent();
        settings = CSystemProfile();
        settings.Sonograph.MinValue = lo;
        settings.Sonograph.MaxValue = hi;
        QImage picture;
        Run([&](CTonvistaDlg& dlg) {
            dlg.OpenWaveFiles({file});
            bool follows = false;
            EXPECT_DOUBLE_EQ(dlg.GetGraph().GetSonographMinValue(&follows), lo);
            EXPECT_TRUE(follows);
            picture = Picture(dlg.GetGraph());
        });
        settings = CSystemProfile();
        return picture;
    }
};

using Range = std::pair<double, double>;
constexpr double kDefaultLo = 1e-4, kDefaultHi = 0.1;

TEST_F(SonographColours, EveryChangeOfTheColourRangeRecoloursTheStoredSonograph)
{
    struct Case {
        const char* name;
        std::function<void(CTonvistaDlg&)> change;
        // The range the user set, where the change names it; else the one
        // the window shows afterwards.
        std::optional<Range> range;
        bool restored = false; // the picture the data had before
    };
    const Case cases[] = {
        {"typed minimum", [](CTonvistaDlg& dlg) { TypeAndLeave(dlg, dlg.GetGraph().sonographMinValueEdit, "0.001"); },
         Range{0.001, kDefaultHi}},
        {"spun maximum, after its delay",
         [](CTonvistaDlg& dlg) {
             CSpinButtonCtrl& spin = dlg.GetGraph().sonographMaxValueSpin;
             const int pos = spin.GetPos32() - 45;
             spin.SetPos32(pos);
             dlg.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos),
                             reinterpret_cast<LPARAM>(spin.GetSafeHwnd()));
         },
         std::nullopt},
        {"pasted ranges",
         [](CTonvistaDlg& dlg) {
             auto ranges = Dialog::ParseDisplayRanges(GenericUtility::WideToUtf8(dlg.CopyDisplayRangeText()));
             ASSERT_TRUE(ranges);
             ranges->sonographMinValue = 0.002;
             ranges->sonographMaxValue = 0.02;
             WindowUtility::SetClipboardText(GenericUtility::Utf8ToWide(Dialog::FormatDisplayRanges(*ranges)));
             dlg.SendMessage(WM_COMMAND, kPasteRange);
         },
         Range{0.002, 0.02}},
        {"auto range from the menu", [](CTonvistaDlg& dlg) { ChooseFromSonographMenu(dlg.GetGraph(), kAutoRange); },
         std::nullopt},
        {"fitted to the frequency graph",
         [](CTonvistaDlg& dlg) {
             TypeAndLeave(dlg, dlg.GetGraph().frequencyMinValueEdit, "0.003");
             ChooseFromSonographMenu(dlg.GetGraph(), kFitToFrequencyGraph);
         },
         Range{0.003, kDefaultHi}},
        {"colour editor, kept", [](CTonvistaDlg& dlg) { DragColours(dlg, WM_LBUTTONUP); }, std::nullopt},
        {"colour editor, undone", [](CTonvistaDlg& dlg) { DragColours(dlg, WM_RBUTTONUP); },
         Range{kDefaultLo, kDefaultHi}, true},
        {"display-range window",
         [](CTonvistaDlg& dlg) {
             dlg.SendMessage(WM_COMMAND, kViewDisplayRange);
             Dialog::CCodomainDlg* window = dlg.GetCodomainDlg();
             ASSERT_NE(window, nullptr);
             auto* edit = static_cast<CEdit*>(window->GetDlgItem(kCodomainSonographMinEdit));
             ASSERT_NE(edit, nullptr);
             TypeAndLeave(*window, *edit, "0.0005");
         },
         Range{0.0005, kDefaultHi}},
        {"typed into the main window while the display-range window is open",
         [](CTonvistaDlg& dlg) {
             dlg.SendMessage(WM_COMMAND, kViewDisplayRange);
             TypeAndLeave(dlg, dlg.GetGraph().sonographMaxValueEdit, "0.01");
         },
         Range{kDefaultLo, 0.01}},
    };
    // The fixture the issue names: a sweep lights rows across the whole span.
    const std::string sweep = Folder().string() + "/sweep.wav";
    ASSERT_TRUE(korvex_test::WriteSweepWav(sweep, 44100, 3 * 44100, 200, 8000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage after, shownAgain;
        Range shown;
        Run([&](CTonvistaDlg& dlg) {
            dlg.OpenWaveFiles({sweep});
            Graph& graph = dlg.GetGraph();
            const QImage before = Picture(graph);
            ASSERT_FALSE(before.isNull());
            c.change(dlg);
            // A spin applies 500 ms after its last turn.
            const bool changed = korvex_test::PumpUntil(
                [&] {
                    after = Picture(graph);
                    return after != before;
                },
                c.restored ? 0 : 20);
            EXPECT_NE(changed, c.restored);
            // Analysed afresh with the range now in force.
            dlg.GetTabPart().SetCurSel(0, true);
            dlg.GetTabPart().SetCurSel(2, true);
            shownAgain = Picture(graph);
            EXPECT_EQ(shownAgain == before, c.restored);
            shown = {graph.GetSonographMinValue(), graph.GetSonographMaxValue()};
        });
        if (c.range) {
            EXPECT_DOUBLE_EQ(shown.first, c.range->first);
            EXPECT_DOUBLE_EQ(shown.second, c.range->second);
        }
        const Range range = c.range.value_or(shown);
        const QImage fresh = FreshPicture(sweep, range.first, range.second);
        ASSERT_FALSE(fresh.isNull());
        EXPECT_TRUE(after == fresh) << "the picture the change left";
        EXPECT_TRUE(shownAgain == fresh) << "the picture shown again";
    }
}

} // namespace
