// The option sheet: a tree of page names beside one page at a time. Pages
// edit copies of the settings; nothing reaches the current settings until
// Apply, which (like a change handed in by another window) goes through one
// path: compare, assign, tell the owner, save.
#pragma once

#include "Options/OptionDlgOwner.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TreeView.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"
#include "ui/Dialog/SyncWindowImpl.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Dialog {

class COptionDlgPage;

// Tool tips, dragging by the background (a caption hit) and syncing with the main window.
using COptionDlgBase = CSyncWindowImpl<CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, HTCAPTION>>>;

class COptionDlg : public COptionDlgBase {
public:
    static constexpr UINT kTemplate = 117;
    static constexpr const char* kExportFileName = "Korvex_export.ini";

    // A small change made by another window, applied to the settings and to the pages' pending edits.
    class IModifySystemProfile {
    public:
        virtual void Modify(CSystemProfile& profile) = 0;

    protected:
        ~IModifySystemProfile() = default;
    };

    // Pages 11 to 13 exist when EnableHiddenProfile of `settings` is on now.
    COptionDlg(IOptionDlgOwner* owner, CSystemProfile* settings);
    ~COptionDlg() override;

    // The modeless window on template 117.
    bool CreateSheet(CWnd* parent);

    void SelectPage(int number);
    std::wstring GetPageCaption(int number);
    void ApplyModification(IModifySystemProfile* change);
    void BroadcastWaveFormat(const WAVEFORMATEX& format, int source);
    void LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path);
    void UpdateApplyButtons();

    // The sheet's active position and the map of page numbers to positions.
    int GetActivePosition() const { return sheet.GetActiveIndex(); }
    const std::map<int, int>& GetPageNumbers() const { return pageNumbers; }
    // The page of a number; null when it was not built.
    COptionDlgPage* GetPageByNumber(int number) const;
    const CSystemProfile& GetSettings() const { return *settings; }
    CPropertySheet& GetPropertySheet() { return sheet; }
    // The embedded sheet: transparent to presses on its background, which then drag the option window.
    using Sheet = CNCSimulateDialogEx<CPropertySheet, static_cast<UINT>(HTTRANSPARENT)>;

    CSystemProfile CollectPageSettings() const;
    bool ApplySettings(const CSystemProfile& profile);
    void PushSettingsToPages(const CSystemProfile& profile, bool activateEach);
    void SaveSnapshot(int slot);
    bool RestoreSnapshot(int slot);
    void UpdateSnapshotButtons();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    struct PageEntry {
        std::shared_ptr<COptionDlgPage> page;
        int group;
    };
    void AddPage(int number, std::shared_ptr<COptionDlgPage> page, int group);
    bool BuildPageTree();
    void LayoutControls();
    void SelectTreeItem(int position);
    LRESULT OnTreeSelChanging(const NMTREEVIEWW& n);
    void OnApply();
    void OnSaveToFile();
    void OnLoadFromFile();
    void OnTreeBeginDrag();

    IOptionDlgOwner* owner;
    CSystemProfile* settings;
    std::optional<CSystemProfile> snapshots[2];
    std::vector<PageEntry> pages;
    std::map<int, int> pageNumbers;
    // After the pages: the sheet lets go of them (and their windows) before they die.
    Sheet sheet;
    CTreeCtrl tree;
};

} // namespace Dialog
