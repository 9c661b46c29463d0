// Inner parts of the main window whose work comes with the menu commands.
// Each offers the entry points the window calls and does the least those
// calls allow.
#pragma once

#include "MainWindow/DlgInternal.h"
#include "platform/ui/Window.h"

namespace Dialog {

// The menu and tool-bar commands of the file, edit, view, sound, tool and
// help menus: known, and doing nothing yet.
class MenuCommands : public DlgInternal {
public:
    // True for a command of these menus.
    bool Execute(UINT id) const
    {
        static constexpr UINT kSingle[] = {57601, 57602, 57604, 57670, 33500, 33501};
        for (UINT single : kSingle)
            if (id == single)
                return true;
        return (id >= 33000 && id <= 33004) || (id >= 57616 && id <= 57625) || (id >= 33100 && id <= 33110) ||
               (id >= 33200 && id <= 33203) || (id >= 33301 && id <= 33306) || (id >= 33400 && id <= 33407);
    }
};

} // namespace Dialog
