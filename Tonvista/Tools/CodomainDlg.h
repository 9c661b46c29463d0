// The display-range window: the value ranges of the shown data's graphs (the
// time graph's maximum, the frequency graphs' minimum and maximum, the
// sonograph's colour minimum and maximum). Each value either follows the
// option settings or is fixed for the data; the window edits, steps, copies
// into the settings or makes a value follow them again.
#pragma once

#include "Options/OptionDlg.h"
#include "common/SoundData/DataProfile.h"
#include "platform/ui/Dialog.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"
#include "ui/Dialog/SyncWindowImpl.h"

#include <array>

namespace Dialog {

class ICodomainDlgOwner;

class CCodomainDlg : public CSyncWindowImpl<CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, 2>>> {
public:
    static constexpr UINT kTemplateId = 134;
    // A mask of the five values.
    using GraphType = unsigned;
    static constexpr GraphType kTimeMax = 1, kFrequencyMin = 2, kFrequencyMax = 4, kSonographMin = 8,
                               kSonographMax = 16, kFrequencyPair = 6, kSonographPair = 24, kAll = 31;
    static constexpr double kLowest = 1e-8, kHighest = 10000, kGap = 1e-8;
    static constexpr int kLowestPos = -720, kHighestPos = 360;
    static constexpr UINT kToOptionsAllId = 1239, kFromOptionsAllId = 1240;

    CCodomainDlg(CWnd* parent, ICodomainDlgOwner* owner);
    bool Create();

    // Fixes the masked values: the time maximum := maximum, a pair := (min, max).
    void SetRange(GraphType mask, double minimum, double maximum);
    // As if the user had typed value into the value's edit.
    void SetValue(GraphType type, double value);
    // Reads the masked values from the owner and shows them.
    void Refresh(GraphType mask);
    // Makes the masked values follow the settings.
    void ResetToOptionValues(GraphType mask);
    // Writes the masked values into the option settings.
    void SyncToProf(GraphType mask);

    // The value as last read or set (-1: follows, when handed over) and
    // whether it followed the settings when last read.
    double GetValue(GraphType type) const { return values[Index(type)]; }
    bool FollowsSettings(GraphType type) const { return follows[Index(type)]; }

    // The edit of a value; its up-down, "→" and "←" have the next three ids.
    static UINT EditId(GraphType type);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    void OnOK() override;
    void OnCancel() override;

private:
    static int Index(GraphType type);
    void UpdateDataFor(GraphType mask, bool minFirst, bool save);
    void ExchangeSingle(CDataExchange* dx, GraphType type, double low, double high);
    void ExchangePair(CDataExchange* dx, GraphType minType, GraphType maxType);
    void ApplyToMainWindow(GraphType mask);
    void ReadFromMainWindow(GraphType mask);
    void CommitEdit(GraphType type);
    void Step(GraphType type, int position);
    void SetSpinPos(GraphType type, int position);

    // In the order time max, frequency max, frequency min, sonograph max,
    // sonograph min (the edits' order).
    std::array<double, 5> values{};
    std::array<bool, 5> follows{};
    CWnd* mainWindow;
    ICodomainDlgOwner* owner;
    GraphType exchangeMask = kAll;
    bool minFirst = true;
};

// What the window asks of the main window.
class ICodomainDlgOwner {
public:
    // The profile of the shown data (the live view's on the live tab).
    virtual SoundData::CDataProfile* GetShownDataProfile() = 0;
    // The effective value of one of the five, and whether it follows the settings.
    virtual double GetCodomainValue(CCodomainDlg::GraphType type, bool& followsSettings) = 0;
    virtual void ApplyTimeGraphRange() = 0;
    virtual void ApplyFrequencyGraphRange() = 0;
    // The colour range; playback stops first and the sonograph is analysed
    // again (cleared on the live tab).
    virtual void ApplySonographRange() = 0;
    virtual void StopPlaying() = 0;
    virtual void RefreshSonograph() = 0;
    // Hands the change to the option sheet (made on first use).
    virtual void ModifySettings(COptionDlg::IModifySystemProfile* change) = 0;
    virtual void HideCodomainDlg() = 0;

protected:
    ~ICodomainDlgOwner() = default;
};

// The settings change of "→": the masked values into the TimeGraph,
// FrequencyGraph and Sonograph sections, each section normalised.
class CSetCodomainRange : public COptionDlg::IModifySystemProfile {
public:
    CSetCodomainRange(CCodomainDlg::GraphType mask, double timeMax, double frequencyMin, double frequencyMax,
                      double sonographMin, double sonographMax)
        : mask(mask), timeMax(timeMax), frequencyMin(frequencyMin), frequencyMax(frequencyMax),
          sonographMin(sonographMin), sonographMax(sonographMax)
    {
    }
    void Modify(CSystemProfile& profile) override;

private:
    CCodomainDlg::GraphType mask;
    double timeMax, frequencyMin, frequencyMax, sonographMin, sonographMax;
};

} // namespace Dialog
