// The test-signal dialog (130): the kind of signal, its values and the wave
// format. It only gathers values; TestSignalCommand turns them into a job.
// The main window keeps one for its life, so values persist within a run.
#pragma once

#include "Tools/TestSignalCommand.h"
#include "Tools/ToolDialogBase.h"

#include <string>

namespace Dialog {

using CSineWaveDlgBase = CToolDialogBase;

class CSineWaveDlg : public CSineWaveDlgBase {
public:
    static constexpr UINT IDD = 130;

    explicit CSineWaveDlg(CWnd* parent = nullptr);

    WAVEFORMATEX GetFormat() const { return TestSignalFormat(values); }
    std::uint32_t GetSampleRate() const { return TestSignalSampleRate(values.rateIndex); }
    // Sets the name from the type and values, and the text beside the frequency.
    void MakeDefaultName();

    TestSignalSettings values;
    std::wstring name;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;

private:
    void ShowFieldsByType();
    void SetSpins();
    void ShowSizes();
    void OnValueChanged(bool length);
    void KeepWindowRect();
    void Show(UINT id, bool show, bool enable = true);

    std::wstring frequencyText;
    RECT windowRect{};
};

} // namespace Dialog
