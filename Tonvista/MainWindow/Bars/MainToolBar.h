// The main window's tool bar (resource 124): the full button list read once
// from the resource keeps every button's state; the visible bar shows the
// buttons the ToolBar settings select, in resource order.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "platform/ui/ToolBar.h"

#include <memory>
#include <vector>

class CSystemProfile;

namespace Dialog {

// The platform tool bar; it already tells its parent when the pointer leaves
// it (TBN_HOTITEMCHANGE with HICF_LEAVING), so the help text goes away.
class CToolBarEx : public CToolBar {};

// The buttons of full whose command is in commands, in full's order, with
// runs of separators made one and none at either end.
std::vector<TBBUTTON> SelectToolBarButtons(const std::vector<TBBUTTON>& full, std::vector<int> commands);

class MainToolBar : public DlgInternal {
public:
    static constexpr UINT kResourceId = 124;
    static constexpr UINT kBarId = 0xE800;

    bool Create(const CSystemProfile& settings);
    void SetButtons(const std::vector<int>& commands);
    void EnableButton(int command, bool enable);
    void CheckButton(int command, bool checked);
    void CheckOperationMode(int mode);

    CToolBarEx* GetWindow() const { return toolBar.get(); }
    const std::vector<TBBUTTON>& GetFullButtons() const { return fullButtons; }

private:
    TBBUTTON* FindFull(int command);

    std::shared_ptr<CToolBarEx> toolBar;
    std::vector<TBBUTTON> fullButtons;
};

} // namespace Dialog
