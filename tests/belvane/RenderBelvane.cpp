// Renders the integration dialog as it opens on an empty desktop (a temporary
// tree, never the real folders): render_belvane <file.png>.
#include "Belvane/BelvaneApp.h"
#include "Belvane/BelvaneDlg.h"

#include "platform/ui/Controls.h"
#include "tests/platform_shell/TempDesktop.h"

#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_belvane <file.png>\n");
        return 2;
    }
    shell_testing::TempDesktop desktop;
    platform::ui::EnsureApplication();
    std::string error;
    if (!Belvane::LoadBelvaneResources(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    bool saved = false;
    platform::ui::SetDialogDriver([&](CDialog& d) {
        d.GetDlgItem(Belvane::IDC_SELECT_ALL)->SendMessage(BM_CLICK);
        platform::ui::PumpEvents();
        saved = d.GetWidget()->grab().save(QString::fromLocal8Bit(argv[1]));
        d.EndDialog(IDCANCEL);
    });
    Belvane::CBelvaneDlg dialog;
    dialog.DoModal();
    return saved ? 0 : 1;
}
