// The view-settings window: nine check boxes that show or hide the time
// graph, the frequency graphs and the sonograph and switch their scales and
// grids. Every click takes effect at once and is saved to the settings file.
#pragma once

#include "Tools/ToolDlgOwners.h"
#include "platform/ui/Dialog.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"
#include "ui/Dialog/SyncWindowImpl.h"

#include <array>

namespace Dialog {

class CViewSettingDlg : public CSyncWindowImpl<CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, 2>>> {
public:
    static constexpr UINT kTemplateId = 115;
    static constexpr UINT kDefaultId = 1034;
    // The check boxes in the order of the View keys TimeGraph, TimeGraphScale,
    // TimeGraphGrid, FrequencyGraph, ... SonographGrid.
    static constexpr std::array<UINT, 9> kCheckIds{1062, 1346, 1063, 1064, 1347, 1065, 1066, 1348, 1067};

    explicit CViewSettingDlg(CWnd* parent);
    // The owner hands itself and the current settings record over before
    // the window is made.
    void SetOwner(IViewSettingDlgOwner* viewOwner, CSystemProfile* profile)
    {
        owner = viewOwner;
        settings = profile;
    }
    bool Create() { return CDialog::Create(kTemplateId, mainWindow); }

    // A check box was clicked: its flag goes into the settings, the view
    // follows and the graph flags are saved.
    void OnCheck(UINT id);
    // The whole View section becomes the default one.
    void ResetToDefault();

    std::array<int, 9> checks{};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

private:
    void ApplyAndSave();

    CWnd* mainWindow;
    IViewSettingDlgOwner* owner = nullptr;
    CSystemProfile* settings = nullptr;
};

} // namespace Dialog
