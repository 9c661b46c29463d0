// The main window's side of the display-range window: it reads and writes
// the value ranges of the shown data through the graph part.
#pragma once

#include "MainWindow/DlgInternal.h"
#include "Tools/CodomainDlg.h"
#include "common/SoundData/DataProfile.h"

namespace Dialog {

class ToolWindowOwner : public DlgInternal, public ICodomainDlgOwner {
public:
    SoundData::CDataProfile* GetShownDataProfile() override;
    double GetCodomainValue(CCodomainDlg::GraphType type, bool& followsSettings) override;
    void ApplyTimeGraphRange() override;
    void ApplyFrequencyGraphRange() override;
    void ApplySonographRange() override;
    void StopPlaying() override;
    void RefreshSonograph() override;
    void ModifySettings(COptionDlg::IModifySystemProfile* change) override;
    void HideCodomainDlg() override;

private:
    // The window writes the shown data's values here; the Apply calls hand
    // them to the graph part, which keeps the shown data's own copy.
    SoundData::CDataProfile shown;
};

} // namespace Dialog
