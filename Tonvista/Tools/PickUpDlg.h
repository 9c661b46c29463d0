// The cut-out dialog: threshold, analysis interval, duration threshold,
// margin, file-name prefix and folder. The values live in the object, which
// the main window keeps, so they carry over from one run to the next.
#pragma once

#include "Tools/PrefixFolderDlg.h"

namespace Dialog {

class CPickUpDlg : public CPrefixFolderDlg {
public:
    static constexpr UINT kTemplateId = 137;
    static constexpr UINT kThresholdId = 1350, kIntervalId = 1351, kDurationId = 1352, kMarginId = 1353;
    static constexpr UINT kThresholdSpinId = 1357, kIntervalSpinId = 1358, kDurationSpinId = 1359, kMarginSpinId = 1360;

    explicit CPickUpDlg(CWnd* parent);

    double threshold = 0.5;  // peak level, 0 to 1
    unsigned interval = 100; // ms, 1 to 1000
    unsigned duration = 100; // ms, 0 to 10000
    unsigned margin = 100;   // ms, 0 to 1000

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;

private:
    void PlaceThresholdSpin();
};

} // namespace Dialog
