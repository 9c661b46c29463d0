// The window helpers driven on real windows: clamping data exchange on edit
// fields, list-view check boxes and column widths, the clipboard, placements
// and the refit of tool windows that are not docked.
#include "TestSupport.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Monitor.h"
#include "ui/DialogUtility/ClampedExchange.h"
#include "ui/DialogUtility/SyncWindow.h"
#include "ui/WindowUtility/ClipboardText.h"
#include "ui/WindowUtility/ListViewUtility.h"
#include "ui/WindowUtility/Placement.h"
#include "ui/WindowUtility/SpinValues.h"

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using testing_support::EnsureApp;
using testing_support::RectText;

namespace {

constexpr UINT IDC_FIELD = 10;

struct Field {
    CWnd parent;
    CEdit edit;
    Field()
    {
        EnsureApp();
        EXPECT_TRUE(parent.Create(nullptr, RECT{0, 0, 200, 100}));
        EXPECT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{5, 5, 100, 25}, &parent, IDC_FIELD));
    }
};

} // namespace

TEST(ClampedDataExchange, SavingReadsTheFieldAndLoadingShowsTheClampedValue)
{
    Field f;
    const struct {
        const wchar_t* text;
        int expected;
    } ints[] = {{L"0", 1}, {L"abc", 1}, {L"1500", 1000}, {L" 42 ", 42}, {L"-7", 1}};
    for (const auto& c : ints) {
        f.edit.SetWindowText(c.text);
        int value = -99;
        CDataExchange save(&f.parent, true);
        DialogUtility::DDX_ClampedInt(&save, IDC_FIELD, value, 1, 1000);
        EXPECT_EQ(value, c.expected) << c.text;
    }
    // min wins when the bounds cross; not-a-number gives min.
    f.edit.SetWindowText(L"nan");
    double d = 5;
    CDataExchange save(&f.parent, true);
    DialogUtility::DDX_ClampedDouble(&save, IDC_FIELD, d, 0.5, 2.0);
    EXPECT_EQ(d, 0.5);
    f.edit.SetWindowText(L"7");
    unsigned u = 0;
    DialogUtility::DDX_ClampedUInt(&save, IDC_FIELD, u, 9, 3);
    EXPECT_EQ(u, 9u);

    // Loading shows the clamped value and leaves the variable as it was.
    int shown = 5000;
    CDataExchange load(&f.parent, false);
    DialogUtility::DDX_ClampedInt(&load, IDC_FIELD, shown, 1, 1000);
    EXPECT_EQ(f.edit.GetWindowText(), L"1000");
    EXPECT_EQ(shown, 5000);
    double tenth = 0.1;
    DialogUtility::DDX_ClampedDouble(&load, IDC_FIELD, tenth, 0, 1);
    EXPECT_EQ(f.edit.GetWindowText(), L"0.1");
    // A control that is not there: nothing happens.
    DialogUtility::DDX_ClampedInt(&save, 999, shown, 1, 2);
    EXPECT_EQ(shown, 5000);
}

TEST(SpinPosition, ReadsTheUpDownsThirtyTwoBitPosition)
{
    EnsureApp();
    CWnd parent;
    parent.Create(nullptr, RECT{0, 0, 200, 100});
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 16, 20}, &parent, 11));
    spin.SetRange32(-100000, 100000);
    spin.SetPos32(-70000);
    EXPECT_EQ(WindowUtility::GetSpinPos32(&spin), -70000);
    EXPECT_EQ(WindowUtility::GetSpinPos32(nullptr), 0);
}

namespace {

// The owner of a list with check boxes, keeping the checks of a multiple selection together.
class ListOwner : public CWnd {
public:
    CListCtrl list;
    std::vector<bool> answers;

protected:
    bool OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (n->hdr.code != LVN_ITEMCHANGED)
            return false;
        answers.push_back(WindowUtility::SyncCheckOfSelectedItems(n));
        *result = 0;
        return true;
    }
};

struct ListFixture {
    ListOwner owner;
    ListFixture()
    {
        EnsureApp();
        EXPECT_TRUE(owner.Create(nullptr, RECT{0, 0, 300, 200}));
        EXPECT_TRUE(owner.list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 200}, &owner, 20));
        owner.list.SetExtendedStyle(LVS_EX_CHECKBOXES);
        owner.list.InsertColumn(0, L"Name", LVCFMT_LEFT, 80);
        owner.list.InsertColumn(1, L"Length", LVCFMT_LEFT, 60);
        owner.list.InsertColumn(2, L"Rate", LVCFMT_LEFT, 0); // a hidden column still counts
        for (int i = 0; i < 4; ++i)
            owner.list.InsertItem(i, L"take " + std::to_wstring(i));
    }
    std::string Checks()
    {
        std::string s;
        for (int i = 0; i < owner.list.GetItemCount(); ++i)
            s += owner.list.GetCheck(i) ? 'x' : '.';
        return s;
    }
};

} // namespace

TEST(ListViewHelpers, ChecksOfASelectionChangeTogether)
{
    ListFixture f;
    for (int i : {0, 1, 3})
        f.owner.list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    f.owner.answers.clear();
    // Selection alone changes no check.
    f.owner.list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    f.owner.list.SetItemState(2, 0, LVIS_SELECTED);
    EXPECT_EQ(f.owner.answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(f.Checks(), "....");

    f.owner.list.SetCheck(1, true);
    EXPECT_EQ(f.Checks(), "xx.x");
    f.owner.list.SetCheck(3, false);
    EXPECT_EQ(f.Checks(), "....");
    EXPECT_FALSE(WindowUtility::SyncCheckOfSelectedItems(nullptr));
}

TEST(ListViewHelpers, ColumnWidthsRoundTripOnlyWithOneWidthPerColumn)
{
    ListFixture f;
    std::vector<int> widths;
    WindowUtility::GetColumnWidths(widths, &f.owner.list);
    EXPECT_EQ(widths, (std::vector<int>{80, 60, 0}));
    WindowUtility::SetColumnWidths({120, 40}, &f.owner.list); // one short: ignored
    WindowUtility::GetColumnWidths(widths, &f.owner.list);
    EXPECT_EQ(widths, (std::vector<int>{80, 60, 0}));
    WindowUtility::SetColumnWidths({120, 40, 30}, &f.owner.list);
    WindowUtility::GetColumnWidths(widths, &f.owner.list);
    EXPECT_EQ(widths, (std::vector<int>{120, 40, 30}));
    WindowUtility::GetColumnWidths(widths, nullptr);
    EXPECT_TRUE(widths.empty());
}

TEST(ClipboardHelpers, TextRoundTripsAndAHeldClipboardRefuses)
{
    EnsureApp();
    const std::wstring text = L"周波数 440 Hz\tA4";
    ASSERT_TRUE(WindowUtility::SetClipboardText(text));
    EXPECT_EQ(WindowUtility::GetClipboardText(), text);
    {
        WindowUtility::CClipboard held;
        ASSERT_TRUE(held.Open(false));
        EXPECT_FALSE(WindowUtility::SetClipboardText(L"other"));
        EXPECT_EQ(WindowUtility::GetClipboardText(), L"");
    }
    EXPECT_EQ(WindowUtility::GetClipboardText(), text); // closed by the guard, text kept

    CDC screen;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 4, 3));
    EXPECT_TRUE(WindowUtility::SetClipboardBitmap(&bitmap));
    EXPECT_EQ(WindowUtility::GetClipboardText(), L""); // emptied first
    EXPECT_FALSE(WindowUtility::SetClipboardBitmap(nullptr));
}

namespace {

struct MonitorFixture {
    MonitorFixture()
    {
        EnsureApp();
        platform::ui::SetMonitorLayout({{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}});
    }
    ~MonitorFixture() { platform::ui::SetMonitorLayout({}); }
};

} // namespace

TEST(PlacementHelpers, RestoringFitsTheRectangleAndTheGuardPutsThePlacementBack)
{
    MonitorFixture monitors;
    CWnd w;
    ASSERT_TRUE(w.Create(nullptr, RECT{100, 100, 300, 200}));
    EXPECT_EQ(RectText(WindowUtility::GetNormalPosition(nullptr)), "0,0,0,0");

    RECT saved{-500, 100, -490, 400}; // off the left edge: brought back, the caller's rectangle too
    WindowUtility::RestoreWindowPlacement(&w, saved, SW_SHOWNORMAL);
    EXPECT_EQ(RectText(saved), "0,100,10,400");
    EXPECT_EQ(RectText(WindowUtility::GetNormalPosition(&w)), "0,100,10,400");
    RECT empty{5, 5, 5, 5};
    WindowUtility::RestoreWindowPlacement(&w, empty, SW_SHOWNORMAL); // nothing for an empty rectangle
    EXPECT_EQ(RectText(WindowUtility::GetNormalPosition(&w)), "0,100,10,400");

    {
        WindowUtility::CPlacementRestorer guard(&w);
        w.MoveWindow(RECT{300, 300, 500, 400});
    }
    EXPECT_EQ(RectText(WindowUtility::GetNormalPosition(&w)), "0,100,10,400");
    // A guard whose window went first does nothing.
    auto gone = std::make_unique<CWnd>();
    gone->Create(nullptr, RECT{0, 0, 10, 10});
    {
        WindowUtility::CPlacementRestorer guard(gone.get());
        gone.reset();
    }
}

// A rectangle saved on a larger screen, or partly off this one, comes back
// wholly inside the work area: moved, and made smaller only where it is
// larger than the work area.
TEST(PlacementHelpers, ARestoredRectangleComesBackInsideTheWorkArea)
{
    MonitorFixture monitors; // work area 0,0,1920,1040
    CWnd w;
    ASSERT_TRUE(w.Create(nullptr, RECT{100, 100, 300, 200}));
    struct Case {
        RECT saved;
        const char* restored;
    } cases[] = {
        {{1500, 600, 2442, 1204}, "978,436,1920,1040"}, // beyond the right and bottom edges: moved
        {{-300, -100, 642, 504}, "0,0,942,604"},        // beyond the left and top edges
        {{100, 50, 2300, 1300}, "0,0,1920,1040"},       // larger than the work area: as large as it
        {{100, 500, 400, 1200}, "100,340,400,1040"},    // below the bottom edge: moved up
        {{200, 100, 1142, 704}, "200,100,1142,704"},    // inside: where it was
    };
    for (const Case& c : cases) {
        RECT saved = c.saved;
        WindowUtility::RestoreWindowPlacement(&w, saved, SW_SHOWNORMAL);
        EXPECT_EQ(RectText(WindowUtility::GetNormalPosition(&w)), c.restored) << RectText(c.saved);
        EXPECT_EQ(RectText(saved), c.restored) << "the caller's rectangle, from " << RectText(c.saved);
    }
}

TEST(PlacementHelpers, AVisibleToolWindowIsRefitUnlessDocked)
{
    MonitorFixture monitors;
    CWnd tool;
    ASSERT_TRUE(tool.Create(nullptr, RECT{1910, 100, 2110, 300}));
    tool.ShowWindow(true);
    tool.MoveWindow(RECT{1910, 100, 2110, 300}); // now that the frame is known
    const RECT main{1710, 100, 1910, 300};
    DialogUtility::RefitWindowUnlessDocked(main, &tool); // its left edge on the main window's right: left alone
    EXPECT_EQ(RectText(WindowUtility::GetNormalPosition(&tool)), "1910,100,2110,300");
    DialogUtility::RefitWindowUnlessDocked(RECT{0, 0, 0, 0}, &tool); // 10 pixels inside: back against the edge
    EXPECT_EQ(RectText(WindowUtility::GetNormalPosition(&tool)), "1720,100,1920,300");
}

TEST(PlacementHelpers, TheActiveWindowComesBackAfterTheGuard)
{
    EnsureApp();
    CWnd first, second;
    ASSERT_TRUE(first.Create(nullptr, RECT{0, 0, 100, 100}));
    ASSERT_TRUE(second.Create(nullptr, RECT{200, 0, 300, 100}));
    first.ShowWindow(true);
    second.ShowWindow(true);
    auto activate = [](CWnd& w) {
        w.GetWidget()->activateWindow();
        return platform::ui::PumpUntil([&] { return QApplication::activeWindow() == w.GetWidget(); }, 2000);
    };
    ASSERT_TRUE(activate(first));
    {
        WindowUtility::CActiveWindowRestorer guard;
        ASSERT_TRUE(activate(second));
    }
    EXPECT_TRUE(platform::ui::PumpUntil([&] { return QApplication::activeWindow() == first.GetWidget(); }, 2000));
}
