// Mouse messages on the real main window's graph controls, through the
// operation engine to the listeners.
#include "ListenerFixture.h"

#include "platform/ui/Menu.h"

#include <climits>

namespace {

using namespace listeners_test;
using GraphMouse = ListenerFixture;

constexpr UINT kEditRange = 33105;

class MenuRecorder {
public:
    explicit MenuRecorder(UINT choice)
    {
        platform::ui::SetMenuChooser([this, choice](const CMenu& menu, POINT) {
            shown.push_back(Describe(menu));
            return choice;
        });
    }
    ~MenuRecorder() { platform::ui::SetMenuChooser({}); }
    std::vector<std::vector<std::string>> shown;
};

TEST_F(GraphMouse, DraggingOverTheTimeGraphInSelectModeShowsThatSpan)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        // Until the analysis draws the file, the graph gets a series so that it has a plot.
        GiveSeries(*g.timeGraph, {0.1, -0.1, 0.2, -0.2});
        const RECT plot = g.timeGraph->GetPlotRect(false);
        ASSERT_GT(plot.right - plot.left, 40);
        const int width = plot.right - plot.left, y = (plot.top + plot.bottom) / 2;
        const int x1 = plot.left + width / 4, x2 = plot.left + width * 3 / 4;

        dlg.SendMessage(WM_COMMAND, kEditRange, 0);
        CWnd& control = *g.timeGraph;
        control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{x1, y}));
        control.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(POINT{x2, y}));
        EXPECT_GT(g.timeGraph->rangeCursors[1].width, 0.4); // shown while dragging
        control.SendMessage(WM_LBUTTONUP, 0, At(POINT{x2, y}));
        EXPECT_EQ(g.timeGraph->rangeCursors[1].width, 0);
        EXPECT_NEAR(g.GetShownRangeStart(), 0.25, 0.03);
        EXPECT_NEAR(g.GetShownRangeEnd(), 0.75, 0.03);

        // A right click in select mode shows everything again, without a menu.
        MenuRecorder menus(0);
        control.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(POINT{x1, y}));
        control.SendMessage(WM_RBUTTONUP, 0, At(POINT{x1, y}));
        EXPECT_EQ(g.GetShownRangeStart(), 0);
        EXPECT_EQ(g.GetShownRangeEnd(), 1);
        EXPECT_TRUE(menus.shown.empty());
    });
}

TEST_F(GraphMouse, CursorDragCancelledByTheRightButtonLeavesNoCursorAndOpensNoMenu)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        GiveSeries(*g.timeGraph, {0.1, -0.1, 0.2, -0.2});
        const RECT plot = g.timeGraph->GetPlotRect(false);
        const int y = (plot.top + plot.bottom) / 2, x = (plot.left + plot.right) / 2;
        CWnd& control = *g.timeGraph;
        MenuRecorder menus(0);

        control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{x, y}));
        EXPECT_TRUE(g.HasCursor());
        control.SendMessage(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, At(POINT{x, y}));
        control.SendMessage(WM_RBUTTONUP, MK_LBUTTON, At(POINT{x, y}));
        control.SendMessage(WM_LBUTTONUP, 0, At(POINT{x, y}));
        EXPECT_FALSE(g.HasCursor());
        EXPECT_TRUE(menus.shown.empty());
    });
}

TEST_F(GraphMouse, RightClickNotTakenByTheModeOpensTheGraphsMenuAndRunsTheChoice)
{
    Run([&](CTonvistaDlg& dlg) {
        OpenSecond(dlg);
        Graph& g = dlg.GetGraph();
        dlg.SetValueRange(Graph::kTimeMax, 0, 0.5);
        GiveSeries(*g.timeGraph, {0.1, -0.1});
        const RECT plot = g.timeGraph->GetPlotRect(false);
        const int y = (plot.top + plot.bottom) / 2, x = (plot.left + plot.right) / 2;
        // Cursor mode without a cursor: the click is left to the menu; the
        // choice of "full range" fixes the time maximum at 1.
        MenuRecorder menus(35007);
        g.timeGraph->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(POINT{x, y}));
        g.timeGraph->SendMessage(WM_RBUTTONUP, 0, At(POINT{x, y}));
        ASSERT_EQ(menus.shown.size(), 1u);
        EXPECT_EQ(menus.shown[0][1], "35007");
        EXPECT_DOUBLE_EQ(g.GetTimeGraphMaxValue(), 1);

        // With the zoom's sign bit, a right click in zoom mode opens the menu too.
        GiveSeries(*g.frequencyGraph, {0.01, 0.02, 0.03});
        const RECT fplot = g.frequencyGraph->GetPlotRect(false);
        ASSERT_FALSE(IsRectEmpty(fplot));
        const LPARAM centre = At(POINT{(fplot.left + fplot.right) / 2, (fplot.top + fplot.bottom) / 2});
        dlg.SendMessage(WM_COMMAND, 33107, 0);
        const auto span = [&] { return std::pair{g.ShownProfile().MinFrequency, g.ShownProfile().MaxFrequency}; };
        g.frequencyGraph->SendMessage(WM_LBUTTONUP, 0, centre); // a zoom in first, so there is room to zoom out
        const auto zoomed = span();
        EXPECT_NE(zoomed, std::pair(20, 4000));
        g.frequencyGraph->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, centre);
        g.frequencyGraph->SendMessage(WM_RBUTTONUP, 0, centre);
        EXPECT_NE(span(), zoomed); // zoomed out, no menu
        ASSERT_EQ(menus.shown.size(), 1u);

        CSystemProfile::GetCurrent().System.OperationZoom |= INT_MIN;
        const auto before = span();
        g.frequencyGraph->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, centre);
        g.frequencyGraph->SendMessage(WM_RBUTTONUP, 0, centre);
        EXPECT_EQ(span(), before);
        ASSERT_EQ(menus.shown.size(), 2u);
        EXPECT_EQ(menus.shown[1][1], "35009");
    });
}

} // namespace
