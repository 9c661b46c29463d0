// The base of the tool dialogs: tool tips by control id, and a background
// that drags the dialog like its caption.
#pragma once

#include "platform/ui/Dialog.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"

namespace Dialog {

using CToolDialogBase = CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, HTCAPTION>>;

} // namespace Dialog
