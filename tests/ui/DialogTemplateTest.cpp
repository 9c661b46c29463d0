// The dialog base templates driven through the layer: dragging by the
// background, docking and snapping on the layer's move loop and after moves
// the window manager made, resizable dialogs with a grip and a status bar,
// and the tool tips of the controls.
#include "TestSupport.h"

#include "platform/core/Resource.h"
#include "platform/ui/Dialog.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"
#include "ui/Dialog/ResizableDialog.h"
#include "ui/Dialog/SyncWindowImpl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

using testing_support::EnsureApp;
using testing_support::RectText;

namespace {

constexpr UINT IDD_TOOL = 200, IDC_TAKE = 300, IDC_GO = 301;

const char* kResources = R"(id IDD_TOOL 200
id IDC_TAKE 300
id IDC_GO 301
dialog IDD_TOOL 0 0 160 80 "Tool"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU|WS_THICKFRAME
  control Edit IDC_TAKE 7 7 100 12 "" WS_TABSTOP|WS_BORDER
  control Button IDC_GO 7 24 50 14 "Go" WS_TABSTOP
  control Button IDOK 100 60 50 14 "OK" BS_DEFPUSHBUTTON|WS_TABSTOP
end
)";

const platform::StringTableEntry kStrings[] = {
    {IDC_TAKE, "録音の名前"},
    {IDOK, "never shown: OK"},
    {Dialog::kStatusBarId, "never shown: the grip"},
};
const platform::ResourceRegistrar kRegisterStrings{kStrings};

const platform::ui::ResourceFile& Resources()
{
    static platform::ui::ResourceFile res = testing_support::ParseResources(kResources);
    return res;
}

class TemplateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        platform::ui::SetResources(&Resources());
    }
    void TearDown() override
    {
        Dialog::BindWindowSettings({});
        platform::ui::SetResources(nullptr);
    }
};

// Mouse input at points fixed on the screen, whatever the window does meanwhile.
void MouseAt(CWnd& wnd, QEvent::Type type, QPoint screen, Qt::MouseButtons held = Qt::LeftButton)
{
    QWidget* w = wnd.GetWidget();
    const QPointF local(w->mapFromGlobal(screen));
    QMouseEvent e(type, local, QPointF(screen), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press at from, moves through the points, a release at the last one.
void Drag(CWnd& wnd, QPoint from, std::initializer_list<QPoint> to)
{
    MouseAt(wnd, QEvent::MouseButtonPress, from);
    QPoint last = from;
    for (QPoint p : to) {
        MouseAt(wnd, QEvent::MouseMove, p);
        last = p;
    }
    MouseAt(wnd, QEvent::MouseButtonRelease, last, Qt::NoButton);
}

// Shown first, so that the frame is known and the rectangle is the frame's.
void ShowAt(CWnd& wnd, const RECT& rect)
{
    wnd.ShowWindow(true);
    wnd.MoveWindow(rect);
}

QPoint ScreenOf(CWnd& wnd, int x, int y) { return wnd.GetWidget()->mapToGlobal(QPoint(x, y)); }

RECT WindowRect(CWnd& wnd)
{
    RECT r;
    wnd.GetWindowRect(&r);
    return r;
}

using DraggableDialog = Dialog::CNCSimulateDialogEx<CDialog, HTCAPTION>;

} // namespace

TEST_F(TemplateFixture, TheBareBackgroundDragsTheDialogWhileTheSettingIsOn)
{
    bool simulate = true;
    Dialog::BindWindowSettings({[&] { return simulate; }, {}});
    DraggableDialog dlg(IDD_TOOL, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_TOOL));
    ShowAt(dlg, RECT{100, 100, 340, 230});
    RECT edit;
    dlg.GetDlgItem(IDC_TAKE)->GetWindowRect(&edit);

    const QPoint background = ScreenOf(dlg, 200, 110);
    Drag(dlg, background, {background + QPoint(30, 20)});
    EXPECT_EQ(RectText(WindowRect(dlg)), "130,120,370,250");

    // A press on a control is the control's own.
    const QPoint onEdit(edit.left + 5, edit.top + 5);
    Drag(*dlg.GetDlgItem(IDC_TAKE), onEdit, {onEdit + QPoint(30, 20)});
    EXPECT_EQ(RectText(WindowRect(dlg)), "130,120,370,250");

    // The setting is read at each press.
    simulate = false;
    const QPoint again = ScreenOf(dlg, 200, 110);
    Drag(dlg, again, {again + QPoint(30, 20)});
    EXPECT_EQ(RectText(WindowRect(dlg)), "130,120,370,250");
}

TEST_F(TemplateFixture, ATransparentPagePassesThePressToTheWindowBeneath)
{
    // A page answers HTTRANSPARENT as an unsigned 32-bit value; the sheet's
    // own dialog beneath it answers HTCAPTION.
    Dialog::BindWindowSettings({[] { return true; }, {}});
    Dialog::CNCSimulateDialogEx<CWnd, HTCAPTION> sheet;
    Dialog::CNCSimulateDialogEx<CWnd, 0xFFFFFFFF> page;
    ASSERT_TRUE(sheet.Create(nullptr, RECT{50, 50, 250, 200}));
    ASSERT_TRUE(page.Create(&sheet, RECT{10, 10, 150, 100}, 1));
    ShowAt(sheet, RECT{50, 50, 250, 200});
    const QPoint onPage = ScreenOf(page, 20, 20);
    Drag(page, onPage, {onPage + QPoint(-20, 15)});
    EXPECT_EQ(RectText(WindowRect(sheet)), "30,65,230,215");
}

namespace {

class SyncWnd : public Dialog::CSyncWindowImpl<CWnd> {};
class MasterWnd : public Dialog::CSyncMasterWindowImpl<Dialog::CNCSimulateDialogEx<CWnd, HTCAPTION>> {};

// A master and one tool window in one group.
struct Group {
    MasterWnd master;
    SyncWnd tool;
    bool enabled = true;
    int threshold = 10;

    Group(const RECT& masterRect, const RECT& toolRect)
    {
        Dialog::BindWindowSettings({[] { return true; }, {}});
        master.simulateCaption = [] { return true; };
        EXPECT_TRUE(master.Create(nullptr, masterRect));
        EXPECT_TRUE(tool.Create(nullptr, toolRect));
        boost::function<bool()> on = [this] { return enabled; };
        boost::function<int()> distance = [this] { return threshold; };
        master.InitializeSyncWindow(on, distance, nullptr);
        master.syncWindow.members.push_back(&tool.syncWindow);
        tool.InitializeSyncWindow(on, distance, &master.syncWindow);
        ShowAt(master, masterRect);
        ShowAt(tool, toolRect);
    }
};

} // namespace

TEST_F(TemplateFixture, MessagesStartAndEndTracking)
{
    const struct {
        UINT message;
        WPARAM wParam;
        int trackMode;
    } cases[] = {
        {WM_SYSCOMMAND, SC_MOVE, 1},
        {WM_SYSCOMMAND, SC_SIZE, 1},
        {WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0}, // compared whole: the press began it already
        {WM_SYSCOMMAND, SC_MAXIMIZE, 2},
        {WM_SYSCOMMAND, SC_RESTORE, 2},
        {WM_SYSCOMMAND, 0xF020, 0}, // minimise
        {WM_NCLBUTTONDOWN, HTNOWHERE, 1},
        {WM_NCLBUTTONDBLCLK, HTNOWHERE, 2},
    };
    Group g(RECT{0, 0, 100, 100}, RECT{200, 0, 300, 100});
    for (const auto& c : cases) {
        g.tool.syncWindow.EndTracking();
        g.tool.SendMessage(c.message, c.wParam);
        EXPECT_EQ(g.tool.syncWindow.trackMode, c.trackMode) << c.message << " " << c.wParam;
        g.tool.SendMessage(WM_LBUTTONUP);
        EXPECT_EQ(g.tool.syncWindow.trackMode, 0);
    }
    g.enabled = false;
    g.tool.SendMessage(WM_SYSCOMMAND, SC_MOVE);
    EXPECT_EQ(g.tool.syncWindow.trackMode, 0);
}

namespace {

// The shape of the program's settings record that the sync windows read.
struct Profile {
    struct System {
        bool EnableSyncWindows = true;
        int SnappingThreshold = 10;
        bool IsSyncWindowsEnabled() const { return EnableSyncWindows; }
        int GetSnappingThreshold() const { return SnappingThreshold; }
    };
    struct System System;
};

} // namespace

TEST_F(TemplateFixture, TheSettingsRecordIsReadAtEachUse)
{
    Profile profile;
    SyncWnd master, tool;
    ASSERT_TRUE(master.Create(nullptr, RECT{0, 0, 100, 100}));
    ASSERT_TRUE(tool.Create(nullptr, RECT{0, 0, 100, 100}));
    ShowAt(master, RECT{100, 100, 200, 200});
    ShowAt(tool, RECT{400, 100, 500, 200});
    master.InitializeSyncWindow(profile, nullptr);
    master.syncWindow.members.push_back(&tool.syncWindow);
    tool.InitializeSyncWindow(profile, &master.syncWindow);
    auto snapped = [&] {
        tool.SendMessage(WM_SYSCOMMAND, SC_MOVE);
        RECT moving{206, 100, 306, 200};
        tool.SendMessage(WM_MOVING, 0, reinterpret_cast<LPARAM>(&moving));
        tool.SendMessage(WM_LBUTTONUP);
        return moving.left;
    };
    EXPECT_EQ(snapped(), 200);
    profile.System.SnappingThreshold = 5;
    EXPECT_EQ(snapped(), 206);
    profile.System.SnappingThreshold = 10;
    profile.System.EnableSyncWindows = false;
    EXPECT_EQ(snapped(), 206);
}

TEST_F(TemplateFixture, DraggedByItsBackgroundTheMasterSnapsAndThenCarriesTheDockedWindow)
{
    Group g(RECT{100, 100, 300, 250}, RECT{400, 100, 500, 300});
    // 95 to the right leaves the right edge 5 pixels short of the tool window,
    // and the tops 3 pixels apart: pulled onto its edge and into line.
    const QPoint start = ScreenOf(g.master, 50, 50);
    Drag(g.master, start, {start + QPoint(40, 0), start + QPoint(95, 3)});
    EXPECT_EQ(RectText(WindowRect(g.master)), "200,100,400,250");
    EXPECT_EQ(RectText(WindowRect(g.tool)), "400,100,500,300"); // not docked during that drag

    // Now touching: the tool window follows and keeps its edge on the master's.
    const QPoint next = ScreenOf(g.master, 50, 50);
    Drag(g.master, next, {next + QPoint(-60, 30)});
    EXPECT_EQ(RectText(WindowRect(g.master)), "140,130,340,280");
    EXPECT_EQ(RectText(WindowRect(g.tool)), "340,130,440,330");
    EXPECT_EQ(g.master.syncWindow.trackMode, 0); // the release ended tracking

    // Threshold 0: nothing snaps, docking still works.
    g.threshold = 0;
    const QPoint third = ScreenOf(g.master, 50, 50);
    Drag(g.master, third, {third + QPoint(0, 10)});
    EXPECT_EQ(RectText(WindowRect(g.tool)), "340,140,440,340");
}

TEST_F(TemplateFixture, ADoubleClickOnTheBackgroundTracksOneStep)
{
    Group g(RECT{100, 100, 300, 250}, RECT{300, 100, 400, 200});
    const QPoint at = ScreenOf(g.master, 50, 50);
    MouseAt(g.master, QEvent::MouseButtonPress, at);
    MouseAt(g.master, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(g.master.syncWindow.trackMode, 0);
    MouseAt(g.master, QEvent::MouseButtonDblClick, at);
    EXPECT_EQ(g.master.syncWindow.trackMode, 2);
    ASSERT_EQ(g.master.syncWindow.docked.size(), 1u);
    MouseAt(g.master, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(g.master.syncWindow.trackMode, 0);
}

TEST_F(TemplateFixture, AToolDialogDraggedByItsBackgroundSnapsToTheMainWindow)
{
    // The stack of the display-range, view-setting and option windows.
    using ToolDialog = Dialog::CSyncWindowImpl<Dialog::CDlgWithToolTipEx<DraggableDialog>>;
    Dialog::BindWindowSettings({[] { return true; }, [] { return true; }});
    MasterWnd master;
    ToolDialog tool(IDD_TOOL, nullptr);
    ASSERT_TRUE(master.Create(nullptr, RECT{0, 0, 10, 10}));
    ASSERT_TRUE(tool.Create(IDD_TOOL));
    ShowAt(master, RECT{100, 100, 300, 250});
    ShowAt(tool, RECT{500, 400, 740, 530});
    int threshold = 12;
    master.InitializeSyncWindow([] { return true; }, [&] { return threshold; }, nullptr);
    master.syncWindow.members.push_back(&tool.syncWindow);
    tool.InitializeSyncWindow([] { return true; }, [&] { return threshold; }, &master.syncWindow);

    // Toward the master's lower left: 8 right of its left edge and 10 below its bottom.
    const QPoint at = ScreenOf(tool, 200, 110);
    Drag(tool, at, {at + QPoint(-200, -100), at + QPoint(-392, -140)});
    EXPECT_EQ(RectText(WindowRect(tool)), "100,250,340,380");
    EXPECT_EQ(tool.syncWindow.trackMode, 0);
}

TEST_F(TemplateFixture, AToolWindowDraggedNearTheMasterSnapsBesideItAndInLine)
{
    Group g(RECT{100, 100, 300, 250}, RECT{400, 300, 500, 400});
    // A caption press (no loop runs for HTNOWHERE), then the loop's proposal.
    g.tool.SendMessage(WM_NCLBUTTONDOWN, HTNOWHERE);
    RECT moving{303, 104, 403, 204}; // 3 right of the master's right edge, 4 below its top
    g.tool.SendMessage(WM_MOVING, 0, reinterpret_cast<LPARAM>(&moving));
    EXPECT_EQ(RectText(moving), "300,100,400,200");
    g.tool.SendMessage(WM_LBUTTONUP);
}

TEST_F(TemplateFixture, MovesAndSizesTheWindowManagerMadeCarryDockedWindowsAndSnap)
{
    Group g(RECT{100, 100, 300, 250}, RECT{300, 120, 400, 220});
    // The manager moves the master's window: the layer sees it after the fact.
    g.master.GetWidget()->move(150, 90);
    platform::ui::PumpEvents();
    EXPECT_EQ(RectText(WindowRect(g.master)), "150,90,350,240");
    EXPECT_EQ(RectText(WindowRect(g.tool)), "350,110,450,210");
    EXPECT_EQ(g.master.syncWindow.trackMode, 0);

    // A window one pixel away is not docked and stays; the master, left 9
    // pixels over its edge with no button held, is pulled back onto it.
    g.tool.MoveWindow(RECT{351, 110, 451, 210});
    g.master.GetWidget()->move(160, 90);
    platform::ui::PumpEvents();
    EXPECT_EQ(RectText(WindowRect(g.tool)), "351,110,451,210");
    EXPECT_EQ(RectText(WindowRect(g.master)), "151,90,351,240");

    // Left by the manager 6 pixels right of the master's edge, the tool window is pulled onto it.
    g.tool.GetWidget()->move(357, 110);
    platform::ui::PumpEvents();
    EXPECT_EQ(RectText(WindowRect(g.tool)), "351,110,451,210");

    // Sized by the manager, the master carries the docked window along its right edge.
    g.master.GetWidget()->resize(g.master.GetWidget()->size() + QSize(30, 0));
    platform::ui::PumpEvents();
    EXPECT_EQ(RectText(WindowRect(g.master)), "151,90,381,240");
    EXPECT_EQ(RectText(WindowRect(g.tool)), "381,110,481,210");
    EXPECT_EQ(g.master.syncWindow.trackMode, 0);
}

TEST_F(TemplateFixture, OnlyARestoredSizeOfTheMasterMovesTheDockedWindows)
{
    Group g(RECT{100, 100, 300, 250}, RECT{300, 100, 400, 200});
    // Docked at the start of tracking, then moved away; a step of the master
    // that it follows brings it back against the master's right edge.
    auto step = [&](UINT type) {
        g.tool.MoveWindow(RECT{300, 100, 400, 200});
        g.master.SendMessage(WM_SYSCOMMAND, SC_MOVE);
        g.tool.MoveWindow(RECT{320, 100, 420, 200});
        g.master.syncWindow.startRect.left -= 10; // the master has changed since the last step
        g.master.SendMessage(WM_SIZE, type);
        g.master.SendMessage(WM_LBUTTONUP);
        return RectText(WindowRect(g.tool));
    };
    EXPECT_EQ(step(SIZE_MAXIMIZED), "320,100,420,200");
    EXPECT_EQ(step(SIZE_MINIMIZED), "320,100,420,200");
    EXPECT_EQ(step(SIZE_RESTORED), "300,100,400,200");
}

namespace {

// The layout of the tool dialog: the edit grows to the right, OK keeps to the
// lower right corner, the window is no smaller than it was made.
template <class Base>
class ToolLayout : public Base {
public:
    using Base::Base;
    SIZE minimum{-1, -1};

protected:
    void SetupLayout(DialogUtility::CDialogSizeHelper* helper) override
    {
        const RECT r = WindowRect(*this);
        minimum = SIZE{r.right - r.left, r.bottom - r.top};
        helper->SetSizeLimits(&minimum, nullptr);
        helper->AddSize(this->GetDlgItem(IDC_TAKE), DialogUtility::FactorHorizontal, 0);
        helper->AddPosition(this->GetDlgItem(IDOK), DialogUtility::FactorBoth, 0);
    }
};

using ResizableTool =
    ToolLayout<Dialog::CResizableDialog<Dialog::CDlgWithToolTipEx<DraggableDialog>, 0, 0, Dialog::CResizeGripper>>;

class StatusTool
    : public Dialog::CDlgWithStatusBar<ToolLayout<
          Dialog::CResizableDialog<Dialog::CSyncWindowImpl<DraggableDialog>, 0, 0, Dialog::CNoResizeGripper>>> {
public:
    StatusTool() : CDlgWithStatusBar(IDD_TOOL, nullptr) {}
    std::vector<std::string> log;

protected:
    void SetupStatusBar(CStatusBar* bar) override
    {
        log.push_back("setup");
        bar->SetPaneWidths({-1, 60});
    }
    void UpdateStatusBar(CStatusBar* bar) override
    {
        log.push_back("update " + std::to_string(bar->GetParts().size()));
        bar->SetText(L"ready", 0);
    }
};

RECT RectIn(CWnd& parent, CWnd* child)
{
    RECT r;
    child->GetWindowRect(&r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    parent.ScreenToClient(&a);
    parent.ScreenToClient(&b);
    return RECT{a.x, a.y, b.x, b.y};
}

} // namespace

TEST_F(TemplateFixture, AResizableDialogKeepsItsControlsPlacedAndItsGripInTheCorner)
{
    ResizableTool dlg(IDD_TOOL, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_TOOL));
    // As large as it was made: its minimum.
    ShowAt(dlg, RECT{100, 100, 100 + dlg.minimum.cx, 100 + dlg.minimum.cy});
    auto* grip = dlg.GetGripper();
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->GetDlgCtrlID(), Dialog::kStatusBarId);
    const RECT edit0 = RectIn(dlg, dlg.GetDlgItem(IDC_TAKE));
    // OK keeps its distance to the lower right corner of the client area.
    auto okFromCorner = [&] {
        RECT client;
        dlg.GetClientRect(&client);
        const RECT ok = RectIn(dlg, dlg.GetDlgItem(IDOK));
        return RectText(
            RECT{client.right - ok.left, client.bottom - ok.top, client.right - ok.right, client.bottom - ok.bottom});
    };
    const std::string ok0 = okFromCorner();

    // Dragging the grip 40 to the right and 30 down sizes the dialog from that corner.
    RECT g;
    grip->GetWindowRect(&g);
    const QPoint onGrip(g.left + 8, g.top + 8);
    Drag(*grip, onGrip, {onGrip + QPoint(40, 30)});
    EXPECT_EQ(RectText(WindowRect(dlg)), RectText(RECT{100, 100, 140 + dlg.minimum.cx, 130 + dlg.minimum.cy}));
    const RECT edit1 = RectIn(dlg, dlg.GetDlgItem(IDC_TAKE));
    EXPECT_EQ(RectText(edit1), RectText(RECT{edit0.left, edit0.top, edit0.right + 40, edit0.bottom}));
    EXPECT_EQ(okFromCorner(), ok0);
    RECT client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(RectText(RectIn(dlg, grip)),
              RectText(RECT{client.right - 16, client.bottom - 16, client.right, client.bottom}));

    // Smaller than the limit: held at the minimum while sizing.
    grip->GetWindowRect(&g);
    const QPoint again(g.left + 8, g.top + 8);
    Drag(*grip, again, {again + QPoint(-100, -100)});
    EXPECT_EQ(RectText(WindowRect(dlg)), RectText(RECT{100, 100, 100 + dlg.minimum.cx, 100 + dlg.minimum.cy}));
    EXPECT_EQ(okFromCorner(), ok0);
}

TEST_F(TemplateFixture, AResizableDialogMadeAgainLaysOutOnlyItsNewControls)
{
    ResizableTool dlg(IDD_TOOL, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_TOOL));
    ASSERT_NE(dlg.GetSizeHelper(), nullptr);
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.GetSizeHelper(), nullptr) << "the helper still points at the destroyed controls";

    ASSERT_TRUE(dlg.Create(IDD_TOOL));
    ShowAt(dlg, RECT{100, 100, 100 + dlg.minimum.cx, 100 + dlg.minimum.cy});
    const RECT edit0 = RectIn(dlg, dlg.GetDlgItem(IDC_TAKE));
    dlg.MoveWindow(RECT{100, 100, 140 + dlg.minimum.cx, 100 + dlg.minimum.cy});
    const RECT edit1 = RectIn(dlg, dlg.GetDlgItem(IDC_TAKE));
    EXPECT_EQ(RectText(edit1), RectText(RECT{edit0.left, edit0.top, edit0.right + 40, edit0.bottom}));
}

TEST_F(TemplateFixture, TheStatusBarIsSetUpBeforeItsTextsAndKeepsToTheBottom)
{
    StatusTool dlg;
    ASSERT_TRUE(dlg.Create(IDD_TOOL));
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"setup", "update 2"}));
    ASSERT_NE(dlg.GetStatusBar(), nullptr);
    EXPECT_EQ(dlg.GetStatusBar()->GetDlgCtrlID(), Dialog::kStatusBarId);
    for (const RECT& r : {RECT{100, 100, 400, 300}, RECT{100, 100, 320, 220}}) {
        dlg.MoveWindow(r);
        RECT client;
        dlg.GetClientRect(&client);
        const RECT bar = RectIn(dlg, dlg.GetStatusBar());
        EXPECT_EQ(bar.bottom, client.bottom);
        EXPECT_EQ(bar.right, client.right);
    }
}

namespace {

using TipDialog = Dialog::CDlgWithToolTipEx<DraggableDialog>;

std::wstring AskTip(CWnd& dlg, UINT_PTR idFrom, UINT flags, bool* touched)
{
    NMTTDISPINFOW info;
    info.hdr.hwndFrom = dlg.GetSafeHwnd();
    info.hdr.idFrom = idFrom;
    info.hdr.code = TTN_GETDISPINFOW;
    info.uFlags = flags;
    wchar_t* const untouched = info.szText;
    info.lpszText = untouched;
    dlg.SendMessage(WM_NOTIFY, idFrom, reinterpret_cast<LPARAM>(&info));
    *touched = info.lpszText != untouched;
    return info.lpszText ? info.lpszText : L"";
}

} // namespace

TEST_F(TemplateFixture, AControlsTipIsTheStringNumberedLikeItsId)
{
    Dialog::BindWindowSettings({{}, [] { return true; }});
    TipDialog dlg(IDD_TOOL, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_TOOL));
    CSizeGrip grip;
    ASSERT_TRUE(grip.Create(&dlg, Dialog::kStatusBarId));
    auto id = [&](UINT control) { return reinterpret_cast<UINT_PTR>(dlg.GetDlgItem(control)->GetSafeHwnd()); };
    const struct {
        UINT_PTR idFrom;
        UINT flags;
        bool touched;
        std::wstring text;
    } cases[] = {
        {id(IDC_TAKE), TTF_IDISHWND, true, L"録音の名前"},
        {id(IDC_GO), TTF_IDISHWND, true, L""}, // no entry: no tip
        {id(IDOK), TTF_IDISHWND, false, L""},  // OK and Cancel never get one
        {reinterpret_cast<UINT_PTR>(grip.GetSafeHwnd()), TTF_IDISHWND, false, L""},
        {IDC_TAKE, 0, false, L""}, // not a tool given by window
    };
    for (const auto& c : cases) {
        bool touched = false;
        EXPECT_EQ(AskTip(dlg, c.idFrom, c.flags, &touched), c.text) << c.idFrom;
        EXPECT_EQ(touched, c.touched) << c.idFrom;
    }
}

TEST_F(TemplateFixture, TipsShowOverControlsOnlyWhenEnabledAtInitialisation)
{
    bool help = true;
    Dialog::BindWindowSettings({{}, [&] { return help; }});
    TipDialog dlg(IDD_TOOL, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_TOOL));
    dlg.ShowWindow(true);
    ASSERT_NE(dlg.GetToolTips(), nullptr);
    EXPECT_EQ(dlg.GetToolTips()->GetDelayTime(TTDT_AUTOPOP), 32767);
    dlg.GetToolTips()->SetDelayTime(TTDT_INITIAL, 0);
    CWnd* take = dlg.GetDlgItem(IDC_TAKE);
    MouseAt(*take, QEvent::MouseMove, ScreenOf(*take, 5, 5), Qt::NoButton);
    EXPECT_TRUE(dlg.GetToolTips()->IsShown());
    EXPECT_EQ(dlg.GetToolTips()->GetShownText(), L"録音の名前");
    // Onto the background: the tip goes.
    MouseAt(dlg, QEvent::MouseMove, ScreenOf(dlg, 200, 20), Qt::NoButton);
    EXPECT_FALSE(dlg.GetToolTips()->IsShown());
    // Switched off: no tip, without making the dialog again.
    help = false;
    MouseAt(*take, QEvent::MouseMove, ScreenOf(*take, 6, 6), Qt::NoButton);
    EXPECT_FALSE(dlg.GetToolTips()->IsShown());

    // Made while the setting was off: none until it is made again.
    TipDialog off(IDD_TOOL, nullptr);
    ASSERT_TRUE(off.Create(IDD_TOOL));
    help = true;
    EXPECT_EQ(off.GetToolTips(), nullptr);
}
