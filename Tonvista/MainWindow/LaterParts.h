// Inner parts of the main window whose work comes with the menu commands,
// the sonograph buffer and the graph operations. Each offers the entry points
// the window calls and does the least those calls allow.
#pragma once

#include "MainWindow/DlgInternal.h"
#include "platform/ui/Window.h"

namespace Dialog {

// Keeps the sonograph's column buffer fitting its control.
class SonographBufferSize : public DlgInternal {
public:
    // Registers its delayed action and starts adjusting.
    void Enable() {}
    void RequestAdjust() {}
};

// The four listeners of the graphs' mouse operations.
class LevelOperationListener : public DlgInternal {};
class LevelOperationListener2 : public DlgInternal {};
class FreqOperationListener : public DlgInternal {};
class SonographOperationListener : public DlgInternal {};

} // namespace Dialog
