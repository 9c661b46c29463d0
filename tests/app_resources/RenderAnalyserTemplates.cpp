// Renders the analyser's main-window template, its settings bar and its full
// tool bar, laid out by the window layer from the compiled-in resources, into
// PNG files for a person to look at. Usage: render_analyser_templates <folder>
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/Window.h"
#include "res/AnalyserResources.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>

using namespace platform::ui;

namespace {

constexpr UINT kMainDialog = 110, kSettingsBar = 143, kToolBar = 124;

bool Save(QWidget* window, const std::string& path)
{
    const bool ok = window->grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

// A drop-down list's template text holds its items, one a line.
void FillList(CWnd& dialog, const DialogTemplate& t, UINT id, int selection)
{
    CWnd* list = dialog.GetDlgItem(id);
    for (const ControlTemplate& c : t.controls) {
        if (c.id != id || !list)
            continue;
        for (const QString& item : QString::fromStdWString(c.text).split(QLatin1Char('\n'))) {
            const std::wstring text = item.toStdWString();
            list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        list->SendMessage(CB_SETCURSEL, selection);
    }
}

void SetSpin(CWnd& dialog, UINT id, int low, int high, int position)
{
    if (CWnd* spin = dialog.GetDlgItem(id)) {
        spin->SendMessage(UDM_SETRANGE32, low, high);
        spin->SendMessage(UDM_SETPOS32, 0, position);
    }
}

void SetText(CWnd& dialog, UINT id, const wchar_t* text)
{
    if (CWnd* w = dialog.GetDlgItem(id))
        w->SetWindowText(text);
}

// The main window's template with the range edits showing typical values.
class MainTemplate : public CDialog {
public:
    MainTemplate() : CDialog(kMainDialog) {}

protected:
    bool OnInitDialog() override
    {
        const std::pair<UINT, const wchar_t*> values[] = {
            {1004, L"0"}, {1007, L"1.5"},   {1013, L"20"}, {1016, L"22050"}, {1369, L"1"},
            {1371, L"1"}, {1373, L"1e-05"}, {1375, L"1"},  {1377, L"1e-05"},
        };
        for (const auto& [id, text] : values)
            SetText(*this, id, text);
        // The live and recording tabs and one file, as the window starts with them.
        if (CWnd* tabs = GetDlgItem(1021)) {
            int index = 0;
            for (std::wstring name : {L"リアルタイム", L"録音データ", L"voice.wav"}) {
                TCITEMW item;
                item.mask = TCIF_TEXT;
                item.pszText = name.data();
                tabs->SendMessage(TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
            }
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    EnsureApplication();
    ResourceFile resources;
    std::string error;
    if (!Resources::LoadAnalyserResources(resources, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    SetResources(&resources);
    int failures = 0;

    SetDialogDriver([&](CDialog& d) {
        PumpEvents();
        failures += Save(d.GetWidget()->window(), dir + "/analyser_main_template.png") ? 0 : 1;
    });
    MainTemplate main;
    main.DoModal();

    // The settings bar as a child of a window of its width, its lists filled
    // and its up-downs set as the window does from the default settings.
    const DialogTemplate* barTemplate = resources.FindDialog(kSettingsBar);
    CWnd host;
    host.Create(nullptr, RECT{0, 0, 10, 10}, 0, L"Korvex settings bar");
    CDialog bar(kSettingsBar);
    if (!barTemplate || !bar.Create(kSettingsBar, &host)) {
        std::fprintf(stderr, "no settings bar\n");
        return 1;
    }
    RECT barRect;
    bar.GetWindowRect(&barRect);
    host.MoveWindow(RECT{0, 0, barRect.right - barRect.left, barRect.bottom - barRect.top});
    FillList(bar, *barTemplate, 1396, 4);
    FillList(bar, *barTemplate, 1074, 1);
    FillList(bar, *barTemplate, 1075, 2);
    SetSpin(bar, 1069, 0, 99, 50);
    SetSpin(bar, 1040, 1, 50, 2);
    host.ShowWindow(true);
    bar.ShowWindow(true);
    PumpEvents();
    failures += Save(host.GetWidget(), dir + "/analyser_settings_bar.png") ? 0 : 1;

    // Every button of the tool bar; a few greyed and one checked to show those states.
    CWnd barHost;
    barHost.Create(nullptr, RECT{0, 0, 880, 60}, 0, L"Korvex tool bar");
    CToolBar toolBar;
    toolBar.Create(&barHost);
    if (!toolBar.LoadToolBar(kToolBar)) {
        std::fprintf(stderr, "no tool bar\n");
        return 1;
    }
    for (int id : {57602, 33302, 33303})
        toolBar.EnableButton(id, false);
    toolBar.CheckButton(33105);
    barHost.ShowWindow(true);
    PumpEvents();
    failures += Save(barHost.GetWidget(), dir + "/analyser_tool_bar.png") ? 0 : 1;
    return failures == 0 ? 0 : 1;
}
