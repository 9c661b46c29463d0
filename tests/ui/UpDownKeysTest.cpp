// Up and Down in the edit of an up-down with arrow keys step the number as
// a click on the up-down's arrows does: the parent is asked first and may
// refuse, the up-down writes its buddy's number where it sets it, reports
// the new position and, at the key's release, the end of the steps. Keys are
// sent once each to the widget that has the keyboard, through the dialog.
#include "TestSupport.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

using testing_support::EnsureApp;
using testing_support::Type;
using namespace platform::ui;

namespace {

constexpr UINT IDD_NUMBERS = 310;
constexpr UINT IDC_COUNT = 1201, IDC_COUNT_SPIN = 1202, IDC_TENTHS = 1203, IDC_TENTHS_SPIN = 1204, IDC_PLAIN = 1205,
               IDC_PLAIN_SPIN = 1206;

// A number whose up-down sets it, one whose dialog shows the position in
// tenths, and one whose up-down takes no keys.
const char* kResources = R"(id IDD_NUMBERS 310
dialog IDD_NUMBERS 0 0 200 90 "numbers"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Edit 1201 7 7 40 12 "" WS_TABSTOP|WS_BORDER|ES_NUMBER
  control msctls_updown32 1202 0 0 10 12 "" UDS_AUTOBUDDY|UDS_SETBUDDYINT|UDS_ALIGNRIGHT|UDS_ARROWKEYS
  control Edit 1203 7 25 40 12 "" WS_TABSTOP|WS_BORDER
  control msctls_updown32 1204 0 0 10 12 "" UDS_AUTOBUDDY|UDS_ALIGNRIGHT|UDS_ARROWKEYS
  control Edit 1205 7 43 40 12 "" WS_TABSTOP|WS_BORDER|ES_NUMBER
  control msctls_updown32 1206 0 0 10 12 "" UDS_AUTOBUDDY|UDS_SETBUDDYINT|UDS_ALIGNRIGHT
  control Button 1 150 70 40 14 "OK" BS_DEFPUSHBUTTON|WS_TABSTOP
end
)";

const ResourceFile& Resources()
{
    static ResourceFile res = testing_support::ParseResources(kResources);
    return res;
}

// Logs the up-downs' notifications and scroll messages in order; refuses
// every step when asked.
class Numbers : public CDialog {
public:
    Numbers() : CDialog(IDD_NUMBERS) {}
    std::vector<std::string> log;
    bool refuse = false;
    CSpinButtonCtrl* Spin(UINT id) { return static_cast<CSpinButtonCtrl*>(GetDlgItem(id)); }

protected:
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        Spin(IDC_COUNT_SPIN)->SetRange32(1, 99);
        Spin(IDC_PLAIN_SPIN)->SetRange32(0, 99);
        Spin(IDC_TENTHS_SPIN)->SetRange32(0, 10);
        Spin(IDC_TENTHS_SPIN)->SetPos32(5);
        SetDlgItemText(IDC_TENTHS, L"0.5");
        return true;
    }
    bool OnNotify(WPARAM w, LPARAM l, LRESULT* result) override
    {
        const auto* nm = reinterpret_cast<const NMUPDOWN*>(l);
        if (nm->hdr.code == UDN_DELTAPOS) {
            log.push_back("delta " + std::to_string(nm->hdr.idFrom) + " " + std::to_string(nm->iPos) + " " +
                          std::to_string(nm->iDelta));
            *result = refuse ? 1 : 0;
            return true;
        }
        return CDialog::OnNotify(w, l, result);
    }
    void OnVScroll(UINT code, UINT pos, CWnd* bar) override
    {
        const std::string id = std::to_string(bar ? bar->GetDlgCtrlID() : 0);
        if (code == SB_THUMBPOSITION)
            log.push_back("thumb " + id + " " + std::to_string(pos));
        else if (code == SB_ENDSCROLL)
            log.push_back("end " + id);
    }
};

class UpDownKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        SetResources(&Resources());
    }
    void TearDown() override { SetResources(nullptr); }
};

TEST_F(UpDownKeys, UpAndDownInTheEditStepItsUpDownAsAClickOnItsArrowsDoes)
{
    constexpr int kUp = Qt::Key_Up, kDown = Qt::Key_Down;
    const struct {
        const char* what;
        UINT edit;
        int start;         // the up-down's position
        const char* typed; // the edit's text put over it, as a person types
        bool refuse;
        int key;
        int position;     // the up-down's, after the key
        const char* text; // the edit's
        std::vector<std::string> log;
    } cases[] = {
        {"Up on a number",
         IDC_COUNT,
         50,
         nullptr,
         false,
         kUp,
         51,
         "51",
         {"delta 1202 50 1", "thumb 1202 51", "end 1202"}},
        {"Down on a number",
         IDC_COUNT,
         50,
         nullptr,
         false,
         kDown,
         49,
         "49",
         {"delta 1202 50 -1", "thumb 1202 49", "end 1202"}},
        {"Up at the top of the range", IDC_COUNT, 99, nullptr, false, kUp, 99, "99", {"delta 1202 99 1", "end 1202"}},
        {"Up refused by the dialog", IDC_COUNT, 50, nullptr, true, kUp, 50, "50", {"delta 1202 50 1", "end 1202"}},
        // A number typed outside the range steps from the end it is clamped
        // to, and the edit shows the number stepped to.
        {"Up on a number typed above the range",
         IDC_COUNT,
         50,
         "999",
         false,
         kUp,
         99,
         "99",
         {"delta 1202 99 1", "thumb 1202 99", "end 1202"}},
        {"Down on a number typed below the range",
         IDC_COUNT,
         50,
         "0",
         false,
         kDown,
         1,
         "1",
         {"delta 1202 1 -1", "thumb 1202 1", "end 1202"}},
        {"Up on a number typed below the range",
         IDC_COUNT,
         50,
         "0",
         false,
         kUp,
         2,
         "2",
         {"delta 1202 1 1", "thumb 1202 2", "end 1202"}},
        // The dialog shows this number itself: the up-down leaves the edit as it is.
        {"Up on tenths", IDC_TENTHS, 5, nullptr, false, kUp, 6, "0.5", {"delta 1204 5 1", "thumb 1204 6", "end 1204"}},
        {"Up where the up-down takes no keys", IDC_PLAIN, 50, nullptr, false, kUp, 50, "50", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Numbers dlg;
        ASSERT_TRUE(dlg.Create(IDD_NUMBERS));
        dlg.ShowWindow(true);
        QWidget* top = dlg.GetWidget()->window();
        top->activateWindow();
        ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == top; }, 5000)) << "the dialog is not active";
        const UINT spin = c.edit + 1;
        if (c.edit != IDC_TENTHS)
            dlg.Spin(spin)->SetPos32(c.start); // writes the edit
        if (c.typed)
            dlg.SetDlgItemText(c.edit, QString::fromLatin1(c.typed).toStdWString());
        dlg.refuse = c.refuse;
        dlg.log.clear();
        dlg.GetDlgItem(c.edit)->SetFocus();
        Type(c.key, Qt::NoModifier, {}, c.key == kUp ? 111 : 116);
        EXPECT_EQ(dlg.Spin(spin)->GetPos32(), c.position);
        EXPECT_EQ(dlg.GetDlgItemText(c.edit), QString::fromLatin1(c.text).toStdWString());
        EXPECT_EQ(dlg.log, c.log);
        EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(c.edit)) << "the edit lost the keyboard";
        dlg.DestroyWindow();
    }
}

} // namespace
