// Renders the option window with each of its pages into PNG files for a
// person to look at (the hidden pages included). Usage:
// render_option_pages <output folder>
#include "Options/OptionDlg.h"
#include "Options/OptionResources.h"
#include "platform/ui/WindowCapture.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <string>

namespace {

// The least the option window needs from its owner: applied settings are dropped, and showing or
// hiding only sets a flag that can be asked for again.
class GalleryOwner : public Dialog::IOptionDlgOwner {
public:
    void ApplySystemProfile(const CSystemProfile&, const CSystemProfile&) override {}
    void ShowOptionDlg(bool show) override { shown = show; }
    bool IsOptionDlgShown() const override { return shown; }
    CWnd* GetOwnerWindow() override { return &window; }
    bool shown = true;
    CWnd window;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_option_pages <output folder>\n");
        return 2;
    }
    platform::ui::EnsureApplication();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    platform::ui::ResourceFile resources;
    std::string error;
    if (!Dialog::LoadOptionResources(resources, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Set before the sheet is created, since its windows are built from these resources. The
    // object is handed over by address and, being declared before the sheet, outlives it.
    platform::ui::SetResources(&resources);
    CSystemProfile::SetProfileFileName(""); // the gallery never writes settings
    CSystemProfile settings;
    // Brings the hidden pages into the list walked below, so it is set before the sheet receives
    // the settings.
    settings.System.EnableHiddenProfile = true;
    GalleryOwner owner;
    owner.window.Create(nullptr, RECT{0, 0, 100, 100});
    Dialog::COptionDlg sheet(&owner, &settings);
    if (!sheet.CreateSheet(&owner.window)) {
        std::fprintf(stderr, "the option window could not be made\n");
        return 1;
    }
    sheet.ShowWindow(true);
    int written = 0;
    for (const auto& [number, position] : sheet.GetPageNumbers()) {
        sheet.SelectPage(number);
        // Lets the page change be handled and painted before the picture is taken.
        platform::ui::PumpEvents();
        const QImage image = platform::ui::GrabWindowImage(&sheet, true);
        // The number is padded to two digits, so page 3 becomes option_page_03.png.
        const QString path = QString("%1/option_page_%2.png").arg(folder).arg(number, 2, 10, QChar('0'));
        // The first failure ends the run with 1; pictures already saved stay in the folder.
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
        ++written;
        (void)position;
    }
    std::printf("%d pages written to %s\n", written, folder.toLocal8Bit().constData());
    return 0;
}
