// The detail dialog of WAV processing (120): how recordings of different
// formats are added, and how the result is normalised.
#pragma once

#include "Tools/ToolDialogBase.h"
#include "Tools/WaveProcessingCommand.h"

#include <string>
#include <vector>

namespace Dialog {

using CMorlapDetailDlgBase = CToolDialogBase;

class CMorlapDetailDlg : public CMorlapDetailDlgBase {
public:
    static constexpr UINT IDD = 120;

    explicit CMorlapDetailDlg(CWnd* parent = nullptr, bool enableFftw = false);

    // Option arguments for CMorlapJob::Begin, rebuilt at OK.
    const std::vector<std::string>& BuildOptions();
    const std::vector<std::string>& GetOptions() const { return options; }

    MorlapDetailRules rules;
    bool enableFftw;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<std::string> options;
    RECT windowRect{};
};

} // namespace Dialog
