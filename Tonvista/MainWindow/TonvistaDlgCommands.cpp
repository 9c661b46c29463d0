// The main window's menu, tool-bar and accelerator commands.
#include "MainWindow/TonvistaDlg.h"

namespace Dialog {

bool CTonvistaDlg::OnMenuCommand(UINT id) { return commands.Execute(id); }

} // namespace Dialog
