// The WAV processing dialog (119): recordings ticked in a list, each with
// its scale and cuts, are added together; the sum can have its channels
// swapped or reduced, its speed and pitch changed, an equaliser and a
// filter applied. OK leaves the command list in the plan, which the tool
// command hands to the main window's job; Cancel leaves an empty plan.
#pragma once

#include "Tools/ListCtrlMorlap.h"
#include "Tools/MorlapDetailDlg.h"
#include "Tools/SliderCtrlEqualizer.h"
#include "Tools/ToolDialogBase.h"
#include "Tools/WaveProcessingCommand.h"
#include "ui/Dialog/ResizableDialog.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Dialog {

// Whether the time-stretch library can be used: it loaded with all its
// entry points (checked once per process) and the setting, as read at the
// first call, allows it.
bool IsDiracAvailable(bool enableSetting);

using CMorlapDlgBase = CResizableDialog<CToolDialogBase, 1, 1, CResizeGripper>;

class CMorlapDlg : public CMorlapDlgBase {
public:
    static constexpr UINT IDD = 119;

    // timeStretch: IsDiracAvailable; enableFftw: the setting, for the options.
    explicit CMorlapDlg(CWnd* parent = nullptr, bool timeStretch = false, bool enableFftw = false);
    ~CMorlapDlg() override;

    void ClearRows() { rows.clear(); }
    void AddRow(std::uint64_t dataIndex, const std::wstring& name, const WAVEFORMATEX& format, std::uint64_t length);
    // The defaults of every value but the two channel options; a new output name.
    void SetDefaults();
    // Made on first use with all rules 0, its options built at once.
    CMorlapDetailDlg& GetDetailDlg();
    // "<加工データ N>" with N above every number such names of the rows hold.
    void SetDefaultOutputName();

    // The command list OK made (empty after Cancel).
    const MorlapPlan& GetPlan() const { return plan; }
    CListCtrlMorlap* GetList() const { return list.get(); }

    WaveProcessingSettings values;
    std::wstring outputName;
    std::uint64_t currentDataIndex = static_cast<std::uint64_t>(-1);
    bool showSamples = false;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    void SetupLayout(DialogUtility::CDialogSizeHelper* helper) override;

private:
    void MakeList();
    void WidenToTheColumns(bool firstOpening);
    void EnableOk();
    void EnableGroups();
    void EnableFilter();
    void FillTimeStretchCombos();
    void SetBands(int value);
    void KeepPlacement();
    int RowsMargin();
    void Enable(std::initializer_list<UINT> ids, bool enable);
    std::vector<WaveProcessingInput> TickedInputs();
    bool timeStretch;
    bool enableFftw;
    std::vector<MorlapRow> rows;
    std::unique_ptr<CListCtrlMorlap> list;
    std::vector<std::shared_ptr<CSliderCtrlEqualizer>> sliders;
    std::shared_ptr<CMorlapDetailDlg> detail;
    CutoffEdit lastEdited = CutoffEdit::Upper;
    MorlapPlan plan;
    RECT windowRect{};
    std::vector<int> columnWidths;
    // What of the list's width its rows did not have when the window closed
    // (the vertical bar), whatever the window's size then.
    int keptRowsMargin = -1;
};

} // namespace Dialog
