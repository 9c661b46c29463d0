/*
 * Connects the display-range window to the main window: values are read from the graph part, the
 * profile to edit is the one the graph part shows, and the Apply calls have the graph take up the
 * ranges again, one graph kind at a time. Nothing is stored here; each call goes through dlg,
 * which must be set first.
 */
#include "MainWindow/Frame/ToolWindowOwner.h"

#include "MainWindow/Frame/TonvistaDlg.h"

namespace Dialog {

SoundData::CDataProfile* ToolWindowOwner::GetShownDataProfile() { return &dlg->GetGraph().ShownProfile(); }

// The graph's getters fill followsSettings through the pointer. An unknown type sets it to false
// and returns 0, so the caller never reads an unset flag.
double ToolWindowOwner::GetCodomainValue(CCodomainDlg::GraphType type, bool& followsSettings)
{
    const Graph& graph = dlg->GetGraph();
    switch (type) {
    case CCodomainDlg::kTimeMax:
        return graph.GetTimeGraphMaxValue(&followsSettings);
    case CCodomainDlg::kFrequencyMin:
        return graph.GetFrequencyGraphMinValue(&followsSettings);
    case CCodomainDlg::kFrequencyMax:
        return graph.GetFrequencyGraphMaxValue(&followsSettings);
    case CCodomainDlg::kSonographMin:
        return graph.GetSonographMinValue(&followsSettings);
    case CCodomainDlg::kSonographMax:
        return graph.GetSonographMaxValue(&followsSettings);
    default:
        followsSettings = false;
        return 0;
    }
}

void ToolWindowOwner::ApplyTimeGraphRange() { dlg->GetGraph().SetCodomainRangeTime(); }

void ToolWindowOwner::ApplyFrequencyGraphRange() { dlg->GetGraph().SetCodomainRangeFrequency(); }

void ToolWindowOwner::ApplySonographRange() { dlg->GetGraph().SetCodomainRangeSonograph(); }

void ToolWindowOwner::StopPlaying() { dlg->StopPlay(false, false); }

void ToolWindowOwner::RefreshSonograph() { dlg->GetGraph().RepaintSonograph(); }

void ToolWindowOwner::ModifySettings(COptionDlg::IModifySystemProfile* change) { dlg->ApplyModification(change); }

void ToolWindowOwner::HideCodomainDlg() { dlg->ShowToolWindow(CTonvistaDlg::ToolWindow::Codomain, false); }

} // namespace Dialog
