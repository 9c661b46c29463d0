/*
 * Shows a chosen part of the tool bar's buttons while a full list keeps the state of them all.
 * Create reads that list from the resource, and SetButtons rebuilds the visible bar from it. State
 * changes go to both the bar and the list, so a button that is hidden now appears with its
 * recorded state when the settings bring it back.
 */
#include "MainWindow/Bars/MainToolBar.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/DialogBar.h"

#include <algorithm>

namespace Dialog {

namespace {
// CheckOperationMode counts up from the first id, so these stay consecutive.
constexpr int kEditRange = 33105, kEditMove = 33106, kEditZoom = 33107;

bool IsSeparator(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }
} // namespace

std::vector<TBBUTTON> SelectToolBarButtons(const std::vector<TBBUTTON>& full, std::vector<int> commands)
{
    // The binary search below needs sorted commands; the vector is a copy, so the caller's order
    // stays.
    std::sort(commands.begin(), commands.end());
    std::vector<TBBUTTON> shown;
    for (const TBBUTTON& b : full) {
        if (IsSeparator(b)) {
            // A separator only between two buttons.
            if (!shown.empty() && !IsSeparator(shown.back()))
                shown.push_back(b);
        } else if (std::binary_search(commands.begin(), commands.end(), b.idCommand)) {
            shown.push_back(b);
        }
    }
    // Drops a separator that no chosen button followed. From A | B | C, choosing A and C gives A |
    // C, and choosing only A gives A.
    if (!shown.empty() && IsSeparator(shown.back()))
        shown.pop_back();
    return shown;
}

bool MainToolBar::Create(const CSystemProfile& settings)
{
    toolBar = std::make_shared<CToolBarEx>();
    if (!toolBar->Create(dlg, WS_CHILD | WS_VISIBLE | CCS_TOP, kBarId) || !toolBar->LoadToolBar(kResourceId)) {
        toolBar.reset();
        return false;
    }
    // Has to be read before SetButtons, which empties the bar.
    fullButtons = toolBar->GetButtons();
    SetButtons(settings.ToolBar.GetCommands());
    return true;
}

void MainToolBar::SetButtons(const std::vector<int>& commands)
{
    if (!toolBar)
        return;
    toolBar->DeleteAllButtons();
    toolBar->AddButtons(SelectToolBarButtons(fullButtons, commands));
    if (dlg)
        dlg->RepositionControlBars();
}

// The pointer leads into fullButtons and holds only until that list is replaced.
TBBUTTON* MainToolBar::FindFull(int command)
{
    auto it = std::find_if(fullButtons.begin(), fullButtons.end(),
                           [command](const TBBUTTON& b) { return !IsSeparator(b) && b.idCommand == command; });
    return it == fullButtons.end() ? nullptr : &*it;
}

void MainToolBar::EnableButton(int command, bool enable)
{
    if (toolBar)
        toolBar->EnableButton(command, enable);
    // Recorded even when the button is not on the bar now. Disabling clears the check mark here as
    // well.
    if (TBBUTTON* b = FindFull(command)) {
        b->fsState = enable ? static_cast<BYTE>(b->fsState | TBSTATE_ENABLED)
                            : static_cast<BYTE>(b->fsState & ~(TBSTATE_ENABLED | TBSTATE_CHECKED));
    }
}

void MainToolBar::CheckButton(int command, bool checked)
{
    if (toolBar)
        toolBar->SetState(command, checked ? TBSTATE_ENABLED | TBSTATE_CHECKED : TBSTATE_ENABLED);
    if (TBBUTTON* b = FindFull(command))
        b->fsState = checked ? static_cast<BYTE>(b->fsState | TBSTATE_CHECKED)
                             : static_cast<BYTE>(b->fsState & ~TBSTATE_CHECKED);
}

void MainToolBar::CheckOperationMode(int mode)
{
    for (int id : {kEditRange, kEditMove, kEditZoom})
        CheckButton(id, false);
    // Mode 4 gives 33105 + 4 - 2 = 33107, which is kEditZoom.
    if (mode >= 2 && mode <= 4)
        CheckButton(kEditRange + mode - 2, true);
}

} // namespace Dialog
