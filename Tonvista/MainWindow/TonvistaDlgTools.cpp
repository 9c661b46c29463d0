// The tool dialogs the main window's commands open.
#include "MainWindow/TonvistaDlg.h"

namespace Dialog {

void CTonvistaDlg::OnToolDataList() {}
void CTonvistaDlg::OnToolCorrelation() {}
void CTonvistaDlg::OnToolSineWave() {}
void CTonvistaDlg::OnToolMorlap() {}
void CTonvistaDlg::OnToolPickUp() {}
void CTonvistaDlg::OnEditCopySetting() {}
void CTonvistaDlg::OnHelpVersion() {}

} // namespace Dialog
