// The integration dialog: a check box per entry point, a preview of what
// Apply would create or delete, Apply (the dialog stays open), select all,
// clear all, and the current state. On its first display it offers to
// remove what an older release left behind.
#pragma once

#include "Belvane/Items.h"

#include "platform/ui/Dialog.h"
#include "ui/Dialog/DlgWithToolTip.h"

#include <string>

namespace Belvane {

constexpr UINT IDD_BELVANE = 102;
constexpr UINT IDI_BELVANE = 128;
constexpr UINT IDC_DESKTOP_USER = 1000, IDC_PROGRAMS_USER = 1001, IDC_SENDTO = 1002, IDC_OPEN_WITH = 1003,
               IDC_SELECT_ALL = 1007, IDC_CLEAR_ALL = 1008, IDC_PREVIEW = 1010, IDC_CURRENT_STATE = 1013,
               IDC_DESKTOP_ALL = 1014, IDC_PROGRAMS_ALL = 1015, IDC_APPLY = 1016;

class CBelvaneDlg : public Dialog::CDlgWithToolTip<CDialog> {
public:
    explicit CBelvaneDlg(CWnd* parent = nullptr);

    const ItemFlags& Options() const { return options; }
    const ItemFlags& Present() const { return present; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Enter applies and leaves the dialog open.
    void OnOK() override { OnApply(); }

private:
    void OfferOldItemsRemoval();
    void ScanItems() { present = Belvane::ScanItems(); }
    void UpdatePreview();
    void OnOptionClicked();
    void SetAllOptions(int value);
    void OnCurrentState();
    void OnApply();

    ItemFlags options{};
    ItemFlags present{};
    std::wstring preview;
};

} // namespace Belvane
