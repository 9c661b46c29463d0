// The level-meter window: two vertical meters (L, R) for the sound being
// captured, each with a label of its maximum, and a status bar with the
// scale and the recording-stop threshold. The main window feeds it every
// captured block's peaks.
#pragma once

#include "Tools/ToolDlgOwners.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "ui/Control/LevelMeterCtrl.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"
#include "ui/Dialog/ResizableDialog.h"
#include "ui/Dialog/SyncWindowImpl.h"

namespace Dialog {

class CLevelMeterDlg
    : public CDlgWithStatusBar<CResizableDialog<CSyncWindowImpl<CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, 2>>>, 0,
                                                0, CNoResizeGripper>> {
public:
    static constexpr UINT kTemplateId = 132;
    static constexpr UINT kResetId = 1214;

    struct Meter {
        Control::CLevelMeterCtrl meter;
        CStatic label;
    };

    CLevelMeterDlg(CWnd* parent, ILevelMeterDlgOwner* owner);
    bool Create() { return CDialog::Create(kTemplateId, mainWindow); }

    // Peaks of the newest captured bytes as fractions of full scale (mono:
    // right 0). Ignored while frozen.
    void SetLevels(double left, double right);
    // Clears bar and peak-hold; with all also the maximum and the frozen flag.
    void Reset(bool all);
    // What the owner's hiding does: the bars and peak-hold lines go, the
    // maximum stays.
    void Hide();
    // After the owner changed the meters' scale or threshold.
    void RefreshStatusBar();

    Meter& GetMeter(int channel) { return channel ? right : left; }

    bool frozen = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    void SetupLayout(DialogUtility::CDialogSizeHelper* helper) override;
    void SetupStatusBar(CStatusBar* bar) override;
    void UpdateStatusBar(CStatusBar* bar) override;

private:
    bool Feed(Meter& m, double level);

    CWnd* mainWindow;
    ILevelMeterDlgOwner* owner;
    Meter left, right;
    SIZE minSize{}, maxSize{};
};

} // namespace Dialog
