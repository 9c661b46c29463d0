// The data tabs of the main window (control 1021): tab 0 the live input, tab
// 1 the recording target, every further tab one element of the recordings
// list (tab n shows element n - 1). Tab keeps one entry per tab item; the
// control's own texts are never read back.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "platform/ui/Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Dialog {

// The tab control 1021, subclassed: a left press on a tab is offered for
// dragging out, a middle click (press and release on the same tab, without
// Ctrl or Shift) closes it.
class CTabCtrlEx : public CTabCtrl {
public:
    explicit CTabCtrlEx(CTonvistaDlg* owner) : owner(owner) {}

protected:
    void OnLButtonDown(UINT flags, POINT point) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CTonvistaDlg* owner;
    int middlePressTab = -1;
};

class Tab : public DlgInternal {
public:
    static constexpr UINT kControlId = 1021;
    static constexpr UINT kRealtimeNameId = 162, kRecordNameId = 163;

    struct Entry {
        std::wstring name;
        bool unsaved = false;
    };

    // Entries and items of tabs 0 and 1, tab 0 selected and shown.
    void Create();
    // The index of the new tab, at the end.
    int AddTab(const std::wstring& name, bool unsaved);
    // Every tab from index 2 on.
    void RemoveDataTabs();
    // One data tab (index 2 or above); false for any other index.
    bool RemoveTab(int index);
    int GetCurSel() const;
    // Runs OnSelectionChanged when the selection changed or notify is set.
    void SetCurSel(int index, bool notify);
    // Moves the selection to a tab whose data the caller is already showing.
    void SelectQuietly(int index);
    void OnSelectionChanged();
    std::wstring GetTabName(int index) const;
    int GetTabCount() const { return static_cast<int>(entries.size()); }
    // For tabs 1 and above; rewrites the item only when the flag changes.
    void SetUnsavedMark(int index, bool unsaved);
    // For tabs 2 and above; the unsaved mark stays as it is.
    void SetTabName(int index, const std::wstring& name);
    // newOrder: for data positions 2, 3, ..., the tab index moving there.
    // Changes nothing unless it covers every data tab exactly once.
    bool Reorder(const std::vector<int>& newOrder);
    static std::wstring MakeTitle(const std::wstring& name, bool unsaved);
    CTabCtrl* GetControl() const { return control.get(); }

    // Called with each tab's index and title when the tab is added.
    std::function<void(int, const std::wstring&)> onAdded;

private:
    std::shared_ptr<CTabCtrlEx> control;
    int previousSelection = 0;
    std::vector<Entry> entries;
};

} // namespace Dialog
