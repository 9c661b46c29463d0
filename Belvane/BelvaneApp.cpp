/*
 * Starts the program: the compiled-in resources are loaded and published before the dialog is
 * built, as the dialog looks up its icon there, and the modal result becomes the exit code.
 */
#include "Belvane/BelvaneApp.h"

#include "Belvane/BelvaneDlg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"

#include <cstdio>

namespace Belvane {

bool LoadBelvaneResources(std::string* error)
{
    static platform::ui::ResourceFile resources;
    static bool loaded = false;
    static std::string why;
    // A load that failed with a reason is not tried again; later calls return the stored text.
    if (!loaded && why.empty()) {
        loaded = resources.Load(":/Belvane/res/Belvane.krc", &why);
        if (loaded) {
            platform::ui::SetResources(&resources);
            resources.RegisterStrings();
        }
    }
    if (!loaded && error)
        *error = why;
    return loaded;
}

} // namespace Belvane

int CBelvaneApp::InitInstance(const std::vector<std::string>&)
{
    platform::ui::EnsureApplication();
    std::string error;
    if (!Belvane::LoadBelvaneResources(&error)) {
        std::fprintf(stderr, "Belvane: %s\n", error.c_str());
        return 1;
    }
    platform::ui::SetApplicationName(L"Belvane");
    Belvane::CBelvaneDlg dialog;
    return dialog.DoModal() == -1 ? 1 : 0;
}
