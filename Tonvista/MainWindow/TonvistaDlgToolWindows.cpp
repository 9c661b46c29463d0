// The main window's modeless tool windows.
#include "MainWindow/TonvistaDlg.h"

namespace Dialog {

void CTonvistaDlg::ToggleToolWindow(UINT /*commandId*/) {}

bool CTonvistaDlg::ShowLevelMeterDlg(bool /*show*/) { return false; }

} // namespace Dialog
