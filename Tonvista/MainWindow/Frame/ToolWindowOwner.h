// The main window's side of the display-range window: it writes the value
// ranges into the shown data's profile and has the graph part show them.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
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
};

} // namespace Dialog
