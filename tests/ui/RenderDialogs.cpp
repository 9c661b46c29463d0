// Renders a dialog made from a template (one of each control) and a message
// box into PNG files for a person to look at. Usage: render_dialogs <output folder>
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <string>

using namespace platform::ui;

namespace {

const char* kResources = R"res(
dialog 100 0 0 210 118 "サンプル ダイアログ"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Static 0xFFFF 7 9 46 8 "ファイル名(&N):"
  control Edit 1001 56 7 100 12 "voice.wav" WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL
  control Button 1002 7 24 90 10 "自動で録音(&A)" BS_AUTOCHECKBOX|WS_TABSTOP
  control Button 0xFFFF 7 38 96 34 "チャンネル" BS_GROUPBOX
  control Button 1003 13 50 40 10 "モノ" BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
  control Button 1004 56 50 44 10 "ステレオ" BS_AUTORADIOBUTTON
  control ComboBox 1005 110 24 60 60 "" CBS_DROPDOWNLIST|WS_TABSTOP|WS_GROUP
  control ListBox 1006 110 40 60 32 "" LBS_NOTIFY|WS_TABSTOP|WS_BORDER
  control msctls_trackbar32 1007 7 76 96 14 "" WS_TABSTOP
  control Edit 1009 110 78 40 12 "" WS_TABSTOP|WS_BORDER|ES_NUMBER
  control msctls_updown32 1010 0 0 10 12 "" UDS_AUTOBUDDY|UDS_SETBUDDYINT|UDS_ALIGNRIGHT
  control msctls_progress32 1008 7 94 96 8 ""
  control Button 1 99 98 50 14 "OK" BS_DEFPUSHBUTTON|WS_TABSTOP
  control Button 2 153 98 50 14 "キャンセル" WS_TABSTOP
end
)res";

class SampleDialog : public CDialog {
public:
    SampleDialog() : CDialog(100) {}

protected:
    bool OnInitDialog() override
    {
        for (const wchar_t* s : {L"44100 Hz", L"48000 Hz", L"96000 Hz"})
            GetDlgItem(1005)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        GetDlgItem(1005)->SendMessage(CB_SETCURSEL, 1);
        for (const wchar_t* s : {L"左", L"右", L"両方"})
            GetDlgItem(1006)->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        GetDlgItem(1006)->SendMessage(LB_SETCURSEL, 2);
        GetDlgItem(1002)->SendMessage(BM_SETCHECK, BST_CHECKED);
        GetDlgItem(1004)->SendMessage(BM_SETCHECK, BST_CHECKED);
        GetDlgItem(1007)->SendMessage(TBM_SETPOS, 1, 60);
        GetDlgItem(1008)->SendMessage(PBM_SETPOS, 40);
        GetDlgItem(1010)->SendMessage(UDM_SETRANGE32, 0, 100);
        GetDlgItem(1010)->SendMessage(UDM_SETPOS32, 0, 12);
        return true;
    }
};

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
    if (!res.Parse(kResources, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    SetResources(&res);
    int failures = 0;
    SetDialogDriver([&](CDialog& d) {
        PumpEvents();
        failures += Save(d.GetWidget()->window(), dir + "/sample_dialog.png") ? 0 : 1;
    });
    SampleDialog dialog;
    dialog.DoModal();
    SetDialogDriver([&](CDialog& d) {
        PumpEvents();
        failures += Save(d.GetWidget()->window(), dir + "/message_box.png") ? 0 : 1;
    });
    ::MessageBox(nullptr, L"録音を保存しますか?\n保存しないと録音は失われます。", L"Korvex",
                 MB_YESNOCANCEL | MB_ICONQUESTION);
    return failures == 0 ? 0 : 1;
}
