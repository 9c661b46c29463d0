/*
 * Drives a three-page property sheet, first as a child of a host window and then as a modal
 * dialog, and compares the calls its pages receive with an expected sequence. The fixture loads
 * the templates and adds the pages before a test opens the sheet. Every page appends to the same
 * log under its template id, so the log shows the order across pages as well as within one. Tests
 * clear it just before the step they measure.
 */
#include "TestSupport.h"

#include "platform/ui/PropertySheet.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// The second template is the largest, so a sheet sized from its first page would fail the area
// test.
const char* kPages = R"res(
dialog 501 0 0 120 60 "一"
  style WS_CHILD
  control Edit 11 7 7 40 12 "" WS_TABSTOP|WS_BORDER
end
dialog 502 0 0 160 80 "二"
  style WS_CHILD
  control Edit 21 7 7 40 12 "" WS_TABSTOP|WS_BORDER
end
dialog 503 0 0 100 50 "三"
  style WS_CHILD
end
)res";

// Each page writes what the sheet asked of it into one shared log.
class LoggingPage : public CPropertyPage {
public:
    LoggingPage(UINT id, std::vector<std::string>& l) : CPropertyPage(id), log(l) {}
    bool refuseLeave = false;
    bool refuseApply = false;

    bool OnKillActive() override
    {
        log.push_back(Name() + " kill");
        return !refuseLeave;
    }
    bool OnSetActive() override
    {
        log.push_back(Name() + " set");
        return true;
    }
    bool OnApply() override
    {
        log.push_back(Name() + " apply");
        // A refusal is already logged at this point, and the base OnApply is then skipped.
        return !refuseApply && CPropertyPage::OnApply();
    }
    void OnReset() override { log.push_back(Name() + " reset"); }

private:
    std::string Name() const { return std::to_string(GetTemplateId()); }
    std::vector<std::string>& log;
};

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        std::string error;
        // A fatal failure here makes the test body be skipped, so no test runs against missing
        // templates.
        ASSERT_TRUE(res.Parse(kPages, &error)) << error;
        SetResources(&res);
        for (auto* p : {&a, &b, &c})
            sheet.AddPage(p);
    }
    void TearDown() override
    {
        // Drivers capture locals of the finished test by reference, so none may stay installed.
        // The resources are withdrawn too, before res is destroyed.
        SetDialogDriver(nullptr);
        SetResources(nullptr);
    }
    RECT PageRect(CPropertyPage& p)
    {
        RECT r{};
        p.GetWindowRect(&r);
        POINT tl{r.left, r.top};
        // Only the corner is converted; the size is added back. With the sheet's client origin at
        // screen (100, 100), a page at x 110 that is 50 wide gives left 10 and right 60.
        sheet.ScreenToClient(&tl);
        return RECT{tl.x, tl.y, tl.x + r.right - r.left, tl.y + r.bottom - r.top};
    }

    ResourceFile res;
    std::vector<std::string> log;
    // Declaration order matters: the pages refer to log and the sheet is given pointers to the
    // pages, so destruction in reverse removes the sheet first and the log after the pages.
    LoggingPage a{501, log}, b{502, log}, c{503, log};
    CPropertySheet sheet{L"sheet"};
};

} // namespace

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndTheLeftPageMayRefuse)
{
    CWnd host;
    ASSERT_TRUE(host.Create(nullptr, RECT{0, 0, 600, 400}));
    host.ShowWindow(true);
    ASSERT_TRUE(sheet.Create(&host));
    CTabCtrl* tab = sheet.GetTabControl();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetItemCount(), 3);
    EXPECT_EQ(tab->GetItemText(1), L"二");
    EXPECT_TRUE(a.GetSafeHwnd());
    EXPECT_FALSE(b.GetSafeHwnd());
    EXPECT_EQ(log, (std::vector<std::string>{"501 set"}));

    log.clear();
    ASSERT_TRUE(sheet.SetActivePage(2));
    // The page being left is asked before the new one is set, and the skipped page 502 still gets
    // no window.
    EXPECT_EQ(log, (std::vector<std::string>{"501 kill", "503 set"}));
    EXPECT_FALSE(b.GetSafeHwnd());
    EXPECT_TRUE(c.IsWindowVisible());
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_EQ(tab->GetCurSel(), 2);

    // Refused by the page being left: by code and by the tab control's question.
    c.refuseLeave = true;
    EXPECT_FALSE(sheet.SetActivePage(&a));
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    NMHDR ask{tab->GetSafeHwnd(), AFX_IDC_TAB_CONTROL, TCN_SELCHANGING};
    // A result of 1 tells the tab control to keep its selection and 0 lets the change go on; the
    // answer follows the active page's OnKillActive.
    EXPECT_EQ(sheet.SendMessage(WM_NOTIFY, AFX_IDC_TAB_CONTROL, reinterpret_cast<LPARAM>(&ask)), 1);
    c.refuseLeave = false;
    EXPECT_EQ(sheet.SendMessage(WM_NOTIFY, AFX_IDC_TAB_CONTROL, reinterpret_cast<LPARAM>(&ask)), 0);
    host.DestroyWindow();
}

TEST_F(PropertySheetTest, EveryPageTakesTheAreaInsideTheTabControlWhereverItIs)
{
    CWnd host;
    ASSERT_TRUE(host.Create(nullptr, RECT{0, 0, 600, 400}));
    ASSERT_TRUE(sheet.Create(&host));
    RECT tabRect{}, row{};
    sheet.GetTabControl()->GetClientRect(&tabRect);
    sheet.GetTabControl()->SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    // Makes sure the message filled the zeroed rectangle, since the expected positions below
    // depend on the row height.
    ASSERT_GT(row.bottom, 0);
    const int m = CPropertySheet::kMargin;
    // The largest template (page 502) decides the area; each page fills it.
    const RECT largest = DialogUnitsToPixels(0, 0, 160, 80, DialogBaseUnits(L"MS UI Gothic", 9));
    const RECT expected{2 * m, 2 * m + row.bottom, 2 * m + largest.right, 2 * m + row.bottom + largest.bottom};
    EXPECT_EQ(testing_support::RectText(PageRect(a)), testing_support::RectText(expected));
    sheet.SetActivePage(1);
    EXPECT_EQ(testing_support::RectText(PageRect(b)), testing_support::RectText(expected));

    // A hidden tab control moved out of sight still places the pages: its row and frame fall outside.
    CTabCtrl* tab = sheet.GetTabControl();
    tab->ShowWindow(false);
    // A page sits at the tab control's corner plus the margin, and below the row. With m = 6 and a
    // row 20 high the control goes to (-6, -26), so the page lands at (0, 0).
    tab->MoveWindow(RECT{-m, -m - row.bottom, -m + tabRect.right, -m - row.bottom + tabRect.bottom}, false);
    sheet.SetActivePage(2);
    EXPECT_EQ(PageRect(c).left, 0);
    EXPECT_EQ(PageRect(c).top, 0);
    host.DestroyWindow();
}

TEST_F(PropertySheetTest, ModalSheetAppliesCreatedPagesAndResetsThemOnCancel)
{
    struct Case {
        const char* name;
        UINT press;
        bool refuseApply;
        INT_PTR result;
        std::vector<std::string> tail;
    } cases[] = {
        {"ok", IDOK, false, IDOK, {"502 kill", "501 apply", "502 apply"}},
        {"cancel", IDCANCEL, false, IDCANCEL, {"501 reset", "502 reset"}},
        // A refusing page becomes active and the sheet stays open (the driver's end closes it).
        {"refused", IDOK, true, IDCANCEL, {"502 kill", "501 apply", "501 set"}},
    };
    for (const auto& k : cases) {
        log.clear();
        a.refuseApply = k.refuseApply;
        // Without this, the mark left by the cancel case would have Apply enabled at the start of
        // the next case, and applyWasOff would be false.
        b.SetModified(false); // a cancelled sheet leaves its marks
        bool applyWasOff = false, applyOnAfterChange = false;
        SetDialogDriver([&](CDialog& d) {
            CWnd* apply = d.GetDlgItem(ID_APPLY_NOW);
            // A missing button leaves both flags false, so the test fails on the expectations
            // instead of using a null pointer.
            applyWasOff = apply && !apply->IsWindowEnabled();
            sheet.SetActivePage(1);
            b.SetModified();
            applyOnAfterChange = apply && apply->IsWindowEnabled();
            // Drops the calls from opening and switching pages, so each tail starts at the button
            // press. Page 502 is active by then, which is why it gets the kill.
            log.clear();
            d.SendMessage(WM_COMMAND, MAKEWPARAM(k.press, BN_CLICKED));
        });
        EXPECT_EQ(sheet.DoModal(), k.result) << k.name;
        EXPECT_TRUE(applyWasOff) << k.name;
        EXPECT_TRUE(applyOnAfterChange) << k.name;
        // In the refused case 501 stops the round, so 502 is never asked to apply, and the later
        // close adds no reset.
        EXPECT_EQ(log, k.tail) << k.name; // page 503 was never shown: never asked
    }
}
