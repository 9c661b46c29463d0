// Renders a dialog made from a template (one of each control, under a tool
// bar from a resource strip and a dialog bar, with an accelerator edit and a
// status bar) and a message box into PNG files for a person to look at.
// Usage: render_dialogs <output folder>
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBar.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "ui/Control/AcceleratorEdit.h"

#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <string>
#include <utility>

using namespace platform::ui;

namespace {

// The controls sit below the two bars (a tool bar of 26 and a dialog bar of
// 39 pixels take 40 dialog units) and above the status bar.
const char* kResources = R"res(
dialog 200 0 0 420 160 "サンプル ダイアログ"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Static 0xFFFF 7 47 46 8 "ファイル名(&N):"
  control Edit 1001 56 45 100 12 "voice.wav" WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL
  control Button 1002 7 62 90 10 "自動で録音(&A)" BS_AUTOCHECKBOX|WS_TABSTOP
  control Button 0xFFFF 7 76 96 34 "チャンネル" BS_GROUPBOX
  control Button 1003 13 88 40 10 "モノ" BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
  control Button 1004 56 88 44 10 "ステレオ" BS_AUTORADIOBUTTON
  control ComboBox 1005 110 62 60 60 "" CBS_DROPDOWNLIST|WS_TABSTOP|WS_GROUP
  control ListBox 1006 110 78 60 32 "" LBS_NOTIFY|WS_TABSTOP|WS_BORDER
  control msctls_trackbar32 1007 7 114 96 14 "" WS_TABSTOP
  control Edit 1009 110 116 40 12 "" WS_TABSTOP|WS_BORDER|ES_NUMBER
  control msctls_updown32 1010 0 0 10 12 "" UDS_AUTOBUDDY|UDS_SETBUDDYINT|UDS_ALIGNRIGHT
  control msctls_progress32 1008 7 132 96 8 ""
  control Static 0xFFFF 185 47 60 8 "ショートカット(&K):"
  control Edit 1011 250 45 80 12 "" WS_TABSTOP|WS_BORDER
  control Button 1 311 116 50 14 "OK" BS_DEFPUSHBUTTON|WS_TABSTOP
  control Button 2 365 116 50 14 "キャンセル" WS_TABSTOP
end
)res";

// Built from template 200 in kResources, which main registers before it constructs the dialog. The
// template gives the controls their places, styles and first texts; OnInitDialog then puts in the
// lists, checks and positions that the template does not set, so that the picture shows controls
// in use.
class SampleDialog : public CDialog {
public:
    SampleDialog() : CDialog(200) {}

protected:
    bool OnInitDialog() override
    {
        // Neither the combo box nor the list box has a sort style, so the strings keep this order
        // and the selections below count from zero: 1 is "48000 Hz" in the combo box, 2 is the
        // third entry of the list box.
        for (const wchar_t* s : {L"44100 Hz", L"48000 Hz", L"96000 Hz"})
            GetDlgItem(1005)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        GetDlgItem(1005)->SendMessage(CB_SETCURSEL, 1);
        for (const wchar_t* s : {L"左", L"右", L"両方"})
            GetDlgItem(1006)->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        GetDlgItem(1006)->SendMessage(LB_SETCURSEL, 2);
        GetDlgItem(1002)->SendMessage(BM_SETCHECK, BST_CHECKED);
        // The radio pair is 1003 and 1004; 1003 gets no message and stays as the template made it.
        GetDlgItem(1004)->SendMessage(BM_SETCHECK, BST_CHECKED);
        // The track bar takes its position in the last argument, the 1 before it asking for a
        // redraw, while the progress bar takes its position in the first.
        GetDlgItem(1007)->SendMessage(TBM_SETPOS, 1, 60);
        GetDlgItem(1008)->SendMessage(PBM_SETPOS, 40);
        // With UDS_AUTOBUDDY the up-down pairs with the control just before it in the template,
        // the edit 1009, and UDS_SETBUDDYINT writes the position there, so 12 appears in that
        // edit. Moving either template line would break the pair.
        GetDlgItem(1010)->SendMessage(UDM_SETRANGE32, 0, 100);
        GetDlgItem(1010)->SendMessage(UDM_SETPOS32, 0, 12);
        AddBars();
        // The shortcut box after Ctrl and K were pressed and let go.
        shortcut.SubclassDlgItem(1011, this);
        // The first element fixes the pair type and the braces after it convert to that. The order
        // matters: Ctrl goes down before K and comes up after it, so K is struck while Ctrl is
        // held.
        for (const auto& [vk, down] : {std::pair{VK_CONTROL, true}, {'K', true}, {'K', false}, {VK_CONTROL, false}})
            shortcut.OnKey(vk, down);
        return true;
    }

private:
    // Makes the tool bar, the dialog bar and the status bar as children of the dialog and fills
    // them. It needs resources 128 and 143, so Bars.krc and Dialogs.krc must be loaded by then.
    void AddBars()
    {
        toolBar.Create(this);
        toolBar.LoadToolBar(128);
        // One button is shown pressed and another disabled, so that both looks are in the picture.
        toolBar.CheckButton(0xE103);
        toolBar.EnableButton(32771, false);
        settingsBar.Create(this, 143, WS_VISIBLE | CBRS_TOP | CBRS_BORDER_3D, 0xE800);
        // Looked up through the bar, not the dialog, because the bar's controls are its own
        // children.
        CWnd* lines = settingsBar.GetDlgItem(1396);
        for (const wchar_t* s : {L"1024", L"2048", L"4096"})
            lines->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        lines->SendMessage(CB_SETCURSEL, 2);
        settingsBar.GetDlgItem(1069)->SendMessage(UDM_SETRANGE32, 0, 99);
        settingsBar.GetDlgItem(1069)->SendMessage(UDM_SETPOS32, 0, 50);
        CWnd* window = settingsBar.GetDlgItem(1074);
        for (const wchar_t* s : {L"方形窓", L"ハニング窓", L"ハミング窓"})
            window->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        window->SendMessage(CB_SETCURSEL, 1);
        statusBar.Create(this);
        statusBar.SetPaneWidths({-1, 120});
        // The pane index follows the text: pane 0 takes the sound format, pane 1 the recording
        // state.
        statusBar.SetText(L"1 ch / 48000 Hz / 16 bits PCM", 0, 0);
        statusBar.SetText(L"録音停止中", 1, 0);
        // Comes last, when the three bars exist, so that one layout pass places them together.
        RepositionBars(this);
    }

    // Members, not locals of AddBars, because the bars and the subclassed edit must live on
    // through the modal run.
    CToolBar toolBar;
    CDialogBar settingsBar;
    CStatusBar statusBar;
    Control::CAcceleratorEdit shortcut;
};

// Draws the widget into a pixmap and writes it in the format the path's suffix names. The folder
// must exist already; a failed write is printed and returned as false, which the drivers in main
// count.
bool Save(QWidget* window, const std::string& path)
{
    const bool ok = window->grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    EnsureApplication();
    ResourceFile res;
    std::string error;
    // The bars' strip and template are the test resources compiled in.
    if (!res.Parse(kResources, &error) || !res.Load(":/tests/ui/res/Bars.krc", &error) ||
        !res.Load(":/tests/ui/res/Dialogs.krc", &error)) {
        // The loads are chained with ||, so the first failure skips the rest and error holds that
        // failure's text.
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Passed by address: res must outlive both modal runs, and as a local of main declared before
    // the dialog it does.
    SetResources(&res);
    int failures = 0;
    // The driver gets the dialog during its modal run. Pending events are pumped first, so that
    // layout and painting are done before the grab, and window() takes the top-level widget with
    // the bars in it.
    SetDialogDriver([&](CDialog& d) {
        PumpEvents();
        failures += Save(d.GetWidget()->window(), dir + "/sample_dialog.png") ? 0 : 1;
    });
    SampleDialog dialog;
    dialog.DoModal();
    // Replaced before the message box runs, so that the box gets a file of its own; under the
    // first driver it would overwrite sample_dialog.png.
    SetDialogDriver([&](CDialog& d) {
        PumpEvents();
        failures += Save(d.GetWidget()->window(), dir + "/message_box.png") ? 0 : 1;
    });
    ::MessageBox(nullptr, L"録音を保存しますか?\n保存しないと録音は失われます。", L"Korvex",
                 MB_YESNOCANCEL | MB_ICONQUESTION);
    return failures == 0 ? 0 : 1;
}
