// The base of every option page: values move from a settings record into
// members (LoadFromProfile), into the controls by clamping data exchange
// (UpdateControls) and back into a record the sheet gives (StoreToProfile),
// which the page normalises. Pages never write the current settings.
#pragma once

#include "Settings/SystemProfile.h"
#include "platform/ui/PropertySheet.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"

#include <string>
#include <vector>

namespace Dialog {

class COptionDlg;

// Clamping data exchange: reading parses and clamps (unreadable text reads
// as 0 before clamping), writing shows the clamped value; never fails.
void DDX_ClampedInt(CDataExchange* dx, int id, int& value, int min, int max);
void DDX_ClampedUInt(CDataExchange* dx, int id, int& value, unsigned min, unsigned max);
void DDX_ClampedDouble(CDataExchange* dx, int id, double& value, double min, double max);

// Spin position ranges of the logarithmic values (90 positions a decade).
struct LogRange {
    int low;
    int high;
};
LogRange GraphLogRange();      // 1e-8 .. 1e4
LogRange LevelMeterLogRange(); // 1e-6 .. 0.1

// Tool tips by control id, and a transparent background so that dragging it
// drags the option window.
using COptionDlgPageBase = CDlgWithToolTipEx<CNCSimulateDialogEx<CPropertyPage, static_cast<UINT>(HTTRANSPARENT)>>;

class COptionDlgPage : public COptionDlgPageBase {
public:
    COptionDlgPage(COptionDlg* sheet, UINT templateId);

    // source: 0 the capture page, 1 live capture, 2 a recording.
    virtual void SetWaveFormat(const WAVEFORMATEX& format, int source);
    virtual void LoadFromProfile(const CSystemProfile& profile) = 0;
    // When initialised: the exchange to the controls, then spin positions and
    // enabling (pages add theirs after calling this).
    virtual void UpdateControls();
    virtual void InitControls() {}
    virtual void StoreToProfile(CSystemProfile& profile) = 0;

    bool IsInitialized() const { return initialized; }
    // Loads and shows a record (the sheet's push), without reporting the
    // controls' own change notifications as edits.
    void ShowProfile(const CSystemProfile& profile);

protected:
    // Spins whose values are not integers: the page steps them itself.
    enum class SpinKind { Log, Tenths, Hundredths };
    struct ValueSpin {
        UINT spin;
        SpinKind kind;
        int low, high;
        double* value;
        // For a minimum/maximum pair: the other spin and whether this one is the minimum.
        UINT partner = 0;
        bool isMinimum = false;
    };
    void AddValueSpin(ValueSpin spin) { valueSpins.push_back(spin); }
    // Places every value spin from its value (pairs one step apart).
    void PlaceValueSpins();

    struct ComboItems {
        UINT id;
        std::vector<const wchar_t*> items;
    };
    void AddComboItems(UINT id, std::vector<const wchar_t*> items) { comboItems.push_back({id, std::move(items)}); }

    // Controls enabled by a check box (or by its being clear): on each click
    // and each UpdateControls.
    void AddCheckEnables(UINT check, int* value, std::vector<UINT> ids, bool whenChecked = true)
    {
        checkEnables.push_back({check, value, std::move(ids), whenChecked});
    }

    // Whether an edit's leave also refreshes the dependent controls.
    void SetLeaveUpdates(bool updates) { leaveUpdates = updates; }

    // The exchange to the controls, quiet (the controls' change notifications are not edits).
    void ShowValues();
    // Runs UpdateControls quietly.
    void Refresh();
    void OnChange();
    void OnEditLeave();
    void OnEditLeaveUpdate();
    void OnDefaults();
    void EnableControls(std::initializer_list<UINT> ids, bool enable);
    // Handles a control's notification; false lets the base's default bindings run.
    virtual bool OnControl(UINT id, UINT code)
    {
        (void)id;
        (void)code;
        return false;
    }

    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    bool OnEraseBkgnd(CDC* dc) override;

    COptionDlg* sheet;

private:
    struct CheckEnables {
        UINT check;
        int* value;
        std::vector<UINT> ids;
        bool whenChecked;
    };
    bool StepValueSpin(const ValueSpin& s, int pos);
    void ApplyCheckEnables(const CheckEnables& c);

    bool initialized = false;
    int quiet = 0;
    bool leaveUpdates = false;
    std::vector<ValueSpin> valueSpins;
    std::vector<ComboItems> comboItems;
    std::vector<CheckEnables> checkEnables;
};

} // namespace Dialog
