// Renders every tool window into a PNG for a person to look at.
// Usage: render_tool_dialogs <folder>
#include "Tools/AboutDlg.h"
#include "Tools/CodomainDlg.h"
#include "Tools/CopySettingDlg.h"
#include "Tools/DataListDlg.h"
#include "Tools/LevelMeterDlg.h"
#include "Tools/PickUpDlg.h"
#include "Tools/SequentialRecordingDlg.h"
#include "Tools/ViewSettingDlg.h"

#include "Options/OptionDlg.h"
#include "Options/OptionDlgOwner.h"
#include "Settings/SystemProfile.h"
#include "common/DSP/WaveFormat.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowCapture.h"
#include "res/AnalyserResources.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Set once from the only argument, before the first Save. The images and render.ini all go into
// this folder.
std::string outFolder;
// Counts windows whose image was empty or could not be written. A failure does not stop the run,
// so the other windows are still drawn, and main turns the count into the exit code.
int failures = 0;

void Save(CWnd& window, const char* name)
{
    // Work still queued, such as a pending paint, is handled before the grab; otherwise the image
    // could show the window half drawn.
    platform::ui::PumpEvents();
    const QImage image = platform::ui::GrabWindowImage(&window, false);
    const std::string path = outFolder + "/" + name + ".png";
    // An empty grab and a failed write count alike. An empty image has no size, so it shows up in
    // the output as FAILED with 0x0.
    const bool ok = !image.isNull() && image.save(QString::fromStdString(path));
    failures += ok ? 0 : 1;
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", path.c_str(), image.width(), image.height());
}

// One window plays every owner the dialogs ask for, so the same object serves as parent and as
// callback. The queries give real answers because the dialogs need them to fill their controls;
// the requests to act do nothing, as only the looks matter here.
class Owner : public CWnd,
              public Dialog::ILevelMeterDlgOwner,
              public Dialog::IViewSettingDlgOwner,
              public Dialog::ICodomainDlgOwner,
              public Dialog::ICopySettingDlgOwner,
              public Dialog::IOptionDlgOwner {
public:
    SoundData::CDataProfile* GetShownDataProfile() override { return &profile; }
    // Sets `follows` to false for the time graph alone, which gets the fixed value 0.5. The other
    // graph types report true and take their limit from `settings`, so a changed setting would
    // show in the display range window.
    double GetCodomainValue(Dialog::CCodomainDlg::GraphType type, bool& follows) override
    {
        follows = type != Dialog::CCodomainDlg::kTimeMax;
        switch (type) {
        case Dialog::CCodomainDlg::kTimeMax:
            return 0.5;
        case Dialog::CCodomainDlg::kFrequencyMin:
            return settings.FrequencyGraph.MinValue;
        case Dialog::CCodomainDlg::kFrequencyMax:
            return settings.FrequencyGraph.MaxValue;
        case Dialog::CCodomainDlg::kSonographMin:
            return settings.Sonograph.MinValue;
        default:
            return settings.Sonograph.MaxValue;
        }
    }
    void ApplyTimeGraphRange() override {}
    void ApplyFrequencyGraphRange() override {}
    void ApplySonographRange() override {}
    void StopPlaying() override {}
    void RefreshSonograph() override {}
    void ModifySettings(Dialog::COptionDlg::IModifySystemProfile*) override {}
    void HideCodomainDlg() override {}

    // Goes through GetOptionDlg, so even a call with false creates the sheet. IsOptionDlgShown
    // tests the pointer instead and creates nothing.
    void ShowOptionDlg(bool show) override { GetOptionDlg()->ShowWindow(show); }
    bool IsOptionDlgShown() const override { return sheet && sheet->IsWindowVisible(); }
    Dialog::COptionDlg* GetOptionDlg() override
    {
        // The sheet is made at the first request and the same one is returned afterwards. Callers
        // borrow the pointer; this object keeps ownership.
        if (!sheet) {
            sheet = std::make_unique<Dialog::COptionDlg>(this, &settings);
            sheet->CreateSheet(this);
        }
        return sheet.get();
    }
    void ApplySystemProfile(const CSystemProfile&, const CSystemProfile&) override {}
    CWnd* GetOwnerWindow() override { return this; }

    SoundData::CDataProfile profile;
    CSystemProfile settings;
    // Must stay below `settings`: members are destroyed in reverse order, so the sheet, which was
    // given the address of `settings`, goes first.
    std::unique_ptr<Dialog::COptionDlg> sheet;

    void StopRecording(bool) override {}
    void HideLevelMeterDlg() override {}
    void ApplyViewSetting(const struct CSystemProfile::View&) override {}
    void HideViewSettingDlg() override {}
};

// DoModal does not return until the dialog ends, so the image has to be taken from inside the run.
// The driver is therefore set beforehand; it saves the open dialog and then ends it, without which
// the program would wait for a user.
template <class D>
void RenderModal(D& dialog, const char* name)
{
    platform::ui::SetDialogDriver([&dialog, name](CDialog& open) {
        // The driver can be called with a dialog other than the one being drawn; that one is
        // neither saved nor ended.
        if (&open != &dialog)
            return;
        Save(dialog, name);
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    // The driver holds a reference to the dialog, so it is removed before the caller's dialog can
    // go out of scope.
    platform::ui::SetDialogDriver({});
}

} // namespace

// Returns 2 for a wrong number of arguments, 1 when the resources do not load or an image fails,
// and 0 when every image was written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    outFolder = argv[1];
    platform::ui::EnsureApplication();
    // SetResources gets only a pointer, so the object is static and outlives all the windows local
    // to main.
    static platform::ui::ResourceFile resources;
    std::string error;
    if (!Resources::LoadAnalyserResources(resources, &error)) {
        std::fprintf(stderr, "resources: %s\n", error.c_str());
        return 1;
    }
    platform::ui::SetResources(&resources);
    resources.RegisterStrings();
    // Set before any dialog exists, so that settings saved during the run land beside the images.
    CSystemProfile::SetProfileFileName(outFolder + "/render.ini");

    Owner owner;
    owner.Create(nullptr, RECT{0, 0, 400, 300});

    Dialog::CLevelMeterDlg meter(&owner, &owner);
    meter.Create();
    meter.ShowWindow(true);
    auto& l = meter.GetMeter(0).meter;
    // The threshold is written straight into the meter, so the two calls after it are needed to
    // bring the meter and the status bar text up to date.
    l.rawThreshold = 0.2;
    l.UpdateThreshold();
    meter.RefreshStatusBar();
    // The second pair is lower than the first, so the picture shows a maximum apart from the
    // current level: 0.8 against 0.6 on the first channel, 0.45 against 0.3 on the second.
    meter.SetLevels(0.8, 0.45);
    meter.SetLevels(0.6, 0.3);
    Save(meter, "level_meter");

    // Separate from the settings inside `owner`: the view window works on this object, the display
    // range window on the owner's.
    CSystemProfile settings;
    // Cleared before Create, when the check boxes take their state, so the image has an unchecked
    // box among the checked ones.
    settings.View.SonographGrid = false;
    Dialog::CViewSettingDlg view(&owner);
    view.SetOwner(&owner, &settings);
    view.Create();
    view.ShowWindow(true);
    Save(view, "view_setting");

    Dialog::CAboutDlg about;
    RenderModal(about, "about");

    Dialog::CSequentialRecordingDlg sequential(&owner);
    sequential.lastVisitedFolder = "/home/user/録音";
    sequential.fileNumber = 7;
    RenderModal(sequential, "sequential_recording");

    Dialog::CPickUpDlg pickUp(&owner);
    pickUp.prefix = L"voice";
    pickUp.folder = L"/home/user/切り出し";
    RenderModal(pickUp, "pick_up");

    Dialog::CCodomainDlg range(&owner, &owner);
    range.Create();
    range.ShowWindow(true);
    Save(range, "display_range");

    Dialog::CDataListDlg list(&owner);
    const WAVEFORMATEX mono = DSP::MakeWaveFormat(1, 44100, 16), stereo = DSP::MakeWaveFormat(2, 48000, 24);
    list.Reset(L"録音データ一覧", 1, Dialog::DataListMode::Manage);
    list.AddRow(0, L"録音データ", mono, 441000, 882000, L"");
    list.AddRow(1, L"voice.wav", stereo, 288000, 576000, L"/home/user/voice.wav");
    list.AddRow(2, L"<正弦波 440Hz>", mono, 88200, 88200, L"");
    RenderModal(list, "recording_list");
    // The same dialog object runs a second time. Reset gives it a new title and mode, and the rows
    // are added again, now with the ids 0 and 2, which need not be consecutive.
    list.Reset(L"相関関数", 1, Dialog::DataListMode::Choose);
    list.AddRow(0, L"録音データ", mono, 441000, 882000, L"");
    list.AddRow(2, L"<正弦波 440Hz>", mono, 88200, 88200, L"");
    RenderModal(list, "recording_list_choose");

    Dialog::CCopySettingDlg copy(&owner, &owner);
    RenderModal(copy, "settings_image");

    return failures ? 1 : 0;
}
